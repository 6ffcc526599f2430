#include "engine/render/Mesh.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/VectorMath.h"

namespace engine {
namespace {

constexpr int kSides = 12;       // around the y axis of round shapes
constexpr int kSphereRings = 8;  // pole to pole
constexpr int kCapsuleRings = 8; // of the two half spheres together

class Builder {
public:
    explicit Builder(std::string name) { mesh_.name = std::move(name); }

    // Skips triangles without area: the lathe's poles give them.
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, n) < 1e-12f) return;
        Add(a, b, c);
    }
    // Corners in clockwise order as seen from the side the quad faces.
    void Quad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3) {
        Triangle(p0, p1, p2);
        Triangle(p0, p2, p3);
    }
    // A face with outward normal n, centred on `centre`, spanning +-halfRight and +-halfUp. Right is
    // cross(n, up): as a viewer facing the quad sees it.
    void Face(const glm::vec3& centre, const glm::vec3& n, const glm::vec3& up, float halfRight,
              float halfUp) {
        const glm::vec3 r = glm::cross(n, up) * halfRight;
        const glm::vec3 u = up * halfUp;
        Quad(centre - r + u, centre + r + u, centre + r - u, centre - r - u);
    }
    // A surface of revolution about y through rows of (y, radius), listed from top to bottom.
    void Lathe(const std::vector<std::pair<float, float>>& rows) {
        auto at = [](const std::pair<float, float>& row, int side) {
            const float phi = glm::two_pi<float>() * static_cast<float>(side % kSides) / kSides;
            return glm::vec3(row.second * std::cos(phi), row.first, row.second * std::sin(phi));
        };
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            for (int j = 0; j < kSides; ++j)
                // Seen from outside, the side index grows to the right and the rows go down.
                Quad(at(rows[i], j), at(rows[i], j + 1), at(rows[i + 1], j + 1), at(rows[i + 1], j));
    }

    void Add(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::vec3 n = Normalized(glm::cross(b - a, c - a));
        for (const glm::vec3& p : {a, b, c}) {
            if (mesh_.vertices.empty()) mesh_.boundsMin = mesh_.boundsMax = p;
            mesh_.boundsMin = glm::min(mesh_.boundsMin, p);
            mesh_.boundsMax = glm::max(mesh_.boundsMax, p);
            mesh_.vertices.push_back({p, n});
        }
    }

    Mesh Take() { return std::move(mesh_); }

private:
    Mesh mesh_;
};

std::vector<std::pair<float, float>> Hemispheres(float radius, int rings, float topCentre,
                                                 float bottomCentre) {
    std::vector<std::pair<float, float>> rows;
    for (int i = 0; i <= rings; ++i) {
        const float theta = glm::pi<float>() * static_cast<float>(i) / rings;
        const float centre = 2 * i <= rings ? topCentre : bottomCentre;
        rows.emplace_back(centre + radius * std::cos(theta), radius * std::sin(theta));
        // A capsule's straight middle: the equator once more, on the lower half sphere.
        if (2 * i == rings && topCentre != bottomCentre)
            rows.emplace_back(bottomCentre + radius * std::cos(theta), radius * std::sin(theta));
    }
    // Exact poles and radii keep the bounds clean.
    rows.front().second = 0;
    rows.back().second = 0;
    return rows;
}

Mesh MakePrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Box: {
        Builder b("Box");
        b.Face({0, 0, -0.5f}, kBack, kUp, 0.5f, 0.5f);
        b.Face({0, 0, 0.5f}, kForward, kUp, 0.5f, 0.5f);
        b.Face({-0.5f, 0, 0}, kLeft, kUp, 0.5f, 0.5f);
        b.Face({0.5f, 0, 0}, kRight, kUp, 0.5f, 0.5f);
        b.Face({0, 0.5f, 0}, kUp, kForward, 0.5f, 0.5f);
        b.Face({0, -0.5f, 0}, -kUp, kBack, 0.5f, 0.5f);
        return b.Take();
    }
    case PrimitiveType::Sphere: {
        Builder b("Sphere");
        b.Lathe(Hemispheres(0.5f, kSphereRings, 0, 0));
        return b.Take();
    }
    case PrimitiveType::Cylinder: {
        Builder b("Cylinder");
        b.Lathe({{1.0f, 0.0f}, {1.0f, 0.5f}, {-1.0f, 0.5f}, {-1.0f, 0.0f}});
        return b.Take();
    }
    case PrimitiveType::Capsule: {
        Builder b("Capsule");
        b.Lathe(Hemispheres(0.5f, kCapsuleRings, 0.5f, -0.5f));
        return b.Take();
    }
    case PrimitiveType::Plane: {
        Builder b("Plane");
        b.Face({0, 0, 0}, kUp, kForward, 5, 5);
        return b.Take();
    }
    case PrimitiveType::Quad: {
        Builder b("Quad");
        b.Face({0, 0, 0}, kBack, kUp, 0.5f, 0.5f);
        return b.Take();
    }
    }
    return {};
}

} // namespace

Mesh Mesh::FromTriangles(std::string name, const std::vector<glm::vec3>& positions,
                         const std::vector<unsigned>& indices) {
    Builder b(std::move(name));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        b.Add(positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]);
    return b.Take();
}

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    for (const auto& [n, type] : EnumEntries(PrimitiveType{}))
        if (name == n) return type;
    return std::nullopt;
}

std::string PrimitiveNames() {
    std::string out;
    for (const auto& [n, type] : EnumEntries(PrimitiveType{}))
        out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

const std::shared_ptr<const Mesh>& PrimitiveMesh(PrimitiveType type) {
    static const auto meshes = [] {
        std::array<std::shared_ptr<const Mesh>, EnumEntries(PrimitiveType{}).size()> all;
        for (const auto& [n, t] : EnumEntries(PrimitiveType{}))
            all[static_cast<std::size_t>(t)] = std::make_shared<const Mesh>(MakePrimitive(t));
        return all;
    }();
    return meshes[static_cast<std::size_t>(type)];
}

} // namespace engine
