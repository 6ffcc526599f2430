// Navigation: baking a 30 x 30 road level at run time, and one crowd update with 500 agents walking on it.
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/navigation/NavigationWorld.h"

namespace {

constexpr int kGrid = 30; // cells per side, one unit each

bool IsRoad(int x, int z) {
    return x % 4 == 1 || z % 4 == 1;
}

// Roads every fourth row and column with 3 x 3 blocks of wall cells between them: a level of the game's
// shape, with a ground slab under each road cell and a wall box on each other cell.
std::vector<engine::NavigationBox> RoadLevel(std::vector<glm::vec3>& roadCells) {
    std::vector<engine::NavigationBox> boxes;
    auto box = [&](glm::vec3 centre, glm::vec3 size, bool walkable) {
        boxes.push_back({glm::scale(glm::translate(glm::mat4(1.0f), centre), size), walkable});
    };
    for (int x = 0; x < kGrid; ++x)
        for (int z = 0; z < kGrid; ++z) {
            const glm::vec3 c(x + 0.5f, 0.0f, z + 0.5f);
            if (IsRoad(x, z)) {
                box(c - glm::vec3(0, 0.1f, 0), {1, 0.2f, 1}, true);
                roadCells.push_back(c);
            } else {
                box(c + glm::vec3(0, 0.5f, 0), {1, 1, 1}, false);
            }
        }
    return boxes;
}

// A bake from boxes that differ from the last bake's, so Recast builds every tile: the level and the
// same level with one wall a hair to the side, in turn.
void BM_NavigationBake_30x30Level(benchmark::State& state) {
    engine::Engine engine;
    std::vector<glm::vec3> roads;
    const auto boxes = RoadLevel(roads);
    auto other = boxes;
    other.back().boxToWorld[3][0] += 0.001f;
    auto& surface = engine.CreateObject("Level").AddComponent<engine::NavigationSurface>();
    bool turn = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface.Bake(turn ? other : boxes));
        turn = !turn;
    }
}
BENCHMARK(BM_NavigationBake_30x30Level)->Unit(benchmark::kMillisecond);

// The same level baked again (a level started once more): the tiles of the last bake are copied.
// Compare with the bake above in the same run.
void BM_NavigationBake_30x30LevelAgain(benchmark::State& state) {
    engine::Engine engine;
    std::vector<glm::vec3> roads;
    const auto boxes = RoadLevel(roads);
    auto& surface = engine.CreateObject("Level").AddComponent<engine::NavigationSurface>();
    surface.Bake(boxes);
    for (auto _ : state) benchmark::DoNotOptimize(surface.Bake(boxes));
}
BENCHMARK(BM_NavigationBake_30x30LevelAgain)->Unit(benchmark::kMillisecond);

// One frame of the crowd (1/60 s): steering, avoidance, movement and the transforms written back.
// Agents that arrive pick a new road cell, so the crowd keeps walking.
void BM_NavigationCrowdUpdate_500Agents(benchmark::State& state) {
    engine::Engine engine;
    engine::Random random(11);
    std::vector<glm::vec3> roads;
    const auto boxes = RoadLevel(roads);
    auto& surface = engine.CreateObject("Level").AddComponent<engine::NavigationSurface>();
    if (!surface.Bake(boxes)) {
        state.SkipWithError("the level did not bake");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    auto cell = [&] {
        return roads[static_cast<std::size_t>(random.Range(0, static_cast<int>(roads.size())))];
    };
    std::vector<engine::NavigationAgent*> agents;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& o = engine.CreateObject("Zombie");
        o.transform().SetPosition(cell() +
                                  glm::vec3(random.Range(-0.2f, 0.2f), 0, random.Range(-0.2f, 0.2f)));
        auto& agent = o.AddComponent<engine::NavigationAgent>();
        agent.speed = random.Range(1.0f, 2.5f);
        agent.avoidancePriority = random.Range(30, 70);
        agent.SetDestination(cell());
        agents.push_back(&agent);
    }
    if (surface.AgentCount() != count) {
        state.SkipWithError("not every agent joined the crowd");
        return;
    }
    auto& world = engine.GetService<engine::NavigationWorld>();
    auto retarget = [&] {
        for (engine::NavigationAgent* a : agents) {
            const glm::vec3 d = a->transform().Position() - a->Destination();
            if (d.x * d.x + d.z * d.z < 0.3f * 0.3f) a->SetDestination(cell());
        }
    };
    for (int i = 0; i < 120; ++i) { // paths planned, the crowd under way
        world.Update(1.0f / 60.0f);
        retarget();
    }
    for (auto _ : state) {
        world.Update(1.0f / 60.0f);
        retarget();
    }
    state.counters["agents"] = static_cast<double>(surface.AgentCount());
}
BENCHMARK(BM_NavigationCrowdUpdate_500Agents)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
