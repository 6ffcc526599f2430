// The shipped levels as a player meets them over the first pass: every soldier type stands on a plot,
// each first in a level of its own, and the map changes its look along the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace {

constexpr int kLevels = 10;

nlohmann::json ReadLevel(int n) {
    const auto file = std::filesystem::path(VANTRO_CONTENT_DIR) / "resources/Levels" /
                      ("Level " + std::to_string(n) + ".json");
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
}

// Visits every object of a level file with the names of the objects above it.
void ForEachObject(const nlohmann::json& o,
                   const std::function<void(const nlohmann::json&, const std::string&)>& fn,
                   const std::string& parent = "") {
    const std::string name = o.value("name", "");
    fn(o, parent);
    for (const auto& child : o.value("children", nlohmann::json::array()))
        ForEachObject(child, fn, parent + "/" + name);
}
const nlohmann::json* ComponentOf(const nlohmann::json& o, const std::string& type) {
    const auto components = o.find("components");
    if (components == o.end()) return nullptr;
    for (const auto& c : *components)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

TEST(ShippedLevels, EverySoldierTypeIsIntroducedByALevelOfItsOwn) {
    std::map<std::string, int> firstLevel; // soldier type -> the first level with such a plot
    for (int n = 1; n <= kLevels; ++n) {
        const auto level = ReadLevel(n);
        for (const auto& root : level.value("objects", nlohmann::json::array()))
            ForEachObject(root, [&](const nlohmann::json& o, const std::string&) {
                if (const auto* tower = ComponentOf(o, "Tower")) {
                    const std::string type =
                        tower->value("fields", nlohmann::json::object()).value("soldierType", "Soldier1");
                    firstLevel.try_emplace(type, n);
                }
            });
    }
    std::set<int> introducingLevels;
    for (const char* type : {"Soldier1", "Soldier2", "Soldier3", "Soldier4", "Soldier5"}) {
        ASSERT_TRUE(firstLevel.count(type)) << type << " stands on no plot of the shipped levels";
        introducingLevels.insert(firstLevel[type]);
    }
    EXPECT_EQ(introducingLevels.size(), 5u) << "two soldier types first appear in the same level";
}

TEST(ShippedLevels, TheGroundHedgesAndRoadsHaveAtLeastThreeLooks) {
    // The materials of the map's ground, hedges and road surface, per level.
    std::map<std::string, std::set<std::string>> looks;
    std::set<std::string> combinations;
    for (int n = 1; n <= kLevels; ++n) {
        std::map<std::string, std::string> ofLevel;
        for (const auto& root : ReadLevel(n).value("objects", nlohmann::json::array()))
            ForEachObject(root, [&](const nlohmann::json& o, const std::string& parent) {
                const std::string name = o.value("name", "");
                if (parent.find("/Map/") == std::string::npos) return;
                const auto* renderer = ComponentOf(o, "MeshRenderer");
                if (!renderer || (name != "Lawn" && name != "Hedge" && name != "Asphalt")) return;
                const std::string material = (*renderer)["fields"].value("material", "");
                looks[name].insert(material);
                ofLevel[name] = material;
            });
        ASSERT_EQ(ofLevel.size(), 3u) << "level " << n << " lacks ground, hedges or road";
        combinations.insert(ofLevel["Lawn"] + "|" + ofLevel["Hedge"] + "|" + ofLevel["Asphalt"]);
    }
    for (const auto& [part, materials] : looks) EXPECT_GE(materials.size(), 3u) << part;
    EXPECT_GE(combinations.size(), 3u);
}

} // namespace
