// The shipped car and map templates: they build without mistakes and hold what the code relies on.
#include <gtest/gtest.h>

#include <string>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/player/Breakable.h"
#include "game/player/Car.h"
#include "game/player/Cell.h"
#include "game/player/GridMovement.h"
#include "game/player/Obstacle.h"
#include "game/player/Player.h"
#include "game/player/Wall.h"

namespace {

// Builds the shipped car and map templates from the real content folder and checks the parts,
// layers and active states that other code depends on. Build instantiates a template by name and
// also fails the test if anything was logged, so a template that loads with complaints does not
// pass. The log capture is declared before the engine, so it exists first and is destroyed last,
// and it can catch messages from the engine's whole life.
class PlayerContent : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
        // Resources are reached through static calls, so templates cached by an earlier test in
        // this process could otherwise stand in for the shipped ones.
        engine::Resources::ClearCache();
        RegisterGameComponents();
    }
    engine::SceneObject& Build(const std::string& name) {
        engine::SceneObject* o = engine.Instantiate(name);
        // These are EXPECT checks because a fatal ASSERT can only be used in a function that
        // returns void.
        EXPECT_NE(o, nullptr) << name;
        EXPECT_EQ(log.Text(), "") << name;
        return *o;
    }
    engine::LogCapture log;
    engine::Engine engine;
};

TEST_F(PlayerContent, TheCarHasTwoModelsWithEveryKindOfPartAndAPlayerTrigger) {
    engine::SceneObject& root = Build("Player/Car");
    EXPECT_EQ(root.tag, "Player");
    Player* player = root.GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Player::scr.Get(), player);
    // Fatal, because cars 0 and 1 are indexed further down.
    ASSERT_GE(player->cars.size(), 2u);
    for (const auto& car : player->cars) {
        ASSERT_TRUE(car);
        EXPECT_FALSE(car->healthParts.empty());
        EXPECT_GE(car->damageParts.size(), 2u);
        EXPECT_EQ(car->speedParts.size(), 4u);
        EXPECT_FALSE(car->exhausts.empty());
        EXPECT_TRUE(car->carHighlight);
        for (const auto& p : car->healthParts) EXPECT_TRUE(p && !p->renderers.empty() && !p->anims.empty());
    }
    EXPECT_TRUE(player->cars[0]->sceneObject().ActiveSelf());
    EXPECT_FALSE(player->cars[1]->sceneObject().ActiveSelf());
    EXPECT_TRUE(player->anim && player->wallHitParticle && player->gridMovement);
    auto* trigger = root.GetComponent<engine::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    // The value is a bit mask with only bit 9 set, the layer that the map piece test requires of
    // walls and obstacles.
    EXPECT_EQ(player->gridMovement->collisionLayer.value, 1u << 9);
    // The tiers cover the levels the parts are built for.
    EXPECT_EQ(player->armorMaterials1.size(), 3u);
    EXPECT_EQ(player->armorMaterials2.size(), 3u);
    EXPECT_EQ(player->wheelMaterials.size(), 4u);
    // One frame lets the components run once, so mistakes that show up only after building reach
    // the log too.
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PlayerContent, MapPiecesCarryTheirComponentsOnTheirLayers) {
    engine::SceneObject& road = Build("Map/Road");
    ASSERT_NE(road.GetComponent<Cell>(), nullptr);
    EXPECT_EQ(road.GetComponent<Cell>()->roads.size(), 4u);
    EXPECT_EQ(road.layer, 8);
    engine::SceneObject& wall = Build("Map/Wall");
    EXPECT_TRUE(wall.GetComponent<Wall>() && wall.GetComponent<Wall>()->g1);
    EXPECT_EQ(wall.layer, 9);
    // The order matters: a name's index must equal the numeric value of its obstacle type, so
    // Container, at index 2, must have type 2.
    const char* looks[] = {"Box", "Brick", "Container", "Crate", "Stone", "TrashBag", "TrashBin"};
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject& o = Build(std::string("Map/Obstacles/") + looks[i]);
        ASSERT_NE(o.GetComponent<Obstacle>(), nullptr) << looks[i];
        EXPECT_EQ(static_cast<int>(o.GetComponent<Obstacle>()->type), i);
        EXPECT_EQ(o.layer, 9);
        ASSERT_EQ(o.transform().ChildCount(), 7u);
        // Each obstacle template carries all seven looks as children, in the same order as the
        // names, with only its own switched on.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(o.transform().GetChild(k)->Owner().ActiveSelf(), k == i) << looks[i];
    }
    engine::SceneObject& prop = Build("Map/Breakable");
    auto* breakable = prop.GetComponent<Breakable>();
    ASSERT_TRUE(breakable && breakable->normal && breakable->breaked);
    EXPECT_TRUE(prop.GetComponent<engine::BoxCollider>()->isTrigger);
    // Layer 9 is the one in the car's collision mask, so a breakable placed there would count as
    // an obstacle to its movement.
    EXPECT_NE(prop.layer, 9); // the car drives through it
}

} // namespace
