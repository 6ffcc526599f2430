/*
 * Turns model names into shared, immutable models, either built-in primitives or parsed JSON
 * documents. ModelLibrary::Find tries primitives, then its cache, then the resource, which
 * Model::FromJson reads into plain records before PartMesh checks and builds each part's geometry.
 * Mistakes collect in one error list passed down through these steps, and each step compares the
 * list's length with the length at its start to learn whether it failed. A model is returned only
 * when that length has not changed.
 */
#include "engine/render/Model.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// The file's view of a part, read by the shared field codecs so that mistakes name their place.
struct PartRecord {
    std::string name;
    std::string primitive;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    std::shared_ptr<Material> material;
    std::vector<glm::vec3> vertices;
    // Wide and signed, so a negative or oversized index reaches the range check in PartMesh as
    // written instead of wrapping to a valid one.
    std::vector<long long> indices;

    static void Fields(FieldList<PartRecord>& f) {
        f.Add("name", &PartRecord::name)
            .Add("primitive", &PartRecord::primitive)
            .Add("position", &PartRecord::position)
            .Add("rotation", &PartRecord::rotation)
            .Add("scale", &PartRecord::scale)
            .Add("material", &PartRecord::material)
            .Add("vertices", &PartRecord::vertices)
            .Add("indices", &PartRecord::indices);
    }
};

struct ModelRecord {
    std::vector<PartRecord> parts;
    static void Fields(FieldList<ModelRecord>& f) { f.Add("parts", &ModelRecord::parts); }
};

// Checks a part's geometry and makes its mesh; null (with the reasons added) when it is wrong.
std::shared_ptr<const Mesh> PartMesh(const PartRecord& part, const std::string& where,
                                     std::vector<std::string>& errors) {
    // Indices alone count as raw geometry, so a primitive with stray indices is refused too.
    const bool raw = !part.vertices.empty() || !part.indices.empty();
    if (!part.primitive.empty()) {
        if (raw) {
            errors.push_back(where + ": give either a primitive or vertices, not both");
            return nullptr;
        }
        const auto type = PrimitiveFromName(part.primitive);
        if (!type) {
            errors.push_back(where + ".primitive: unknown primitive '" + part.primitive +
                             "' (one of: " + PrimitiveNames() + ")");
            return nullptr;
        }
        return PrimitiveMesh(*type);
    }
    if (part.vertices.empty()) {
        errors.push_back(where + ": a part needs a primitive or vertices");
        return nullptr;
    }

    std::vector<unsigned> indices;
    // The list may already hold mistakes from earlier parts, so only growth from here on condemns
    // this part.
    const std::size_t before = errors.size();
    if (part.indices.empty()) {
        if (part.vertices.size() % 3 != 0)
            errors.push_back(where + ".vertices: " + std::to_string(part.vertices.size()) +
                             " vertices without indices; every three make a triangle");
        // Numbers the vertices in order, so six vertices give the triangles 0, 1, 2 and 3, 4, 5.
        for (std::size_t i = 0; i < part.vertices.size(); ++i) indices.push_back(static_cast<unsigned>(i));
    } else {
        if (part.indices.size() % 3 != 0)
            errors.push_back(where + ".indices: " + std::to_string(part.indices.size()) +
                             " indices; three make a triangle");
        for (std::size_t i = 0; i < part.indices.size(); ++i) {
            const long long index = part.indices[i];
            // With 3 vertices, 0 to 2 pass while -1 and 3 are refused. The sign is tested before
            // the cast to unsigned.
            if (index < 0 || static_cast<unsigned long long>(index) >= part.vertices.size()) {
                errors.push_back(where + ".indices[" + std::to_string(i) + "]: index " +
                                 std::to_string(index) + " is outside the " +
                                 std::to_string(part.vertices.size()) + " vertices");
                // Goes on after a bad index so that one load reports them all; the shortened list
                // is never used, because the error count has grown.
                continue;
            }
            indices.push_back(static_cast<unsigned>(index));
        }
    }
    if (errors.size() != before) return nullptr;
    return std::make_shared<const Mesh>(Mesh::FromTriangles(part.name, part.vertices, indices));
}

} // namespace

std::shared_ptr<const Model> Model::FromJson(const nlohmann::json& document, std::string_view source,
                                             std::vector<std::string>& errors) {
    const std::string where(source);
    const std::size_t before = errors.size();
    if (!document.is_object() || !document.contains("fields") || !document["fields"].is_object()) {
        errors.push_back(where + ": expected {\"asset\": \"Model\", \"fields\": {\"parts\": [...]}}");
        return nullptr;
    }
    // A document without "asset" is accepted; only a different value is refused.
    if (auto asset = document.find("asset"); asset != document.end() && *asset != "Model") {
        errors.push_back(where + ": the asset is " + asset->dump() + ", not \"Model\"");
        return nullptr;
    }
    ModelRecord record;
    ReadRecord(document["fields"], record, source, errors);
    // Geometry is checked only once the fields have read without mistakes, so PartMesh never
    // reports faults that follow from a half-read record.
    if (errors.size() != before) return nullptr;
    if (record.parts.empty()) {
        errors.push_back(where + ".parts: a model needs at least one part");
        return nullptr;
    }

    auto model = std::make_shared<Model>();
    model->name = where;
    for (std::size_t i = 0; i < record.parts.size(); ++i) {
        PartRecord& p = record.parts[i];
        // Must come before PartMesh, which passes the name on to the mesh. Numbering is from 0,
        // matching the index in error messages: an unnamed second part becomes "Part 1".
        if (p.name.empty()) p.name = "Part " + std::to_string(i);
        auto mesh = PartMesh(p, where + ".parts[" + std::to_string(i) + "]", errors);
        // The remaining parts are still checked, so their mistakes are listed too; the incomplete
        // model is dropped after the loop.
        if (!mesh) continue;
        // Applied to a point from right to left: scale, rotation, then translation, so the
        // position is not scaled. With scale 2, no rotation and position (0, 1, 0), the point (1,
        // 1, 0) goes to (2, 3, 0).
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) * glm::mat4_cast(p.rotation);
        m = glm::scale(m, p.scale);
        model->parts.push_back(ModelPart{p.name, m, std::move(mesh), std::move(p.material)});
    }
    if (errors.size() != before) return nullptr;
    return model;
}

const std::shared_ptr<const Model>& Model::ForPrimitive(PrimitiveType type) {
    // Built on the first call, for all primitives together. The static array outlives the call,
    // which keeps the returned reference valid.
    static const auto models = [] {
        std::array<std::shared_ptr<const Model>, EnumEntries(PrimitiveType{}).size()> all;
        for (const auto& [name, t] : EnumEntries(PrimitiveType{})) {
            auto m = std::make_shared<Model>();
            m->name = name;
            m->parts.push_back(ModelPart{name, glm::mat4(1.0f), PrimitiveMesh(t), nullptr});
            // The enum value is the array index, so the values must run from 0 without gaps; one
            // beyond the number of entries would write outside the array.
            all[static_cast<std::size_t>(t)] = std::move(m);
        }
        return all;
    }();
    return models[static_cast<std::size_t>(type)];
}

std::shared_ptr<const Model> ModelLibrary::Find(std::string_view name) {
    // Primitives come first, so a resource with a primitive's name is never reached through here.
    if (const auto type = PrimitiveFromName(name)) return Model::ForPrimitive(*type);
    // The stored model may be null: a name that failed before returns here without another read or
    // log entry.
    if (auto it = models_.find(name); it != models_.end()) return it->second;

    std::shared_ptr<const Model> model;
    std::string error;
    if (name.empty()) {
        error = "a mesh needs a name";
    } else if (!Resources::FileOf(name, &error)) {
        error = "mesh '" + std::string(name) + "': " + error;
    } else if (!Resources::Exists(name)) {
        error = "unknown mesh '" + std::string(name) + "': neither a primitive (" + PrimitiveNames() +
                ") nor a model resource";
    } else if (const auto doc = Resources::LoadJson(name, &error)) {
        std::vector<std::string> errors;
        model = Model::FromJson(*doc, name, errors);
        for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
    }
    if (!model) Log::Error("Cannot load model: " + error);
    // Stored whether or not loading worked, so a file corrected later is not picked up by this
    // library under the same name.
    models_.emplace(std::string(name), model);
    return model;
}

} // namespace engine
