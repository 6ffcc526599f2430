/*
 * Lays out a level's map as real scene objects and turns that tree into template JSON. FromTexture
 * and FromGrid each hand Run a fill function; Run gives it a Placer, which builds objects from
 * templates, and an empty Map object to fill. The first error ends the fill and leaves the
 * result's map null, while warnings let it through. PutIntoLevel then swaps the written map into a
 * level document, and CheckRoadsReachTheBase looks at the road image and its settings alone, so it
 * needs no build before it.
 */
#include "game/player/MapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/VectorMath.h"
#include "game/player/Cell.h"
#include "game/player/GridManager.h"
#include "game/player/TextureLevel.h"
#include "game/player/Wall.h"

using nlohmann::json;

namespace {

// Numbers as a designer would write them: 90 rather than 89.99999237060547.
double Tidy(double v) {
    char text[32];
    // A float 0.1 widened to double is 0.10000000149011612; seven significant digits, about what a
    // float holds, bring it back to 0.1.
    std::snprintf(text, sizeof text, "%.7g", v);
    const double t = std::strtod(text, nullptr);
    return t == 0.0 ? 0.0 : t; // no -0
}
void TidyNumbers(json& j) {
    if (j.is_number_float())
        j = Tidy(j.get<double>());
    else if (j.is_array() || j.is_object())
        for (auto& e : j) TidyNumbers(e);
}
json Vec(const glm::vec3& v) {
    return json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)});
}

// Calls itself for the children, so one call writes the whole subtree. Tag, layer, active state
// and the transform parts are left out when they hold their usual start value, so a reader has to
// fill in the same defaults.
json WriteTree(const engine::SceneObject& o, const engine::WriteContext& ctx) {
    json out = json::object();
    out["name"] = o.name;
    if (o.tag != "Untagged") out["tag"] = o.tag;
    if (o.layer != 0) {
        const std::string name = engine::TemplateBuilder::LayerName(o.layer);
        out["layer"] = name == std::to_string(o.layer) ? json(o.layer) : json(name);
    }
    if (!o.ActiveSelf()) out["active"] = false;
    const engine::Transform& t = o.transform();
    json transform = json::object();
    if (!engine::VectorEquals(t.LocalPosition(), glm::vec3(0.0f)))
        transform["position"] = Vec(t.LocalPosition());
    // The dot product with the identity is the cosine of half the angle. Its sign is dropped
    // because q and -q are the same turn, and the limit 0.999999 leaves out turns below about 0.16
    // degrees.
    if (glm::abs(glm::dot(t.LocalRotation(), glm::quat(1, 0, 0, 0))) < 0.999999f)
        transform["rotation"] = Vec(engine::EulerDegrees(t.LocalRotation()));
    if (!engine::VectorEquals(t.LocalScale(), glm::vec3(1.0f))) transform["scale"] = Vec(t.LocalScale());
    if (!transform.empty()) out["transform"] = std::move(transform);

    json components = json::array();
    for (const auto& c : o.Components()) {
        const engine::ComponentType* type = engine::TypeRegistry::Get().Find(typeid(*c));
        if (!type) continue; // not content: nothing a file could name
        json jc = json::object();
        jc["type"] = type->name;
        if (!c->Enabled()) jc["enabled"] = false;
        // Only what differs from a fresh component, so the file reads like one a designer wrote.
        const std::unique_ptr<engine::Component> fresh = type->create();
        const json now = type->fields->Write(type->fieldsObject(c.get()), ctx);
        const json defaults = type->fields->Write(type->fieldsObject(fresh.get()), ctx);
        json fields = json::object();
        for (const auto& [key, value] : now.items())
            if (!defaults.contains(key) || defaults[key] != value) fields[key] = value;
        // Rounding waits until after the comparison, so a value that differs from its default only
        // beyond the seventh digit is still written.
        TidyNumbers(fields);
        if (!fields.empty()) jc["fields"] = std::move(fields);
        components.push_back(std::move(jc));
    }
    if (!components.empty()) out["components"] = std::move(components);
    json children = json::array();
    // Children keep their order, which matters to components such as Obstacle that find a child by
    // its index.
    for (const auto& child : o.Children()) children.push_back(WriteTree(*child, ctx));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// Builds the objects of templates for the map, reading each template once.
class Placer {
public:
    explicit Placer(MapBuilder::Result& result) : result_(result) {}

    // Returns a new object or null; each null comes with an entry in errors, so callers can simply
    // stop. The role appears in messages only.
    std::unique_ptr<engine::SceneObject> Build(const engine::TemplateRef& ref, const std::string& role) {
        if (ref.Empty()) {
            result_.errors.push_back("no " + role + " template is set");
            return nullptr;
        }
        // The first use of a name inserts a null entry, which means not loaded. A failed load
        // leaves it null, so a later request tries the file again.
        auto& doc = docs_[ref.name];
        if (!doc) {
            std::string error;
            doc = engine::Resources::LoadJson(ref.name, &error);
            if (!doc) {
                result_.errors.push_back("the " + role + " template: " + error);
                return nullptr;
            }
        }
        auto built = engine::TemplateBuilder::Build(*doc, ref.name);
        if (!built.errors.empty() || built.roots.size() != 1) {
            for (auto& e : built.errors) result_.errors.push_back(std::move(e));
            if (built.roots.size() != 1)
                result_.errors.push_back(ref.name + ": a template has exactly one root object");
            docs_[ref.name] = nullptr; // reported once is enough; the next try reports again
            return nullptr;
        }
        return std::move(built.roots.front());
    }

private:
    MapBuilder::Result& result_;
    std::map<std::string, std::shared_ptr<const json>> docs_;
};

// The name doubles as a key: KeepPlotSoldiers finds an old plot on the new map by a name such as
// Tower 4 2. Changing the format would lose the soldiers chosen in existing levels.
std::string CellName(const char* kind, int x, int y) {
    return std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y);
}

// Where the cells of a layout go, and the road rule that shapes them.
struct Layout {
    const TextureLevel& level;
    float cellSize;
    glm::vec3 offset;
};

// Image x runs along world x and image y along world z. With cell size 2 and offset (-10, 0, -10),
// cell (3, 7) stands at (-4, 0, 4). CheckRoadsReachTheBase repeats this sum and has to stay in
// step with it.
glm::vec3 CellCentre(const Layout& l, int x, int y) {
    return l.offset + glm::vec3(static_cast<float>(x) * l.cellSize, 0.0f, static_cast<float>(y) * l.cellSize);
}

// Everything that can fail comes before AddChild, so a rejected cell is destroyed with its
// unique_ptr and never joins the map or the count.
bool PlaceCell(Placer& placer, const Layout& l, int x, int y, engine::SceneObject& map,
               MapBuilder::Result& r) {
    auto cell = placer.Build(l.level.cell, "cell");
    if (!cell) return false;
    Cell* shape = cell->GetComponent<Cell>();
    if (!shape) {
        r.errors.push_back("the cell template '" + l.level.cell.name + "' has no Cell on its root object");
        return false;
    }
    if (shape->roads.size() != 4) {
        r.errors.push_back("the cell template '" + l.level.cell.name + "' needs four road variants, it has " +
                           std::to_string(shape->roads.size()));
        return false;
    }
    // The shape is worked out from the level and the cell's position, so the neighbours need not
    // be placed yet.
    const TextureLevel::RoadType road = l.level.CheckAround(x, y);
    cell->name = CellName("Road", x, y);
    cell->transform().SetLocalPosition(CellCentre(l, x, y));
    shape->ChangeType(road.type, road.rotation);
    map.AddChild(std::move(cell));
    ++r.cells;
    return true;
}

// x and y may lie one step outside the grid, as they do for FromGrid's border, which gives names
// such as Wall -1 4. A hidden wall is still built, written and counted.
bool PlaceWall(Placer& placer, const Layout& l, int x, int y, bool hidden, engine::SceneObject& map,
               MapBuilder::Result& r) {
    auto wall = placer.Build(l.level.wall, "wall");
    if (!wall) return false;
    Wall* w = wall->GetComponent<Wall>();
    if (!w) {
        r.errors.push_back("the wall template '" + l.level.wall.name + "' has no Wall on its root object");
        return false;
    }
    wall->name = CellName("Wall", x, y);
    wall->transform().SetLocalPosition(CellCentre(l, x, y));
    w->Hide(hidden);
    map.AddChild(std::move(wall));
    ++r.walls;
    return true;
}

// Runs the layout on a level root that reference paths start at, then writes the map.
template <class Fill> MapBuilder::Result Run(const std::string& levelRoot, Fill&& fill) {
    MapBuilder::Result r;
    auto root = std::make_unique<engine::SceneObject>(levelRoot);
    engine::SceneObject& map = root->AddChild(std::make_unique<engine::SceneObject>("Map"));
    Placer placer(r);
    fill(placer, map, r);
    // Objects may already hang under the map and be counted at this point; the whole layout is
    // dropped and the result's map stays null.
    if (!r.errors.empty()) return r;
    r.map = MapBuilder::WriteObject(map);
    return r;
}

// A pixel that is none of the three colours but only a few steps off one of them is most likely a
// slip of the brush (smoothing, a colour picked off by one); it is open ground all the same.
struct NearMiss {
    const char* role;
    engine::Color color;
    // One record per colour keeps the total and just the first pixel, so a smoothed image gives a
    // single warning per colour and not one per pixel.
    int count = 0, x = 0, y = 0;
    engine::Color first{};
};

int Channel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
bool Near(const engine::Color& a, const engine::Color& b) {
    constexpr int kSteps = 32; // of 255, in every channel
    // The limit is inclusive and covers alpha too: channels 200 and 232 are near, 200 and 233 are
    // not.
    for (int i = 0; i < 4; ++i)
        if (std::abs(Channel(a[i]) - Channel(b[i])) > kSteps) return false;
    return true;
}
std::string Hex(const engine::Color& c) {
    char text[16];
    if (Channel(c.a) == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b));
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b),
                      Channel(c.a));
    return text;
}

std::string Pixel(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A string member of a template object, or "" when it is missing or of another type.
std::string StringAt(const json& o, const char* key) {
    if (!o.is_object()) return {};
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// J is json or const json, so one search serves reading the old map and changing the new one. The
// key is tested with contains first because operator[] inserts a missing key on a json and must
// not meet one on a const json.
template <class J> J* ComponentOf(J& object, const std::string& type) {
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
        return nullptr;
    for (auto& c : object["components"])
        if (StringAt(c, "type") == type) return &c;
    return nullptr;
}
template <class J> J* ChildNamed(J& object, const std::string& name) {
    if (!object.is_object() || !object.contains("children") || !object["children"].is_array()) return nullptr;
    for (auto& c : object["children"])
        if (StringAt(c, "name") == name) return &c;
    return nullptr;
}

// The designer picks each plot's soldier after a build. A plot of the new map on the pixel of an old
// plot keeps that choice; a choice whose plot is gone is worth a warning.
void KeepPlotSoldiers(const json& oldMap, json& newMap, const std::string& levelRoot,
                      std::vector<std::string>* warnings) {
    if (!oldMap.contains("children") || !oldMap["children"].is_array()) return;
    for (const json& old : oldMap["children"]) {
        const json* tower = ComponentOf(old, "Tower");
        if (!tower || !tower->contains("fields") || !(*tower)["fields"].is_object()) continue;
        const json& fields = (*tower)["fields"];
        const auto chosen = fields.find("soldierType");
        // WriteTree leaves out a field at its default, so a missing soldierType means there is no
        // choice to carry over.
        if (chosen == fields.end()) continue;
        const std::string name = StringAt(old, "name");
        json* plot = ChildNamed(newMap, name);
        // The lookup also fails when an object of that name has no Tower. The new plot may have no
        // fields member, since WriteTree drops an empty one; the assignment at the end creates it.
        json* kept = plot ? ComponentOf(*plot, "Tower") : nullptr;
        if (!kept) {
            if (warnings)
                warnings->push_back("the plot '" + levelRoot + "/Map/" + name +
                                    "' is no longer on the map: its soldier " + chosen->dump() +
                                    " goes with it");
            continue;
        }
        (*kept)["fields"]["soldierType"] = *chosen;
    }
}

bool CellSizeOk(float cellSize, MapBuilder::Result& r) {
    if (std::isfinite(cellSize) && cellSize > 0) return true;
    r.errors.push_back("the cell size must be a number above 0");
    return false;
}

} // namespace

json MapBuilder::WriteObject(const engine::SceneObject& object) {
    engine::WriteContext ctx;
    ctx.pathOf = [](const engine::SceneObject& o) { return engine::HierarchyPath(o); };
    return WriteTree(object, ctx);
}

MapBuilder::Result MapBuilder::FromTexture(const TextureLevel& settings, const std::string& levelRoot) {
    return Run(levelRoot, [&](Placer& placer, engine::SceneObject& map, Result& r) {
        if (!CellSizeOk(settings.cellSize, r)) return;
        const RoadTexture& image = settings.Texture();
        if (image.Width() == 0) {
            r.errors.push_back("the road map '" + settings.texture + "' has no pixels");
            return;
        }
        const Layout l{settings, settings.cellSize, settings.offset};
        NearMiss near[] = {
            {"road", settings.roadColor}, {"wall", settings.wallColor}, {"tower", settings.towerColor}};
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                const engine::Color c = image.GetPixel(x, y);
                // Colours are tried in the order road, wall, tower, so if two settings share a
                // colour the earlier one takes the pixel.
                if (engine::VectorEquals(c, settings.roadColor)) {
                    if (!PlaceCell(placer, l, x, y, map, r)) return;
                    if (x == 0 || y == 0 || x == image.Width() - 1 || y == image.Height() - 1)
                        r.warnings.push_back(
                            "the road at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") reaches the edge of the map: the car finds no wall beyond it");
                } else if (engine::VectorEquals(c, settings.wallColor)) {
                    if (!PlaceWall(placer, l, x, y, false, map, r)) return;
                } else if (engine::VectorEquals(c, settings.towerColor)) {
                    auto tower = placer.Build(settings.tower, "tower");
                    if (!tower) return;
                    tower->name = CellName("Tower", x, y);
                    tower->transform().SetLocalPosition(CellCentre(l, x, y));
                    map.AddChild(std::move(tower));
                    ++r.towers;
                } else {
                    // Nothing is placed for such a pixel. The break makes it count for the first
                    // close colour alone, even when it is near two.
                    for (NearMiss& n : near)
                        if (Near(c, n.color)) {
                            if (n.count++ == 0) {
                                n.x = x;
                                n.y = y;
                                n.first = c;
                            }
                            break;
                        }
                }
            }
        for (const NearMiss& n : near)
            if (n.count > 0)
                r.warnings.push_back(std::to_string(n.count) + (n.count == 1 ? " pixel is" : " pixels are") +
                                     " close to the " + n.role + " colour " + Hex(n.color) +
                                     " but not it, the first at pixel " + Pixel(n.x, n.y) + " (" +
                                     Hex(n.first) +
                                     "): open ground there; draw with exact colours and no smoothing");
        // Still a warning, so the map is written. CheckRoadsReachTheBase relies on this message
        // and says nothing when there is no road.
        if (r.cells == 0) r.warnings.push_back("no pixel has the road colour: the map has no road");
    });
}

MapBuilder::Result MapBuilder::FromGrid(const GridManager& settings, const std::string& levelRoot) {
    return Run(levelRoot, [&](Placer& placer, engine::SceneObject& map, Result& r) {
        if (!CellSizeOk(settings.cellSize, r)) return;
        if (settings.width < 1 || settings.length < 1 || settings.width > RoadTexture::kMaxSide ||
            settings.length > RoadTexture::kMaxSide) {
            r.errors.push_back("the grid is " + std::to_string(settings.width) + " x " +
                               std::to_string(settings.length) + " cells; each side must be 1 to " +
                               std::to_string(RoadTexture::kMaxSide));
            return;
        }
        // Every cell is road: the same road rule gives the edges and corners their shapes.
        TextureLevel level;
        level.cell = settings.cell;
        level.wall = settings.wall;
        // The image is filled with this level's own road colour, so the road rule sees road at
        // every pixel whatever the default colour is.
        level.SetTexture(RoadTexture(settings.width, settings.length, level.roadColor));
        const Layout l{level, settings.cellSize, settings.offet};
        for (int y = 0; y < settings.length; ++y)
            for (int x = 0; x < settings.width; ++x)
                if (!PlaceCell(placer, l, x, y, map, r)) return;
        if (!settings.surroundingWalls) return;
        // The walls stand one cell outside the grid: back at y -1, front at y length, left at x
        // -1, right at x width. A 5 by 3 grid with all four sides gets 5 + 5 + 3 + 3 = 16 walls;
        // the corner spots stay empty.
        if (settings.back)
            for (int x = 0; x < settings.width; ++x)
                if (!PlaceWall(placer, l, x, -1, settings.hideBackWalls, map, r)) return;
        if (settings.front)
            for (int x = 0; x < settings.width; ++x)
                if (!PlaceWall(placer, l, x, settings.length, settings.hideFrontWalls, map, r)) return;
        if (settings.left)
            for (int y = 0; y < settings.length; ++y)
                if (!PlaceWall(placer, l, -1, y, settings.hideLeftWalls, map, r)) return;
        if (settings.right)
            for (int y = 0; y < settings.length; ++y)
                if (!PlaceWall(placer, l, settings.width, y, settings.hideRightWalls, map, r)) return;
    });
}

json MapBuilder::PutIntoLevel(const json* existing, const std::string& levelRoot, const json& map,
                              std::string& error, std::vector<std::string>* warnings) {
    if (!existing)
        return json{{"objects", json::array({json{{"name", levelRoot}, {"children", json::array({map})}}})}};
    // Each test guards the next, so the order matters: size and element 0 are read only once
    // objects is known to be a list.
    if (!existing->is_object() || !existing->contains("objects") || !(*existing)["objects"].is_array() ||
        (*existing)["objects"].size() != 1 || !(*existing)["objects"][0].is_object()) {
        error = "not a level template: it needs {\"objects\": [one root object]}";
        return nullptr;
    }
    // All edits go into a copy, so the caller's document is unchanged when a check below fails.
    json doc = *existing;
    json& root = doc["objects"][0];
    // A name of another type reads as none rather than stopping the tool.
    const auto nameOf = [](const json& o) {
        const auto n = o.find("name");
        return n != o.end() && n->is_string() ? n->get<std::string>() : std::string();
    };
    if (nameOf(root) != levelRoot) {
        error = "the level's root object is '" + nameOf(root) + "', not '" + levelRoot + "'";
        return nullptr;
    }
    if (!root.contains("children")) root["children"] = json::array();
    json& children = root["children"];
    if (!children.is_array()) {
        error = "the level's root object has \"children\" that are not a list";
        return nullptr;
    }
    // The first child named Map is replaced where it stands, so its siblings keep their order.
    for (auto& child : children)
        if (child.is_object() && nameOf(child) == "Map") {
            json rebuilt = map;
            // Must run before the next line overwrites child, which still holds the old plots.
            KeepPlotSoldiers(child, rebuilt, levelRoot, warnings);
            child = std::move(rebuilt);
            return doc;
        }
    children.insert(children.begin(), map);
    return doc;
}

std::vector<std::string> MapBuilder::CheckRoadsReachTheBase(const TextureLevel& settings) {
    std::vector<std::string> warnings;
    const RoadTexture& image = settings.Texture();
    const int w = image.Width(), h = image.Height();
    // Zombies walk to the ground nearest the base's centre and hit the base from inside its volume
    // (4.4 units across), so some road cell must come within this much of the origin on x and on z.
    constexpr float kBaseReach = 2.0f;
    const float half = settings.cellSize / 2;
    std::vector<char> reached(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto at = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x;
    };
    // Marks the road joined to the queued pixels; the number of cells marked.
    const auto spread = [&](std::vector<std::pair<int, int>> queue) {
        std::size_t count = 0;
        while (!queue.empty()) {
            // Copied out before pop_back destroys the entry. Taking from the back makes this a
            // depth-first walk; the count does not depend on the order.
            const auto [x, y] = queue.back();
            queue.pop_back();
            ++count;
            // Four sides only: road cells that touch at a corner are not joined.
            constexpr int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& side : kSides) {
                const int nx = x + side[0], ny = y + side[1];
                // IsRoad is asked first and has to be false outside the image, because an x of -1
                // would otherwise become a wrong index.
                if (!settings.IsRoad(nx, ny) || reached[at(nx, ny)]) continue;
                // Marked when queued, not when taken, so a pixel with several road neighbours
                // enters once and the count is exact. For the same reason callers mark their start
                // pixels before calling.
                reached[at(nx, ny)] = 1;
                queue.emplace_back(nx, ny);
            }
        }
        return count;
    };
    bool anyRoad = false;
    std::vector<std::pair<int, int>> base;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!settings.IsRoad(x, y)) continue;
            anyRoad = true;
            const glm::vec3 centre =
                settings.offset + glm::vec3(static_cast<float>(x) * settings.cellSize, 0.0f,
                                            static_cast<float>(y) * settings.cellSize);
            // Subtracting half a cell measures to the near side of the cell. With cell size 2, a
            // centre at x 3 gives 2 and passes, one at 3.5 gives 2.5 and does not; z must pass as
            // well.
            if (std::abs(centre.x) - half <= kBaseReach && std::abs(centre.z) - half <= kBaseReach) {
                reached[at(x, y)] = 1;
                base.emplace_back(x, y);
            }
        }
    if (!anyRoad) return warnings; // the build has said so already
    if (base.empty()) {
        warnings.push_back(
            "no road reaches the player's base: it stands at the world origin, and some road cell "
            "must come within 2 units of it on x and z (move the map with the settings' offset)");
        return warnings;
    }
    // All base cells start together, as they may belong to separate roads; whatever road is
    // unmarked afterwards is cut off from the base.
    spread(std::move(base));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (settings.IsRoad(x, y) && !reached[at(x, y)]) {
                reached[at(x, y)] = 1;
                // Marks the whole cut-off road, so the scan reports it once, at its first pixel in
                // row order.
                const std::size_t cells = spread({{x, y}});
                warnings.push_back("the road at pixel " + Pixel(x, y) + " (" + std::to_string(cells) +
                                   (cells == 1 ? " cell" : " cells") +
                                   ") does not lead to the player's base: zombies there cannot reach it");
            }
    return warnings;
}
