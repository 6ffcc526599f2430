#pragma once
// Fixture levels for play tests: a road map drawn as text, laid out by the level builder with the
// shipped road and wall templates (2-unit cells), a Level with its start point, written as
// "Levels/Level N" into a content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "game/player/MapBuilder.h"
#include "game/player/TextureLevel.h"

namespace fixture_levels {

constexpr float kCell = 2;

// '#' road, 'W' wall, anything else empty ground; the top row first, as the map looks from above.
inline RoadTexture Draw(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.front().size());
    RoadTexture image(w, h, {0, 1, 0, 1});
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            if (c == '#') image.SetPixel(x, h - 1 - r, {1, 1, 1, 1});
            if (c == 'W') image.SetPixel(x, h - 1 - r, {0, 0, 0, 1});
        }
    return image;
}

// The world centre of the map cell at column x, row y counted from the bottom.
inline glm::vec3 CellAt(int x, int y) {
    return {x * kCell, 0, y * kCell};
}

// Builds the level from the templates under `content` and writes it there. `extra` objects are added
// under the level's root.
inline void WriteLevel(const std::filesystem::path& content, int number, const std::vector<std::string>& rows,
                       glm::ivec2 start, const nlohmann::json& extra = nlohmann::json::array()) {
    const std::string root = "Level " + std::to_string(number);
    const auto previous = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content);
    nlohmann::json doc;
    {
        engine::Engine builder; // the templates' materials live in an engine
        TextureLevel settings;
        settings.cell.name = "Map/Road";
        settings.wall.name = "Map/Wall";
        settings.cellSize = kCell;
        settings.SetTexture(Draw(rows));
        MapBuilder::Result map = MapBuilder::FromTexture(settings, root);
        ASSERT_TRUE(map.errors.empty()) << map.errors.front();
        std::string error;
        doc = MapBuilder::PutIntoLevel(nullptr, root, map.map, error);
    }
    engine::Resources::SetContentRoot(previous);
    nlohmann::json& level = doc["objects"][0];
    const glm::vec3 at = CellAt(start.x, start.y);
    level["components"] = {{{"type", "Level"}, {"fields", {{"playerStart", root + "/Start"}}}}};
    level["children"].push_back({{"name", "Start"}, {"transform", {{"position", {at.x, at.y, at.z}}}}});
    for (const auto& e : extra) level["children"].push_back(e);
    std::filesystem::create_directories(content / "resources/Levels");
    std::ofstream(content / "resources/Levels" / (root + ".json")) << doc.dump(1);
}

// A small loop of road inside walls:   W W W W W
//                                      W # # # W
//                                      W # W # W
//                                      W # # # W
//                                      W W W W W     the car starts at the lower left road cell (1, 1).
inline const std::vector<std::string> kLoop = {"WWWWW", "W###W", "W#W#W", "W###W", "WWWWW"};

} // namespace fixture_levels
