// Every shipped level's zombies can walk from their spawn areas to the player's base: checked on the
// navigation surface the level bakes, as the zombies' agents plan their paths.
#include <string>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationSurface.h"
#include "game/enemies/ZombieBase.h"
#include "tests/support/GameFixture.h"

namespace {

class ShippedLevelRoads : public GameFixture {};

TEST_F(ShippedLevelRoads, EverySpawnAreaHasAWholePathIntoTheBasesVolume) {
    constexpr int kLevels = 10;
    constexpr float kBaseHalfWidth = 2.2f; // the player base's trigger volume around the origin
    // Zombies appear within half a unit of the spawn point; the spawn area's centre and its four
    // farthest points are tried.
    const glm::vec3 offsets[] = {{0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
    eng = std::make_unique<engine::Engine>();
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("Level " + std::to_string(n));
        engine::SceneObject* level = eng->Instantiate("Levels/Level " + std::to_string(n));
        ASSERT_NE(level, nullptr);
        auto* surface = level->GetComponent<engine::NavigationSurface>();
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(surface->Bake());
        const dtNavMeshQuery& query = *surface->Query();
        dtQueryFilter filter;

        // What the zombies walk to: the mesh point nearest the base, as their agents take it.
        const float reach[3] = {2, 2, 2};
        const float origin[3] = {0, 0, 0};
        dtPolyRef goalRef = 0;
        float goal[3];
        ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(origin, reach, &filter, &goalRef, goal)) &&
                    goalRef);
        EXPECT_LT(std::abs(goal[0]), kBaseHalfWidth);
        EXPECT_LT(std::abs(goal[2]), kBaseHalfWidth);

        const auto bases = level->GetComponentsInChildren<ZombieBase>();
        EXPECT_FALSE(bases.empty());
        for (const ZombieBase* base : bases) {
            ASSERT_TRUE(base->spawnPoint) << base->sceneObject().name;
            for (const glm::vec3& offset : offsets) {
                const glm::vec3 at = base->spawnPoint->Position() + offset;
                SCOPED_TRACE(base->sceneObject().name + " at " + std::to_string(at.x) + ", " +
                             std::to_string(at.z));
                // The spawned zombie joins the mesh right where it stands, not somewhere else nearby.
                const float near[3] = {0.3f, 1.0f, 0.3f};
                dtPolyRef startRef = 0;
                float start[3];
                ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(&at.x, near, &filter, &startRef, start)) &&
                            startRef);
                dtPolyRef path[1024];
                int count = 0;
                const dtStatus status =
                    query.findPath(startRef, goalRef, start, goal, &filter, path, &count, 1024);
                ASSERT_TRUE(dtStatusSucceed(status));
                EXPECT_FALSE(dtStatusDetail(status, DT_PARTIAL_RESULT));
                ASSERT_GT(count, 0);
                EXPECT_EQ(path[count - 1], goalRef);
            }
        }
        eng->Destroy(*level);
        eng->RunFrame(1.0 / 60.0);
    }
}

} // namespace
