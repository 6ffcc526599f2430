/*
 * Casts rays at walls whose faces lie at known places and compares the collider, distance, point
 * and normal reported. The expected distances are worked out by hand as the wall's centre less
 * half its thickness, measured from the ray's start. A table covers directions, lengths and layer
 * masks; the tests after it cover starts inside a collider, long rays, walls that move and bodies
 * of several colliders.
 */
#include <functional>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RaycastHit;

// Along +z from the origin: a trigger at z 2, a wall on layer 1 at z 5, a wall on layer 2 at z 10.
class RaycastTest : public PhysicsTest {
protected:
    // The trigger's face is at z 1.5 and it shares layer 1 with the near wall, so a ray that
    // reports 4.5 has passed through it even where the mask lets it in. The initialisers can call
    // Box() because the base class, with its engine, is built first.
    engine::BoxCollider& trigger = Box("Trigger", {0, 0, 2}, {4, 4, 1}, true, 1);
    engine::BoxCollider& near = Box("Near", {0, 0, 5}, {4, 4, 1}, false, 1);
    engine::BoxCollider& far = Box("Far", {0, 0, 10}, {4, 4, 1}, false, 2);
};

// One ray from the origin and what it should meet; distance is not looked at when hit is null.
struct RayCase {
    const char* name;
    glm::vec3 direction;
    float maxDistance;
    std::uint32_t mask;
    const char* hit; // null: nothing
    float distance;
    // GoogleTest finds this by argument lookup and prints the name in place of the struct's raw
    // bytes.
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RayTableTest : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTableTest, FindsTheFirstWallOnItsLayers) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = Physics::Raycast({0, 0, 0}, c.direction, hit, c.maxDistance, c.mask);
    if (!c.hit) {
        // The collider is read only after a hit, since a miss gives no collider to name.
        EXPECT_FALSE(found) << (found ? hit.collider->sceneObject().name : "");
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->sceneObject().name, c.hit);
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The rays that hit start at the origin and run along +z, so the point's z equals the
    // distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

const std::uint32_t kLayer1 = Physics::LayerBit(1), kLayer2 = Physics::LayerBit(2);

// LongDirection shows that distance is in world units, not in multiples of the direction's length:
// 25 long, it still gives 4.5. TooShort stops at 4.4, just before the face at 4.5. A direction of
// zero length must hit nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayTableTest,
    ::testing::Values(RayCase{"AllLayers", {0, 0, 1}, Physics::Infinity, Physics::AllLayers, "Near", 4.5f},
                      RayCase{"LongDirection", {0, 0, 25}, 100.0f, Physics::AllLayers, "Near", 4.5f},
                      RayCase{"NearLayer", {0, 0, 1}, 100.0f, kLayer1, "Near", 4.5f},
                      RayCase{"PassesOtherLayer", {0, 0, 1}, 100.0f, kLayer2, "Far", 9.5f},
                      RayCase{"BothLayers", {0, 0, 1}, 100.0f, kLayer1 | kLayer2, "Near", 4.5f},
                      RayCase{"NoLayer", {0, 0, 1}, 100.0f, Physics::LayerBit(3), nullptr, 0},
                      RayCase{"TooShort", {0, 0, 1}, 4.4f, Physics::AllLayers, nullptr, 0},
                      RayCase{"Away", {0, 0, -1}, 100.0f, Physics::AllLayers, nullptr, 0},
                      RayCase{"NoDirection", {0, 0, 0}, 100.0f, Physics::AllLayers, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, ColliderTheRayStartsInIsNotHit) {
    RaycastHit hit;
    // The ray starts at the near wall's centre, so it goes on to the far one: 10 - 0.5 - 5 = 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &far);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // From the ball's centre the near face is 4.5 + 3 = 7.5 away; the other way there is only the
    // ball itself, hence no hit.
    Sphere("Ball", {0, 0, -3}, 1.0f);
    ASSERT_TRUE(Physics::Raycast({0, 0, -3}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &near);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, -1}, hit));
}

TEST_F(RaycastTest, LongRaysReachFarWalls) {
    Box("Distant", {0, 0, 300}, {4, 4, 1}, false, 4);
    auto& ball = Sphere("DistantBall", {0, 0, 150}, 2.0f);
    // The layer is changed after the collider was made, and the rays below must go by the new one.
    ball.sceneObject().layer = 5;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, Physics::LayerBit(4)));
    EXPECT_EQ(hit.collider->sceneObject().name, "Distant");
    EXPECT_NEAR(hit.distance, 299.5f, 1e-2f);
    // The 200 limit ends before the wall at 299.5, so only the ball can answer: 150 - 2 = 148.
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 200.0f, Physics::LayerBit(4) | Physics::LayerBit(5)));
    EXPECT_EQ(&hit.collider->sceneObject(), &ball.sceneObject());
    EXPECT_NEAR(hit.distance, 148.0f, 1e-2f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(RaycastTest, SeesWallsWhereTheirTransformsAreNow) {
    Step();
    // No Step() runs between these changes and the ray, so the query itself has to see the new
    // place: centre 3 less half of 2 gives 2.
    near.transform().SetPosition({0, 0, 3});
    near.transform().SetLocalScale({1, 1, 2}); // 2 thick: face at z 2
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &near);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
    near.sceneObject().SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &far);
}

// A wall is placed anew whenever anything its place is made of changes, however far up its parent
// chain or by a new parent, and when its centre was changed and refreshed; steps in between change
// nothing.
TEST_F(RaycastTest, FollowsEveryChangeOfItsPlace) {
    engine::Transform& root = Object("Root", {0, 0, 0}).transform();
    engine::Transform& parent = Object("Parent", {0, 0, 0}).transform();
    parent.SetParent(&root);
    near.transform().SetParent(&parent);
    engine::Transform& other = Object("Other", {0, 0, 0}).transform();
    struct Case {
        const char* change;
        std::function<void()> apply;
        float distance; // to the wall's face along +z
    };
    // The changes add up, each case starting from where the last left the wall. Before the
    // scaling, the parent is at z -1 (root -2, plus 1) and the box's centre is 5 + 1 = 6 from it;
    // scaled, that is -1 + 6 * 1.5 = 8, less half of 1.5 gives 7.25. The last case keeps the local
    // place, so the centre is 5 + 1 = 6 and the face at 5.5.
    const Case cases[] = {
        {"nothing", [] {}, 4.5f},
        {"parent moved", [&] { parent.SetLocalPosition(parent.LocalPosition() + glm::vec3(0, 0, 1)); }, 5.5f},
        {"nothing again", [] {}, 5.5f},
        {"root moved", [&] { root.SetLocalPosition(root.LocalPosition() - glm::vec3(0, 0, 2)); }, 3.5f},
        {"centre changed",
         [&] {
             near.center = {0, 0, 1};
             near.Refresh();
         },
         4.5f},
        {"parent scaled",
         [&] {
             parent.SetLocalScale({1, 1, 1.5f});
         },
         7.25f}, // centre at 8, 1.5 thick
        {"under another parent", [&] { near.transform().SetParent(&other, false); }, 5.5f}, // centre at 6
    };
    for (const Case& c : cases) {
        c.apply();
        Step();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.change;
        EXPECT_EQ(hit.collider, &near) << c.change;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.change;
    }
}

TEST_F(RaycastTest, HitOnABodyNamesTheColliderThatWasHit) {
    engine::SceneObject& car = Object("Car", {6, 0, 0});
    auto& front = car.AddComponent<engine::BoxCollider>();
    front.center = {0, 0, 2};
    front.Refresh();
    auto& back = car.AddComponent<engine::SphereCollider>();
    back.center = {0, 0, -2};
    back.Refresh();
    auto& body = car.AddComponent<engine::RigidBody>();
    body.isKinematic = true;
    body.Refresh();
    // Both colliders belong to the one body, so a hit has to be traced back to the part that was
    // met. The parts sit at z 2 and z -2, and each ray runs along x through just one of them,
    // meeting it half a unit before x 6.
    ASSERT_EQ(body.Parts().size(), 2u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 2}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &front);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 0, -2}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &back);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
}

} // namespace
} // namespace physics_test
