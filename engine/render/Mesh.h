// Triangle meshes as the drawing backend uploads them, and the built-in primitive shapes.
//
// Meshes are flat shaded: every triangle has three vertices of its own, each carrying the
// triangle's face normal, so the backend draws vertices in threes without an index list.
//
// Winding: axes are x right, y up, z forward (left-handed), and a triangle (a, b, c) faces the side
// it winds clockwise on, as seen from there; its face normal is normalize(cross(b - a, c - a)).
// With Camera's view and projection a front face therefore winds clockwise on the screen
// (OpenGL: glFrontFace(GL_CW)).
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f}; // the face normal; zero for a triangle without area
};

struct Mesh {
    std::string name;
    std::vector<MeshVertex> vertices; // in threes, one triangle each
    glm::vec3 boundsMin{0.0f};        // corners of the box around every vertex; both zero when empty
    glm::vec3 boundsMax{0.0f};

    std::size_t TriangleCount() const { return vertices.size() / 3; }

    // A flat-shaded mesh of the triangles (indices[3k], indices[3k+1], indices[3k+2]). Every index must
    // be below positions.size() and the count a multiple of three (the model reader checks both).
    static Mesh FromTriangles(std::string name, const std::vector<glm::vec3>& positions,
                              const std::vector<unsigned>& indices);
};

// The built-in shapes, sized like the engine the content was authored for: Box 1 × 1 × 1, Sphere of
// diameter 1, Cylinder and Capsule 2 high and 1 across (along y), Plane 10 × 10 in x and z facing
// up, Quad 1 × 1 in x and y facing back (-z, towards a camera that looks along +z). All centred on
// the origin; low-poly (12 sides around).
enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Plane, Quad };

constexpr auto EnumEntries(PrimitiveType) {
    return std::array{
        std::pair{"Box", PrimitiveType::Box},           std::pair{"Sphere", PrimitiveType::Sphere},
        std::pair{"Cylinder", PrimitiveType::Cylinder}, std::pair{"Capsule", PrimitiveType::Capsule},
        std::pair{"Plane", PrimitiveType::Plane},       std::pair{"Quad", PrimitiveType::Quad}};
}

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);
// "Box, Sphere, ..." for messages.
std::string PrimitiveNames();

// The shared mesh of a primitive, made once per process.
const std::shared_ptr<const Mesh>& PrimitiveMesh(PrimitiveType type);

} // namespace engine
