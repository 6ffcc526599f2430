/*
 * Loads materials by name and shares one object per name among all who ask. Find answers from two
 * maps, the loaded materials and the remembered failures, before it touches the resources, and Add
 * puts in materials made in code. A name is in at most one of the maps. Content fields reach Find
 * through ReadMaterialField.
 */
#include "engine/render/Material.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// Made on first use and kept outside the library, so Find("Default") does not return it.
const Material& Material::Fallback() {
    static const Material fallback("Default", Color{1, 1, 1, 1});
    return fallback;
}

// Only the colour is read from content; the name comes from the resource asked for.
void Material::Fields(FieldList<Material>& f) {
    f.Add("color", &Material::color);
}

MaterialLibrary& MaterialLibrary::Current() {
    return RenderWorld::Current().Materials();
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name, std::string* error) {
    // Remembers the reason under the name asked for, so a bad file is not read again on each ask.
    // Only Add lifts the failure; a file mended meanwhile is not noticed.
    auto fail = [&](std::string why) -> std::shared_ptr<Material> {
        if (error) *error = why;
        failures_.emplace(std::string(name), std::move(why));
        return nullptr;
    };
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    if (auto it = failures_.find(name); it != failures_.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    // Answered directly, without an entry in failures_.
    if (name.empty()) {
        if (error) *error = "a material needs a name";
        return nullptr;
    }

    const std::string resource = std::string(kFolder) + std::string(name);
    std::string why;
    if (!Resources::FileOf(resource, &why)) return fail("material '" + std::string(name) + "': " + why);
    if (!Resources::Exists(resource))
        return fail("no material '" + std::string(name) + "' (" + resource + ")");
    const auto doc = Resources::LoadJson(resource, &why);
    if (!doc) return fail(why);
    if (!doc->is_object() || !doc->contains("fields") || !(*doc)["fields"].is_object())
        return fail(resource + ": expected {\"asset\": \"Material\", \"fields\": {...}}");
    // The asset key may be missing; only a different value is refused.
    if (auto asset = doc->find("asset"); asset != doc->end() && *asset != "Material")
        return fail(resource + ": the asset is " + asset->dump() + ", not \"Material\"");

    auto material = std::make_shared<Material>(std::string(name), Color{1, 1, 1, 1});
    std::vector<std::string> errors;
    ReadRecord((*doc)["fields"], *material, resource, errors);
    if (!errors.empty()) {
        std::string all;
        for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
        return fail(all);
    }
    // Stored only after every check has passed, so a half-read material is never shared.
    materials_.emplace(std::string(name), material);
    return material;
}

std::shared_ptr<Material> MaterialLibrary::Add(std::string name, Color color) {
    if (auto it = materials_.find(name); it != materials_.end()) {
        // Changes the object in place: holders of the old pointer see the new colour.
        it->second->color = color;
        return it->second;
    }
    // Forgets an earlier failed Find, which keeps the name out of both maps at once.
    failures_.erase(name);
    auto material = std::make_shared<Material>(name, color);
    materials_.emplace(std::move(name), material);
    return material;
}

namespace detail {
// Null clears the field, while any error leaves the material it already had.
void ReadMaterialField(const json& j, std::shared_ptr<Material>& out, const ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a material name or null");
        return;
    }
    // Checked before Current() below, which goes through the running engine's render world.
    if (!Engine::HasCurrent()) {
        ctx.Error("materials can only be named while an engine runs");
        return;
    }
    std::string error;
    if (auto m = MaterialLibrary::Current().Find(j.get<std::string>(), &error))
        out = std::move(m);
    else
        ctx.Error(error);
}
} // namespace detail

} // namespace engine
