/*
 * Checks what a bake produces and when it refuses: bad settings, missing ground, the height of the
 * mesh, repeated builds and the holes that obstacles leave. Most tests bake a surface and ask
 * SamplePosition for the nearest mesh point, which shows both where the mesh is and where it was
 * cut away. The repeat test calls BuildNavMesh directly and compares the raw bytes of its tiles.
 * Refusals are recognised by the captured log and by the earlier mesh staying in place.
 */
#include <cmath>
#include <functional>
#include <string>

#include <DetourNavMesh.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "NavigationFixture.h"
#include "engine/core/Log.h"
#include "engine/core/VectorMath.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace navigation_test {
namespace {

using engine::NavigationSurface;

TEST_F(NavigationTest, BakeRefusesBadSettingsAndKeepsThePreviousMesh) {
    Ground({0, 0, 0}, {6, 0, 6});
    ASSERT_TRUE(surface.Bake());
    struct Case {
        const char* name;
        std::function<void(NavigationSurface&)> change;
        const char* message;
    };
    // Each entry breaks one setting and names a piece of the expected message. NaN has its own
    // entry because a check such as `<= 0` is false for it and would let it through. The last one
    // asks for cells of 0.002 over 6 units, 3000 to a side in a single tile.
    const Case cases[] = {
        {"zero cell size", [](NavigationSurface& s) { s.cellSize = 0; }, "cellSize must be greater than 0"},
        {"NaN cell height", [](NavigationSurface& s) { s.cellHeight = std::nanf(""); }, "cellHeight"},
        {"negative radius", [](NavigationSurface& s) { s.agentRadius = -1; }, "agentRadius"},
        {"vertical slope", [](NavigationSurface& s) { s.maxSlope = 90; }, "maxSlope"},
        {"tiny tiles", [](NavigationSurface& s) { s.tileSize = 4; }, "tileSize"},
        {"one tile too fine", [](NavigationSurface& s) { s.cellSize = 0.002f; }, "set tileSize"},
    };
    for (const Case& c : cases) {
        // Puts all settings back to good values, so that each case fails through its own change
        // and not through one left over from the case before.
        surface.cellSize = 0.1f;
        surface.cellHeight = 0.05f;
        surface.agentRadius = 0.2f;
        surface.maxSlope = 45;
        surface.tileSize = 0;
        c.change(surface);
        engine::LogCapture log;
        EXPECT_FALSE(surface.Bake()) << c.name;
        EXPECT_TRUE(log.Contains("[error] NavigationSurface 'Level': cannot bake: "))
            << c.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains("the previous mesh stays")) << c.name;
        // The mesh from the first bake has to outlive every refused one.
        EXPECT_TRUE(surface.IsBaked()) << c.name;
    }
}

TEST_F(NavigationTest, BakeWithoutGroundSaysSo) {
    // An obstacle alone gives nothing to walk on, and the box on layer 3 is outside the surface's
    // mask, so there are colliders but no ground.
    Wall({0, 0.5f, 0}, {1, 1, 1});
    Box("Elsewhere", {0, -0.1f, 0}, {6, 0.2f, 6}, 3); // ground on a layer the surface does not walk
    engine::LogCapture log;
    EXPECT_FALSE(surface.Bake());
    EXPECT_FALSE(surface.IsBaked());
    EXPECT_TRUE(log.Contains("nothing walkable")) << log.Text();
}

TEST_F(NavigationTest, MeshLiesOnTheGroundTop) {
    Ground({0, 0, 0}, {4, 0, 4}, 1.5f);
    ASSERT_TRUE(surface.Bake());
    glm::vec3 p;
    // Asks from half a unit below the ground's top, within the reach of 1. Only the height may
    // change; x and z should come back as given.
    ASSERT_TRUE(surface.SamplePosition({0.3f, 1.0f, -0.4f}, 1.0f, p));
    EXPECT_NEAR(p.y, 1.5f, 0.06f);
    EXPECT_NEAR(p.x, 0.3f, 1e-3f);
    EXPECT_NEAR(p.z, -0.4f, 1e-3f);
    // The ground ends at x = 2, which is 8 units away with a reach of 1.
    EXPECT_FALSE(surface.SamplePosition({10, 1.5f, 0}, 1.0f, p)); // beyond the ground
}

// Samples a grid of points inside an obstacle's footprint: the nearest mesh point of each must lie
// outside the footprint grown by the agent radius (within the mesh's precision), or, for geometry
// that must not cut, at the point itself.
// The bytes of every tile of a mesh as Detour holds them (its links included), in tile order.
std::vector<std::vector<unsigned char>> TileBytes(const dtNavMesh& mesh) {
    std::vector<std::vector<unsigned char>> out;
    // getMaxTiles counts slots, not tiles in use, so slots without a header are skipped. The bytes
    // are copied, which lets callers compare them after the mesh is gone.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh.getTile(i); t && t->header)
            out.emplace_back(t->data, t->data + t->dataSize);
    return out;
}

TEST(NavigationBake, BakingTheSameBoxesAgainGivesTheSameMesh) {
    auto box = [](glm::vec3 centre, glm::vec3 size, bool walkable) {
        // The box is scaled first and then moved, so its size does not stretch its position.
        return engine::NavigationBox{glm::scale(glm::translate(glm::mat4(1.0f), centre), size), walkable};
    };
    const std::vector<engine::NavigationBox> ground = {box({0, 0, 0}, {8, 0.2f, 8}, true)};
    std::vector<engine::NavigationBox> walled = ground;
    walled.push_back(box({0, 1, 0}, {2, 2, 0.4f}, false));
    std::vector<engine::NavigationBox> moved = walled;
    moved[1] = box({1, 1, 0}, {2, 2, 0.4f}, false);
    // The two settings differ in tile size alone, so any difference between their meshes comes
    // from the tiling.
    engine::NavigationBuildSettings single, tiled;
    tiled.tileSize = 32;
    auto bytes = [](const std::vector<engine::NavigationBox>& boxes,
                    const engine::NavigationBuildSettings& s) {
        const engine::NavigationBuildResult r = engine::BuildNavMesh(boxes, s);
        EXPECT_TRUE(r.mesh) << r.error;
        // A failed build gives an empty list, so the test goes on and reports it instead of
        // reading a null mesh.
        return r.mesh ? TileBytes(*r.mesh) : std::vector<std::vector<unsigned char>>{};
    };
    // Each change of boxes or settings is followed by a return to earlier input. A result kept
    // from an earlier bake and wrongly reused would show up as equal bytes where they must differ,
    // or the other way round.
    const auto first = bytes(walled, single); // made by Recast: the last bake was of other boxes
    EXPECT_EQ(bytes(walled, single), first) << "the same boxes again";
    const auto movedWall = bytes(moved, single);
    EXPECT_NE(movedWall, first) << "a wall moved by a metre";
    EXPECT_NE(bytes(ground, single), first) << "without the wall";
    EXPECT_EQ(bytes(walled, single), first) << "back to the first boxes";
    const auto inTiles = bytes(walled, tiled);
    EXPECT_GT(inTiles.size(), first.size()) << "other settings";
    EXPECT_EQ(bytes(walled, tiled), inTiles) << "the tiled mesh again";
    EXPECT_EQ(bytes(moved, single), movedWall) << "the moved wall again";
}

TEST(NavigationBake, ObstaclesAreCutOutWithTheAgentRadius) {
    struct Case {
        const char* name;
        std::function<void(TestLevel&)> add;
        // A zero x is also the switch between the two kinds of check further down.
        glm::vec2 half; // half footprint in the obstacle's frame; zero: nothing may be cut
        float turn;     // the obstacle's turn about y, degrees
    };
    const Case cases[] = {
        {"tall wall",
         [](TestLevel& t) {
             // Also the reference for the last case, which repeats this wall with its layer in
             // both masks.
             t.Wall({0, 1, 0}, {2, 2, 0.4f});
         },
         {1, 0.2f},
         0},
        {"obstacle lower than the climb",
         [](TestLevel& t) {
             // Its top is only 0.1 above the ground. An obstacle must be cut out even when an
             // agent could step onto it.
             t.Wall({0, 0.05f, 0}, {1, 0.1f, 1});
         },
         {0.5f, 0.5f},
         0},
        {"turned box",
         [](TestLevel& t) {
             t.Wall({0, 0.5f, 0}, {2, 1, 0.6f})
                 .transform()
                 .SetLocalRotation(engine::FromEulerDegrees({0, 45, 0}));
         },
         {1, 0.3f},
         45},
        {"sphere",
         [](TestLevel& t) {
             engine::SceneObject& o = t.engine.CreateObject("Rock", &t.level.transform());
             o.layer = kWallLayer;
             // The centre is at 0.4 with a radius of 0.5, so the sphere sinks 0.1 into the ground.
             // It is checked against the square around it, not against a circle.
             o.transform().SetLocalPosition({0, 0.4f, 0});
             o.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
         },
         {0.5f, 0.5f},
         0},
        {"box above head height",
         [](TestLevel& t) {
             // The underside is at 2.25, which leaves room to walk below, so the ground must stay
             // whole.
             t.Wall({0, 2.5f, 0}, {2, 0.5f, 2});
         },
         {0, 0},
         0},
        {"trigger",
         [](TestLevel& t) {
             t.Wall({0, 0.5f, 0}, {2, 1, 2}).isTrigger = true;
         },
         {0, 0},
         0},
        {"disabled collider",
         [](TestLevel& t) {
             t.Wall({0, 0.5f, 0}, {2, 1, 2}).SetEnabled(false);
         },
         {0, 0},
         0},
        {"inactive object",
         [](TestLevel& t) {
             t.Wall({0, 0.5f, 0}, {2, 1, 2}).sceneObject().SetActive(false);
         },
         {0, 0},
         0},
        {"wall layer also in the walkable mask",
         [](TestLevel& t) {
             // The fixture already has this layer in obstacleLayers. With the layer in both masks,
             // being an obstacle has to win.
             t.surface.walkableLayers |= 1 << kWallLayer;
             t.Wall({0, 1, 0}, {2, 2, 0.4f});
         },
         {1, 0.2f},
         0},
    };
    constexpr float kRadius = 0.2f;
    constexpr float kPrecision = 0.15f; // voxels and contour simplification
    // Zero bakes one tile for the whole level, while 16 splits it into many, so that cuts also run
    // across tile borders.
    for (const int tileSize : {0, 16}) {
        for (const Case& c : cases) {
            TestLevel t;
            t.surface.tileSize = tileSize;
            t.Ground({0, 0, 0}, {6, 0, 6});
            c.add(t);
            ASSERT_TRUE(t.surface.Bake()) << c.name;
            // Takes mesh points back into the obstacle's own frame, where its footprint is aligned
            // with the axes and two comparisons are enough.
            const glm::quat toObstacle = glm::inverse(engine::FromEulerDegrees({0, c.turn, 0}));
            const bool cut = c.half.x > 0;
            // Cases without a cut sample 0.9 to each side, which stays under their 2 x 2 boxes,
            // where a wrong hole would be.
            const glm::vec2 half = cut ? c.half : glm::vec2(0.9f);
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    // The indices 0 to 4 become -1, -0.5, 0, 0.5 and 1 times the half size, so the
                    // grid includes the centre, edges and corners.
                    const glm::vec3 local(half.x * (i / 2.0f - 1), 0, half.y * (j / 2.0f - 1));
                    const glm::vec3 point = engine::FromEulerDegrees({0, c.turn, 0}) * local;
                    glm::vec3 p;
                    ASSERT_TRUE(t.surface.SamplePosition(point, 2.0f, p)) << c.name;
                    const glm::vec3 q = toObstacle * glm::vec3(p.x, 0, p.z);
                    // Being beyond one axis is enough to be outside a rectangle. For the tall wall
                    // that means |x| over 1 + 0.2 - 0.15 = 1.05 or |z| over 0.2 + 0.2 - 0.15 =
                    // 0.25.
                    if (cut)
                        EXPECT_TRUE(std::abs(q.x) > half.x + kRadius - kPrecision ||
                                    std::abs(q.z) > half.y + kRadius - kPrecision)
                            << c.name << " tiles " << tileSize << ": (" << point.x << ", " << point.z
                            << ") -> (" << p.x << ", " << p.z << ")";
                    else
                        EXPECT_LT(TestLevel::Flat(p, point), 0.02f) << c.name << " tiles " << tileSize;
                }
        }
    }
}

} // namespace
} // namespace navigation_test
