// The road map's scenery: the road-shape rule, cells, walls, obstacles and breakable props.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/Collider.h"
#include "game/player/Breakable.h"
#include "game/player/Cell.h"
#include "game/player/Obstacle.h"
#include "game/player/TextureLevel.h"
#include "game/player/Wall.h"

namespace {

using RoadType = TextureLevel::RoadType;
using enum CellTypes;

// The two colours share an alpha of 1 and differ in red, green and blue, so a drawn pixel matches
// one of them or the other, not both.
const engine::Color kRoad{1, 1, 1, 1};
const engine::Color kWall{0, 0, 0, 1};

// A map drawn as text, top row first as it looks: '#' road, anything else wall.
std::unique_ptr<TextureLevel> Map(const std::vector<std::string>& rows) {
    // The width comes from the first row alone and the loops index each row up to it, so a drawing
    // needs at least one row and no row shorter than the first.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.front().size());
    RoadTexture image(w, h, kWall);
    // Text row r is painted on pixel row h - 1 - r: with three rows the top string lands on y = 2
    // and the bottom one on y = 0. That flip makes "up" in a drawing the neighbour with the larger
    // y.
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == '#')
                image.SetPixel(x, h - 1 - r, kRoad);
    auto level = std::make_unique<TextureLevel>();
    level->roadColor = kRoad;
    level->wallColor = kWall;
    level->SetTexture(std::move(image));
    return level;
}

TEST(CheckAround, EveryRowOfTheShapeTableAtTheCentreOfAThreeByThreeMap) {
    struct Case {
        std::vector<std::string> rows; // the centre pixel is the one asked about
        RoadType expected;
        const char* what;
    };
    // Four neighbours give sixteen combinations, and each stands here once; the seventeenth row
    // repeats the case without neighbours with a wall in the centre, where the answer must stay
    // the same.
    const Case cases[] = {
        {{".#.", "###", ".#."}, {FourWay, 0}, "left, right, up, down"},
        {{".#.", "###", "..."}, {TreeWay, 0}, "left, right, up"},
        {{"...", "###", ".#."}, {TreeWay, 2}, "left, right, down"},
        {{".#.", "##.", ".#."}, {TreeWay, 3}, "up, down, left"},
        {{".#.", ".##", ".#."}, {TreeWay, 1}, "up, down, right"},
        {{"...", "##.", ".#."}, {Corner, 0}, "down, left"},
        {{".#.", "##.", "..."}, {Corner, 1}, "up, left"},
        {{".#.", ".##", "..."}, {Corner, 2}, "up, right"},
        {{"...", ".##", ".#."}, {Corner, 3}, "down, right"},
        {{".#.", ".#.", ".#."}, {Straight, 1}, "up and down"},
        {{".#.", ".#.", "..."}, {Straight, 1}, "a dead end open upwards"},
        {{"...", ".#.", ".#."}, {Straight, 1}, "a dead end open downwards"},
        {{"...", "###", "..."}, {Straight, 0}, "left and right"},
        {{"...", "##.", "..."}, {Straight, 0}, "a dead end open to the left"},
        {{"...", ".##", "..."}, {Straight, 0}, "a dead end open to the right"},
        {{"...", ".#.", "..."}, {Straight, 0}, "an isolated road pixel"},
        {{"...", "...", "..."}, {Straight, 0}, "the pixel itself is not looked at"},
    };
    for (const auto& c : cases) {
        // The map is a temporary that lives until the end of this statement, so the result has to
        // be kept by value. The centre is (1, 1) in the drawing and in the image alike, since 3 -
        // 1 - 1 = 1.
        const RoadType got = Map(c.rows)->CheckAround(1, 1);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << engine::EnumName(got.type) << " " << got.rotation;
    }
}

TEST(CheckAround, NeighboursOutsideTheImageAreNoRoad) {
    // Row 0 is the bottom row: at (0, 0) only the right and upper neighbours exist.
    EXPECT_EQ(Map({"#.", "##"})->CheckAround(0, 0), (RoadType{Corner, 2})); // up and right
    // One row of text makes an image of height 1, so both the upper and the lower neighbour fall
    // outside it.
    EXPECT_EQ(Map({"##"})->CheckAround(0, 0), (RoadType{Straight, 0}));     // right only
    EXPECT_EQ(Map({"#", "#"})->CheckAround(0, 0), (RoadType{Straight, 1})); // up only
    // At the top right corner only left and down exist, whatever lies "beyond".
    EXPECT_EQ(Map({"##", "##"})->CheckAround(1, 1), (RoadType{Corner, 0}));
    // A one-pixel map has no neighbours at all.
    EXPECT_EQ(Map({"#"})->CheckAround(0, 0), (RoadType{Straight, 0}));
}

TEST(CheckAround, ANeighbourOneStepOfColourOffIsNoRoad) {
    // A road to the right only, one channel of it 1/255 off: the pixel reads as a dead end to the left.
    for (int channel = 0; channel < 4; ++channel) {
        // Straight 0 is the answer for left and right together as well as for left alone, so
        // CheckAround gives the same result before and after the pixel changes. IsRoad is the
        // check below that tells the two apart.
        auto level = Map({"...", "###", "..."});
        RoadTexture image = level->Texture();
        engine::Color nearly = kRoad;
        // Each channel of kRoad is 1, so this gives 254/255 in one channel, the smallest step of
        // an 8-bit colour. The loop reaches index 3 as well, so alpha has to match too.
        nearly[channel] -= 1.0f / 255.0f;
        image.SetPixel(2, 1, nearly);
        level->SetTexture(image);
        EXPECT_FALSE(level->IsRoad(2, 1)) << "channel " << channel;
        EXPECT_EQ(level->CheckAround(1, 1), (RoadType{Straight, 0})) << "channel " << channel;
    }
    // The wall and tower colours play no part.
    auto level = Map({".#.", ".#.", "..."});
    // The pixels keep the colours they were painted with; only the level's settings change. If a
    // match with the wall colour ruled a pixel out, the road above would be lost and the answer
    // would become Straight 0.
    level->wallColor = kRoad;
    level->towerColor = kRoad;
    EXPECT_EQ(level->CheckAround(1, 1), (RoadType{Straight, 1}));
}

// Objects with children made in a live scene.
class Scenery : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so objects made in one test are not
    // in the scene of the next.
    engine::Engine engine;

    engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name) {
        return engine.CreateObject(name, &parent.transform());
    }
};

TEST_F(Scenery, ChangeTypeShowsOneRoadVariantAndTurnsTheCell) {
    engine::SceneObject& o = engine.CreateObject("Road");
    // The variants are found by position, so they are added in the order of the cell types:
    // Straight is index 0 and TreeWay index 2, as the checks below expect.
    Cell& cell = o.AddComponent<Cell>();
    for (const char* name : {"Straight", "Corner", "TreeWay", "FourWay"})
        cell.roads.emplace_back(&Child(o, name));
    cell.ChangeType(TreeWay, 3);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cell.roads[i]->ActiveSelf(), i == 2) << i;
    // Three quarter turns about the vertical: forward (+z) now points left (-x).
    EXPECT_TRUE(engine::VectorEquals(glm::round(o.transform().Forward() * 1000.0f) / 1000.0f, engine::kLeft));
    // The rotation is set, not added to the last one: one quarter turn from the start faces right,
    // while one more on top of the three before would face forward again.
    cell.ChangeType(Straight, 1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cell.roads[i]->ActiveSelf(), i == 0) << i;
    EXPECT_NEAR(glm::dot(o.transform().Forward(), engine::kRight), 1.0f, 1e-5f);
}

TEST_F(Scenery, ChangeTypeWithTooFewVariantsSaysSoInsteadOfCrashing) {
    engine::SceneObject& o = engine.CreateObject("Road");
    Cell& cell = o.AddComponent<Cell>();
    cell.roads.emplace_back(&Child(o, "Straight"));
    engine::LogCapture log;
    cell.ChangeType(FourWay, 0);
    // The variant that does exist is switched off even though nothing can take its place, so the
    // cell shows no road at all.
    EXPECT_FALSE(cell.roads[0]->ActiveSelf());
    EXPECT_TRUE(log.Contains("[error] Cell 'Road' has no road variant FourWay")) << log.Text();
}

TEST_F(Scenery, HidingAWallDeactivatesOnlyItsVisiblePart) {
    engine::SceneObject& o = engine.CreateObject("Wall");
    // The collider sits on the wall object itself and the visible part is a child, which is why
    // switching off g1 leaves the blocking volume in the world.
    auto& box = o.AddComponent<engine::BoxCollider>();
    Wall& wall = o.AddComponent<Wall>();
    wall.g1 = &Child(o, "Visual");
    engine::SceneObject& other = Child(o, "Marker");
    wall.Hide(true);
    EXPECT_TRUE(wall.hide);
    EXPECT_FALSE(wall.g1->ActiveSelf());
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_TRUE(other.ActiveInHierarchy());
    EXPECT_TRUE(box.InWorld()); // a hidden wall still blocks
    wall.Hide(false);
    EXPECT_FALSE(wall.hide);
    EXPECT_TRUE(wall.g1->ActiveSelf());
}

TEST_F(Scenery, ObstacleShowsExactlyTheChildOfItsLookAndIgnoresMissingLooks) {
    engine::SceneObject& o = engine.CreateObject("Obstacle");
    std::vector<engine::SceneObject*> looks;
    for (int i = 0; i < 6; ++i) looks.push_back(&Child(o, "Look " + std::to_string(i)));
    // The looks must exist before the component is added, because the first look is checked
    // without any call to Change. A look is the child whose index equals the enum value, so Stone
    // shows child 4.
    Obstacle& obstacle = o.AddComponent<Obstacle>(); // made with type Box: only look 0 shows
    for (int i = 0; i < 6; ++i) EXPECT_EQ(looks[i]->ActiveSelf(), i == 0) << i;

    obstacle.Change(Obstacles::Stone);
    EXPECT_EQ(obstacle.type, Obstacles::Stone);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(looks[i]->ActiveSelf(), i == 4) << i;

    obstacle.Change(Obstacles::TrashBin); // only six children: nothing changes
    EXPECT_EQ(obstacle.type, Obstacles::Stone);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(looks[i]->ActiveSelf(), i == 4) << i;
    // An index below zero must be turned down like one past the last child, with the type left as
    // it was.
    obstacle.Change(static_cast<Obstacles>(-1));
    EXPECT_EQ(obstacle.type, Obstacles::Stone);
}

TEST_F(Scenery, OnlyTheCarBreaksABreakableProp) {
    engine::SceneObject& prop = engine.CreateObject("Fence");
    auto& volume = prop.AddComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.Refresh();
    Breakable& breakable = prop.AddComponent<Breakable>();
    breakable.normal = &Child(prop, "Normal");
    breakable.breaked = &Child(prop, "Broken");
    breakable.breaked->SetActive(false);

    // Tag and position are set before the collider is added, so the volume does not first appear
    // at the origin, where the prop stands. The three frames then give physics 0.06 s to report a
    // contact.
    auto enter = [&](const char* name, const char* tag, glm::vec3 at) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.tag = tag;
        o.transform().SetPosition(at);
        auto& s = o.AddComponent<engine::SphereCollider>();
        s.isTrigger = true;
        s.Refresh();
        for (int i = 0; i < 3; ++i) engine.RunFrame(0.02);
    };
    // It stands in the middle of the prop, so only its tag can keep the prop whole.
    enter("Zombie", "Zombie", {0, 0, 0});
    EXPECT_TRUE(breakable.normal->ActiveSelf());
    EXPECT_FALSE(breakable.breaked->ActiveSelf());
    // This one has the right tag but is 5 units away: the tag without contact must break nothing.
    enter("Far car", "Player", {5, 0, 0});
    EXPECT_TRUE(breakable.normal->ActiveSelf());
    enter("Car", "Player", {0.2f, 0, 0});
    EXPECT_FALSE(breakable.normal->ActiveSelf());
    EXPECT_TRUE(breakable.breaked->ActiveSelf());
}

} // namespace
