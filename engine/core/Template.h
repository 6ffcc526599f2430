#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

// Builds the object tree of a scene or template document. The objects are not placed in a scene yet:
// their fields are set and their references resolved, but no lifecycle hook has run.
//
// A document is {"objects": [object, ...]} (a template has exactly one root). An object is
//   {"name": "Bar", "tag": "Untagged", "layer": 0 or "UI", "active": true,
//    "transform": {"position": [x,y,z], "rotation": [x,y,z] degrees or [x,y,z,w], "scale": [x,y,z] or s},
//    "components": [{"type": "Image", "enabled": true, "fields": {...}}], "children": [object, ...]}
// or {"template": "Spawnables/Zombie", ...}, which builds that template here; the name, tag, layer,
// active flag and transform given beside it replace the template's, and components and children
// given beside it are added.
class TemplateBuilder {
public:
    struct Result {
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::vector<std::string> errors; // "source: path:Type.field: what is wrong"
    };
    static Result Build(const nlohmann::json& document, std::string_view source);
    // How many documents this process has built. What exists only grows through building (and the few
    // objects code makes at the same moments), so a service that sizes its lists from what exists
    // looks again only when this has changed: at a level's or a scene's start, never in play.
    static std::uint64_t Builds();

    // The numbered layers content may name ("Default", "UI", ...).
    static void SetLayerName(int layer, std::string name);
    static int LayerFromName(std::string_view name); // -1 when unknown
    static std::string LayerName(int layer);
};

// Writes the scenes as JSON: every object's hierarchy path, active flag, world position and rotation,
// and each component's reflected fields.
nlohmann::json DumpScenes();
// The path of names from the root down to an object, joined by "/".
std::string HierarchyPath(const SceneObject& object);

} // namespace engine
