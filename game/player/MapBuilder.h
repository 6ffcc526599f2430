#pragma once
// Level building: lays out a level's map from a TextureLevel's road map image or a GridManager's
// rectangle, and writes it into a level template. Used by the level builder (tools/) at authoring
// time; the running game never calls it. The rules are in docs/level-builder.md.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"

class GridManager;
class TextureLevel;

class MapBuilder {
public:
    struct Result {
        nlohmann::json map;                // the "Map" object in the template format; null on errors
        std::vector<std::string> errors;   // why nothing was built
        std::vector<std::string> warnings; // built, but worth a look
        int cells = 0, walls = 0, towers = 0;
    };

    // Reference paths in the written map start at `levelRoot`, the name of the level template's root.
    // The texture is the settings' own (TextureLevel::SetTexture).
    static Result FromTexture(const TextureLevel& settings, const std::string& levelRoot);
    static Result FromGrid(const GridManager& settings, const std::string& levelRoot);

    // A level template document with `map` as its root's child "Map": `existing` keeps everything else
    // (bases, waves, the level's components); without one, a new template whose root is `levelRoot`.
    // A tower plot of the new map that stands where a plot of the old map stood keeps the soldier the
    // designer chose for it (`Tower.soldierType`); a chosen soldier whose plot is gone is named in
    // `warnings`. Null with the reason in `error` when `existing` is not a level template with that root.
    static nlohmann::json PutIntoLevel(const nlohmann::json* existing, const std::string& levelRoot,
                                       const nlohmann::json& map, std::string& error,
                                       std::vector<std::string>* warnings = nullptr);

    // What keeps a road map from serving as a level of this game, as warnings: no road cell reaching
    // the player's base (which stands at the world origin), and roads cut off from the road that does.
    static std::vector<std::string> CheckRoadsReachTheBase(const TextureLevel& settings);

    // The object tree in the template format (defaults left out); references become hierarchy paths.
    static nlohmann::json WriteObject(const engine::SceneObject& object);
};
