// Physics: one step of a crowded level (tower ranges and walking zombies) and a burst of ray casts
// against a level's walls.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::SceneObject;

// Counts trigger callbacks so the work cannot be skipped.
struct Counter : engine::Component {
    // Must be set right after the component is added: both callbacks write through it without a
    // null check.
    long long* calls = nullptr;
    void OnTriggerEnter(engine::Collider&) override { ++*calls; }
    void OnTriggerExit(engine::Collider&) override { ++*calls; }
};

constexpr int kGrid = 30; // cells per side, one unit each
// Given to the wall boxes and used to build the ray mask. The two must agree or the rays find no
// wall.
constexpr int kWallLayer = 8;

// 500 sphere trigger volumes standing on a 30 x 30 level and 200 box colliders walking through it
// on circles, so pairs keep starting and ending.
void BM_PhysicsStep_500Triggers_200Movers(benchmark::State& state) {
    engine::Engine engine;
    // The fixed seed repeats the same layout, which keeps runs comparable. The library may call
    // this function several times with growing iteration counts, and each call builds the scene
    // anew.
    engine::Random random(7);
    long long calls = 0;
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = engine.CreateObject("Range");
        o.transform().SetPosition({random.Range(0.0f, float(kGrid)), 0.5f, random.Range(0.0f, float(kGrid))});
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.isTrigger = true;
        sphere.SetRadius(random.Range(0.5f, 2.0f));
        o.AddComponent<Counter>().calls = &calls;
    }
    // Centres lie between 5 and 25 and radii are at most 5, which keeps the circles within the 0
    // to 30 level.
    struct Walker {
        engine::Transform* transform;
        glm::vec3 centre;
        float radius, phase, speed;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = engine.CreateObject("Zombie");
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = {0.6f, 1.8f, 0.6f};
        // Half the height: the box spans y from 0 to 1.8 and stands on the object's origin.
        box.center = {0, 0.9f, 0};
        box.Refresh();
        walkers.push_back({&o.transform(),
                           {random.Range(5.0f, 25.0f), 0.0f, random.Range(5.0f, 25.0f)},
                           random.Range(1.0f, 5.0f),
                           random.Range(0.0f, 6.28f),
                           random.Range(0.5f, 2.0f)});
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::Get();
    float t = 0;
    // Runs inside the timed loop too, so 200 position writes are part of each measured step. It
    // advances t by the same 0.02 s that Step receives.
    auto move = [&] {
        t += 0.02f;
        for (const Walker& w : walkers) {
            // Distance walked over radius gives the angle, which makes speed a linear one. With
            // speed 2 and radius 4, one second adds 0.5 radians, or 2 units of arc. The radius
            // starts at 1, never 0.
            const float a = w.phase + t * w.speed / w.radius;
            w.transform->SetPosition(w.centre + glm::vec3(std::cos(a), 0, std::sin(a)) * w.radius);
        }
    };
    for (int i = 0; i < 50; ++i) { // settle: containers reach their working size
        move();
        world.Step(0.02f);
    }
    for (auto _ : state) {
        move();
        world.Step(0.02f);
    }
    state.counters["overlaps"] = static_cast<double>(world.OverlapCount());
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep_500Triggers_200Movers)->Unit(benchmark::kMicrosecond);

// 1,000 ray casts across a 30 x 30 level: a ground, walls around it and wall cells inside, and
// trigger volumes the rays must pass.
void BM_Raycast_1000_LevelWalls(benchmark::State& state) {
    engine::Engine engine;
    engine::Random random(11);
    {
        SceneObject& ground = engine.CreateObject("Ground");
        // Half the height of 1 below zero puts the top face at y = 0, where the walls begin.
        ground.transform().SetPosition({kGrid / 2.0f, -0.5f, kGrid / 2.0f});
        auto& box = ground.AddComponent<engine::BoxCollider>();
        box.size = {float(kGrid), 1.0f, float(kGrid)};
        box.Refresh();
    }
    int walls = 0;
    for (int x = 0; x < kGrid; ++x)
        for (int z = 0; z < kGrid; ++z) {
            const bool border = x == 0 || z == 0 || x == kGrid - 1 || z == kGrid - 1;
            // Border cells are always walls. Inside, 7 and 13 both leave 1 when divided by 6,
            // which puts walls on the diagonals where x + z is a multiple of 6. Cell (2, 4) gives
            // 66 and gets a wall; (2, 5) gives 79, remainder 1, and stays open. That makes 116
            // border and 131 inner walls.
            if (!border && (x * 7 + z * 13) % 6 != 0) continue;
            SceneObject& o = engine.CreateObject("Wall");
            o.layer = kWallLayer;
            o.transform().SetPosition({x + 0.5f, 1.0f, z + 0.5f});
            auto& box = o.AddComponent<engine::BoxCollider>();
            box.size = {1.0f, 2.0f, 1.0f};
            box.Refresh();
            ++walls;
        }
    for (int i = 0; i < 100; ++i) {
        SceneObject& o = engine.CreateObject("Range");
        o.transform().SetPosition({random.Range(1.0f, kGrid - 1.0f), 0.5f, random.Range(1.0f, kGrid - 1.0f)});
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.isTrigger = true;
        sphere.SetRadius(1.5f);
    }
    engine.RunFrame(0.02);

    struct Ray {
        glm::vec3 origin, direction;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        const float a = random.Range(0.0f, 6.2831853f);
        // Rays start at mid-height of the walls, which span y from 0 to 2. At the steepest slope
        // of 0.05 a ray leaves that band after 20 units, so some can miss.
        rays.push_back({{random.Range(1.0f, kGrid - 1.0f), 1.0f, random.Range(1.0f, kGrid - 1.0f)},
                        {std::cos(a), random.Range(-0.05f, 0.05f), std::sin(a)}});
    }
    const std::uint32_t mask = engine::Physics::LayerBit(kWallLayer);
    long long hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            engine::RaycastHit hit;
            // The inner faces of the border are 28 units apart, 39.6 along the diagonal, which a
            // reach of 40 just covers.
            if (engine::Physics::Raycast(r.origin, r.direction, hit, 40.0f, mask)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Counts single rays, not batches of 1,000, so the reported rate is casts per second.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(rays.size()));
    state.counters["walls"] = walls;
    state.counters["hit rate"] = static_cast<double>(hits) /
                                 (static_cast<double>(state.iterations()) * static_cast<double>(rays.size()));
}
BENCHMARK(BM_Raycast_1000_LevelWalls)->Unit(benchmark::kMicrosecond);

} // namespace
