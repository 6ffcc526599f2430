#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Random.h"
#include "engine/physics/BoxCapsuleCollision.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::BoxCapsuleCollision;

btScalar BoxDistance2(const btVector3& half, const btVector3& p) {
    btScalar d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += std::pow(std::max(std::abs(p[k]) - half[k], btScalar(0)), 2);
    return d2;
}

// The nearest point of a segment to a box, against the nearest of 20,001 points along it: segments
// beside a face, across an edge, through the box, along an axis, of no length, and many at random.
TEST(BoxCapsuleCollision, FindsTheSegmentsPointNearestTheBox) {
    const btVector3 half(0.5f, 0.2f, 1.0f);
    struct Case {
        btVector3 p0, p1;
    };
    std::vector<Case> cases = {
        {{2, 0, -3}, {2, 0, 3}},       // beside a face, the nearest part a whole stretch
        {{2, 2, 0}, {-2, 2, 0}},       // above, across
        {{1, 1, 0}, {0, 1, 2}},        // past an edge
        {{-2, 0, 0}, {2, 0.1f, 0.2f}}, // through the box
        {{0, -3, 0}, {0, -1, 0}},      // along an axis, ending short of it
        {{3, 3, 3}, {3, 3, 3}},        // no length
        {{0.6f, 0.3f, 1.2f}, {5, 6, 7}},
    };
    engine::Random random(11);
    for (int i = 0; i < 200; ++i) {
        auto point = [&] {
            return btVector3(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f));
        };
        cases.push_back({point(), point()});
    }
    for (const Case& c : cases) {
        const auto nearest = BoxCapsuleCollision::NearestOnSegment(half, c.p0, c.p1);
        ASSERT_GE(nearest.from, 0);
        ASSERT_LE(nearest.from, nearest.to);
        ASSERT_LE(nearest.to, 1);
        const btScalar d2 = nearest.distance2;
        for (btScalar t : {nearest.from, (nearest.from + nearest.to) / 2, nearest.to})
            EXPECT_NEAR(BoxDistance2(half, c.p0.lerp(c.p1, t)), d2, 1e-5f);
        btScalar least = BoxDistance2(half, c.p0);
        for (int s = 1; s <= 20000; ++s)
            least = std::min(least, BoxDistance2(half, c.p0.lerp(c.p1, s / 20000.0f)));
        EXPECT_LE(d2, least + 1e-5f) << c.p0.x() << "," << c.p0.y() << "," << c.p0.z() << " to " << c.p1.x()
                                     << "," << c.p1.y() << "," << c.p1.z();
    }
}

class BoxAgainstCapsule : public PhysicsTest {
protected:
    engine::CapsuleCollider& Capsule(glm::vec3 position, int direction, float radius, float height) {
        engine::SceneObject& o = Object("Capsule", position);
        auto& capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule.radius = radius;
        capsule.height = height;
        capsule.direction = direction;
        capsule.Refresh();
        return capsule;
    }
    engine::RigidBody& Crate(glm::vec3 position, float size, float yawDegrees, bool gravity = true) {
        auto& box = Box("Crate", position, glm::vec3(size));
        box.transform().SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        auto& body = box.sceneObject().AddComponent<engine::RigidBody>();
        body.useGravity = gravity;
        body.Refresh();
        return body;
    }
};

// A crate dropped on two lying capsules (a rack along x or along z, the crate square or turned)
// comes to rest on them, at the height of their tops plus half the crate.
TEST_F(BoxAgainstCapsule, ACrateRestsOnARackOfLyingCapsules) {
    struct Case {
        int direction; // the capsules' axis: 0 = x, 2 = z
        float yaw;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {0, 30}, {2, 45}};
    float x = 0;
    for (const Case& c : cases) {
        const glm::vec3 across = c.direction == 0 ? glm::vec3(0, 0, 0.5f) : glm::vec3(0.5f, 0, 0);
        const glm::vec3 at(x, 0.3f, 0);
        Capsule(at - across, c.direction, 0.3f, 3);
        Capsule(at + across, c.direction, 0.3f, 3);
        engine::RigidBody& crate = Crate(at + glm::vec3(0, 1.5f, 0), 0.8f, c.yaw);
        Step(200);
        EXPECT_NEAR(crate.transform().Position().y, 0.6f + 0.4f, 0.04f) << c.direction << " " << c.yaw;
        EXPECT_NEAR(crate.transform().Position().x, x, 0.05f) << c.direction << " " << c.yaw;
        EXPECT_LT(glm::length(crate.Velocity()), 0.05f) << c.direction << " " << c.yaw;
        x += 10;
    }
}

// A crate sent at a standing capsule (a zombie), head on or turned, and a capsule walked into a
// resting crate: the crate never ends up inside the capsule, and is pushed away from it.
TEST_F(BoxAgainstCapsule, ACrateAndACapsuleDoNotPassThroughEachOther) {
    for (float yaw : {0.0f, 45.0f}) {
        const float z = yaw * 0.5f;
        Capsule({0, 0.8f, z}, 1, 0.3f, 1.6f);
        engine::RigidBody& crate = Crate({-2, 0.8f, z}, 0.34f, yaw, false);
        crate.SetVelocity({6, 0, 0});
        Step(40);
        EXPECT_LT(crate.transform().Position().x, -0.3f - 0.17f + 0.02f) << yaw;
        EXPECT_LT(crate.Velocity().x, 0.0f) << yaw;
    }
    Box("Road", {0, -0.5f, 100}, {20, 1, 20});
    engine::RigidBody& lying = Crate({0, 0.17f, 100}, 0.34f, 0);
    engine::CapsuleCollider& walker = Capsule({-1.5f, 0.8f, 100}, 1, 0.3f, 1.6f);
    Step(20);
    for (int f = 0; f < 60; ++f) {
        walker.transform().SetPosition(walker.transform().Position() + glm::vec3(0.03f, 0, 0));
        Step();
    }
    EXPECT_GT(lying.transform().Position().x - walker.transform().Position().x, 0.1f); // pushed ahead
}

// Capsules placed at random around gravity-free crates, many of them just within or just beyond the
// reach across a face, an edge or a corner: after a step, a pair holds a contact exactly when the exact
// distance of the capsule's core to the crate's core, less the radius and the margin, is within the
// manifold's breaking threshold, so the quick test that leaves a pair beyond one of the box's faces
// early never leaves one that touches.
TEST_F(BoxAgainstCapsule, APairTouchesExactlyWhenItsShapesAreWithinReach) {
    engine::Random random(5);
    const float size = 0.34f, radius = 0.25f, height = 1.6f;
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 at(10.0f * i, 5, 0);
        engine::RigidBody& crate = Crate(at, size, random.Range(0.0f, 90.0f), false);
        const glm::quat tilt = glm::angleAxis(
            random.Range(0.0f, 1.5f),
            glm::normalize(glm::vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), 0.1f)));
        crate.transform().SetRotation(crate.transform().Rotation() * tilt);
        // Towards a face, an edge or a corner, at about the reach.
        glm::vec3 toward(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        toward = glm::normalize(toward);
        const float out = size / 2 * 1.8f + radius + random.Range(-0.05f, 0.05f);
        engine::CapsuleCollider& capsule = Capsule(at + toward * out, random.Range(0, 3), radius, height);
        capsule.transform().SetRotation(glm::angleAxis(random.Range(0.0f, 3.0f), glm::vec3(0, 1, 0)));
    }
    Step(1);
    btDispatcher* dispatcher = World().Bullet().getDispatcher();
    int touching = 0, checked = 0;
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const auto* a = manifold->getBody0();
        const auto* b = manifold->getBody1();
        const auto* capsule = a->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE ? a : b;
        const auto* box = capsule == a ? b : a;
        if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
        const auto* capsuleShape = static_cast<const btCapsuleShape*>(capsule->getCollisionShape());
        const auto* boxShape = static_cast<const btBoxShape*>(box->getCollisionShape());
        const btTransform toBox = box->getWorldTransform().inverseTimes(capsule->getWorldTransform());
        btVector3 axis(0, 0, 0);
        axis[capsuleShape->getUpAxis()] = capsuleShape->getHalfHeight();
        const auto nearest = BoxCapsuleCollision::NearestOnSegment(boxShape->getHalfExtentsWithoutMargin(),
                                                                   toBox(-axis), toBox(axis));
        const btScalar gap = std::sqrt(nearest.distance2) - capsuleShape->getRadius() - boxShape->getMargin();
        const btScalar threshold = manifold->getContactBreakingThreshold();
        if (std::abs(gap - threshold) < 1e-3f) continue; // at the edge either answer is right
        ++checked;
        touching += manifold->getNumContacts() > 0;
        EXPECT_EQ(manifold->getNumContacts() > 0, gap <= threshold)
            << "gap " << gap << " threshold " << threshold << " at x "
            << box->getWorldTransform().getOrigin().x();
    }
    EXPECT_GT(checked, 150);
    EXPECT_GT(touching, 20);
    EXPECT_LT(touching, checked - 20);
}

// Many crates landing among standing capsules they do not touch (neighbours in the broadphase, with
// empty manifolds) land exactly as the same crates alone: the solver takes more islands at a time than
// a batch holds, and each island comes out the same, bit for bit, whatever else is solved with it.
TEST_F(BoxAgainstCapsule, CratesAmongCapsulesTheyDoNotTouchLandAsTheyWouldAlone) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    struct Landed {
        glm::vec3 position;
        glm::quat rotation;
    };
    auto drop = [&](bool neighbours) {
        std::vector<engine::RigidBody*> crates;
        std::vector<engine::SceneObject*> made;
        for (int i = 0; i < 150; ++i) {
            const glm::vec3 at(-40 + 3.0f * (i % 15), 0.4f, -40 + 3.0f * (i / 15));
            crates.push_back(&Crate(at, 0.34f, 7.0f * i));
            made.push_back(&crates.back()->sceneObject());
            if (!neighbours) continue;
            for (glm::vec3 side : {glm::vec3(0.55f, 0, 0), glm::vec3(-0.55f, 0, 0), glm::vec3(0, 0, 0.55f),
                                   glm::vec3(0, 0, -0.55f)})
                made.push_back(&Capsule({at.x + side.x, 0.8f, at.z + side.z}, 1, 0.25f, 1.6f).sceneObject());
        }
        Step(60);
        std::vector<Landed> landed;
        for (engine::RigidBody* crate : crates)
            landed.push_back({crate->transform().Position(), crate->transform().Rotation()});
        for (engine::SceneObject* o : made) o->SetActive(false);
        return landed;
    };
    const std::vector<Landed> among = drop(true);
    const std::vector<Landed> alone = drop(false);
    for (std::size_t i = 0; i < among.size(); ++i) {
        EXPECT_NEAR(among[i].position.y, 0.17f, 0.02f) << i; // landed and lying
        EXPECT_EQ(among[i].position, alone[i].position) << i;
        EXPECT_EQ(among[i].rotation, alone[i].rotation) << i;
    }
}

} // namespace
} // namespace physics_test
