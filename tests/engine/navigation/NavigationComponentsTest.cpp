/*
 * Checks that navigation components can be written as JSON content: each field reaches its
 * component, and a wrong field name is reported. Component types are registered first, the
 * template builder turns the document into objects or errors, and the engine takes over the
 * finished root. The first test then runs frames, to show that a level made this way bakes and
 * carries an agent just like one built in code.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NavigationFixture.h"
#include "engine/core/Template.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/physics/PhysicsComponents.h"

namespace navigation_test {
namespace {

// A level written as content: its surface bakes on the first frame and the agent walks on it.
TEST(NavigationComponents, ContentNamesTheComponentsAndTheirFields) {
    // Has to come before Build, which finds components by the type names in the content. Physics
    // is needed too, as the ground is a BoxCollider.
    engine::RegisterNavigationComponents();
    engine::RegisterPhysicsComponents();
    // The layer masks are bits: 256 is 1 << 8 and matches the ground's layer 8, while 512 is 1 <<
    // 9. The ground's top lies at y = 0, level with the agent.
    const auto doc = nlohmann::json::parse(R"({"objects": [{
        "name": "Level",
        "components": [{"type": "NavigationSurface", "fields": {
            "walkableLayers": 256, "obstacleLayers": 512, "agentRadius": 0.25, "agentHeight": 1.2,
            "agentClimb": 0.1, "maxSlope": 30, "cellSize": 0.05, "cellHeight": 0.04, "tileSize": 64,
            "maxAgents": 700}}],
        "children": [
            {"name": "Ground", "layer": 8, "transform": {"position": [0, -0.1, 0]},
             "components": [{"type": "BoxCollider", "fields": {"size": [6, 0.2, 2]}}]},
            {"name": "Zombie", "transform": {"position": [-2, 0, 0]},
             "components": [{"type": "NavigationAgent", "fields": {
                "speed": 1.5, "angularSpeed": 200, "acceleration": 20, "radius": 0.3, "height": 1.8,
                "avoidancePriority": 7}}]}
        ]}]})");
    engine::Engine engine;
    auto built = engine::TemplateBuilder::Build(doc, "level.json");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    engine::SceneObject* level = engine.Place(std::move(built.roots[0]));
    auto* surface = level->GetComponent<engine::NavigationSurface>();
    auto* agent = level->GetComponentInChildren<engine::NavigationAgent>();
    ASSERT_TRUE(surface && agent);
    EXPECT_EQ(surface->walkableLayers, 256);
    EXPECT_EQ(surface->obstacleLayers, 512);
    EXPECT_FLOAT_EQ(surface->agentRadius, 0.25f);
    EXPECT_FLOAT_EQ(surface->agentHeight, 1.2f);
    EXPECT_FLOAT_EQ(surface->agentClimb, 0.1f);
    EXPECT_FLOAT_EQ(surface->maxSlope, 30);
    EXPECT_FLOAT_EQ(surface->cellSize, 0.05f);
    EXPECT_FLOAT_EQ(surface->cellHeight, 0.04f);
    EXPECT_EQ(surface->tileSize, 64);
    EXPECT_EQ(surface->maxAgents, 700);
    EXPECT_FLOAT_EQ(agent->speed, 1.5f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 200);
    EXPECT_FLOAT_EQ(agent->acceleration, 20);
    EXPECT_FLOAT_EQ(agent->radius, 0.3f);
    EXPECT_FLOAT_EQ(agent->height, 1.8f);
    EXPECT_EQ(agent->avoidancePriority, 7);

    // Nothing calls Bake here: within this single frame the surface must bake itself and the agent
    // must join it.
    engine.RunFrame(kFrame);
    ASSERT_TRUE(surface->IsBaked());
    ASSERT_TRUE(agent->IsOnSurface());
    agent->SetDestination({2, 0, 0});
    // Five seconds. The walk of 4 units takes about 2.7 at a speed of 1.5, which leaves time to
    // speed up and slow down.
    for (int i = 0; i < 300; ++i) engine.RunFrame(kFrame);
    EXPECT_LT(TestLevel::Flat(agent->transform().Position(), {2, 0, 0}), 0.1f);
}

TEST(NavigationComponents, UnknownFieldIsAnError) {
    engine::RegisterNavigationComponents();
    const auto doc = nlohmann::json::parse(
        R"({"objects": [{"name": "Zombie", "components": [{"type": "NavigationAgent", "fields": {"priority": 3}}]}]})");
    const auto built = engine::TemplateBuilder::Build(doc, "zombie.json");
    // Fatal on purpose, since the next line reads the first error.
    ASSERT_EQ(built.errors.size(), 1u);
    EXPECT_NE(built.errors[0].find("unknown field 'priority'"), std::string::npos) << built.errors[0];
}

} // namespace
} // namespace navigation_test
