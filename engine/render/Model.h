// Models: what a MeshRenderer draws, one or more parts, each a mesh placed in the model with a
// material of its own or the renderer's.
//
// A model file is the resource named by the renderer's "mesh" (content/resources/<name>.json), for
// example "Models/Car" = content/resources/Models/Car.json:
//   {"asset": "Model", "fields": {"parts": [
//     {"name": "Body", "primitive": "Box",
//      "position": [0, 0.5, 0], "rotation": [0, 0, 0], "scale": [1.2, 0.6, 2.4], "material": "Car/Red"},
//     {"name": "Spoiler", "position": [0, 0.8, -1.1], "material": "Car/Black",
//      "vertices": [[-0.5, 0, 0], [0, 0.3, 0], [0.5, 0, 0]], "indices": [0, 1, 2]},
//     {"name": "Cabin", "primitive": "Box", "position": [0, 1, -0.2], "scale": [1, 0.5, 1]}
//   ]}}
// Each part is either a built-in primitive ("primitive": Box, Sphere, Cylinder, Capsule, Plane or
// Quad, see Mesh.h for their sizes) or raw triangles: "vertices" as [x, y, z] points and "indices"
// three per triangle, wound clockwise as seen from the side the triangle faces (see Mesh.h; the
// spoiler above faces back, -z); without "indices" every three vertices make one triangle. Shading
// is flat: normals come from the faces.
// "position", "rotation" (Euler degrees, or a quaternion [x, y, z, w]) and "scale" place the part
// in the model; all are optional. "material" names a shared material (Material.h); a part without
// one takes the material of the renderer that draws the model, so the game can recolour it.
// A wrong file is refused whole, with every mistake named by its place in the file.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

struct ModelPart {
    std::string name;
    glm::mat4 localMatrix{1.0f};        // the part's place in the model
    std::shared_ptr<const Mesh> mesh;   // never null
    std::shared_ptr<Material> material; // null: the renderer's material
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;

    // Reads a model document (see above). Null when anything is wrong; `errors` then lists each
    // mistake as "<source>.parts[1].indices[4]: ...". Materials come from the current engine.
    static std::shared_ptr<const Model> FromJson(const nlohmann::json& document, std::string_view source,
                                                 std::vector<std::string>& errors);
    // A primitive as a model of one part without a material of its own; made once per process.
    static const std::shared_ptr<const Model>& ForPrimitive(PrimitiveType type);
};

// The models of one engine by the names renderers give: primitives, or model resources read on
// first use.
class ModelLibrary {
public:
    // Null for a name that is neither a primitive nor a readable model; the reason is logged as an
    // error the first time a name fails.
    std::shared_ptr<const Model> Find(std::string_view name);

private:
    std::map<std::string, std::shared_ptr<const Model>, std::less<>> models_; // failures hold null
};

} // namespace engine
