// The stress scenario: the largest shipped level with N walking and attacking zombies, made by the
// game's own zombie template and spawned by its own bases, 20 soldiers shooting pooled bullets, the
// built-in player driving the car and coin flights in the air. For each N it measures one frame of
// game and engine work (no drawing) and, in the same process and on the same navigation mesh, the bare
// Detour crowd update of the same agents: once with Detour's high-quality avoidance and every update
// flag, once with the game's own crowd settings. The three take turns in blocks of 50 steps, so that the
// machine's load meets them alike. Only the ratios mean anything on a shared machine.
//
//   vantro_stress [--frames F] [--zombies N,N,...] [--seed S] [--allocation-sites K] [--crowd-after-frames]
//
// One line per N: "stress: zombies=N frame_ms=... crowd_hq_ms=... ratio_hq=... crowd_game_ms=...
// ratio_game=... allocs_per_frame=...", then a detail line with the 99th percentiles and the memory.
// With --allocation-sites K, also the K call stacks that allocate most often inside the measured frames
// (the frame times are then not worth reading: every allocation walks its stack).
// With --crowd-after-frames, also "stress-crowd: ..." lines: the bare crowd with the game's settings
// stepped once after each of F more game frames (each step timed alone), as the game's own crowd meets
// the caches inside a frame, against the same bare crowd stepped in its blocks.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/AutoPlayer.h"
#include "app/GameComponents.h"
#include "bench/stress/CountingAllocator.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/CanvasProjection.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/core/SaveData.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kLargestLevel = 10;      // the shipped level with the most cells
constexpr int kSoldiers = 20;          // the level's own tower plots, and more on wall cells beside the road
constexpr int kKillEvery = 30;         // frames between two kills of the scenario: coins keep flying
constexpr int kStrongZombie = 1000000; // health the scenario gives its zombies, so the crowd keeps its size
constexpr int kSettleFrames = 120;     // after the crowd is complete, before the measured frames
constexpr int kMaxWarmupFrames = 4000;
constexpr int kBlockFrames = 50;       // measured frames of one turn of the game and of each bare crowd
// The game's crowd is made for agents up to this radius (NavigationSurface).
constexpr float kCrowdAgentRadius = 0.5f;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Times {
    double mean = 0, p99 = 0;
};

Times Summarise(std::vector<double> samples) {
    Times t;
    if (samples.empty()) return t;
    double sum = 0;
    for (double s : samples) sum += s;
    t.mean = sum / static_cast<double>(samples.size());
    std::sort(samples.begin(), samples.end());
    t.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return t;
}

// One agent of the game's crowd at the start of the measured frames.
struct AgentSnapshot {
    float pos[3];
    float vel[3];
    dtCrowdAgentParams params;
    unsigned char targetState;
    dtPolyRef targetRef;
    float targetPos[3];
};

std::vector<AgentSnapshot> Snapshot(dtCrowd& crowd) {
    std::vector<AgentSnapshot> out;
    for (int i = 0; i < crowd.getAgentCount(); ++i) {
        const dtCrowdAgent* ag = crowd.getAgent(i);
        if (!ag || !ag->active) continue;
        AgentSnapshot s{};
        dtVcopy(s.pos, ag->npos);
        dtVcopy(s.vel, ag->vel);
        s.params = ag->params;
        s.params.userData = nullptr;
        s.targetState = ag->targetState;
        s.targetRef = ag->targetRef;
        dtVcopy(s.targetPos, ag->targetPos);
        out.push_back(s);
    }
    return out;
}

// A bare crowd: the same agents on the same mesh as the game's crowd at the snapshot, stepped on its own.
// `highQuality`: Detour's high-quality avoidance and every update flag for every agent; otherwise the
// game's own avoidance configurations and agent flags.
class BareCrowd {
public:
    BareCrowd(const dtNavMesh& mesh, const dtCrowd& gameCrowd, const std::vector<AgentSnapshot>& agents,
              bool highQuality)
        : crowd_(dtAllocCrowd()) {
        crowd_->init(gameCrowd.getAgentCount(), kCrowdAgentRadius, const_cast<dtNavMesh*>(&mesh));
        for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
            dtObstacleAvoidanceParams p = *gameCrowd.getObstacleAvoidanceParams(i);
            if (highQuality) {
                p = *crowd_->getObstacleAvoidanceParams(0);
                p.velBias = 0.5f;
                p.adaptiveDivs = 7;
                p.adaptiveRings = 2;
                p.adaptiveDepth = 5;
            }
            crowd_->setObstacleAvoidanceParams(i, &p);
        }
        for (const AgentSnapshot& s : agents) {
            dtCrowdAgentParams params = s.params;
            if (highQuality) {
                params.obstacleAvoidanceType = 0;
                params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                     DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            }
            const int index = crowd_->addAgent(s.pos, &params);
            if (index < 0) continue;
            dtVcopy(crowd_->getEditableAgent(index)->vel, s.vel);
            if (s.targetState == DT_CROWDAGENT_TARGET_VELOCITY)
                crowd_->requestMoveVelocity(index, s.targetPos);
            else if (s.targetRef)
                crowd_->requestMoveTarget(index, s.targetRef, s.targetPos);
        }
    }
    ~BareCrowd() { dtFreeCrowd(crowd_); }
    BareCrowd(const BareCrowd&) = delete;
    BareCrowd& operator=(const BareCrowd&) = delete;

    // One update of a frame's length; its time in milliseconds.
    double Step() {
        const auto t0 = Clock::now();
        crowd_->update(static_cast<float>(kDt), nullptr);
        return Ms(Clock::now() - t0);
    }

private:
    dtCrowd* crowd_;
};

// Wall cells of the level's map that touch a road cell, in the map's order: places for more tower plots.
std::vector<engine::SceneObject*> WallsBesideRoads(engine::SceneObject& map) {
    struct Cell {
        int x, z;
        engine::SceneObject* object;
        bool road;
    };
    std::vector<Cell> cells;
    for (const auto& child : map.Children()) {
        char kind[16] = {};
        int x = 0, z = 0;
        if (std::sscanf(child->name.c_str(), "%15s %d %d", kind, &x, &z) != 3) continue;
        cells.push_back({x, z, child.get(), std::string(kind) == "Road"});
    }
    auto isRoad = [&](int x, int z) {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const Cell& c) { return c.road && c.x == x && c.z == z; });
    };
    std::vector<engine::SceneObject*> out;
    for (const Cell& c : cells)
        if (c.object->name.rfind("Wall", 0) == 0 &&
            (isRoad(c.x + 1, c.z) || isRoad(c.x - 1, c.z) || isRoad(c.x, c.z + 1) || isRoad(c.x, c.z - 1)))
            out.push_back(c.object);
    return out;
}

struct Result {
    int zombies = 0;
    int soldiers = 0;
    Times frame, hq, game;
    Times gameAfterFrames; // the bare game crowd stepped after game frames; measured when asked for
    double allocsPerFrame = 0;
    double bytesPerFrame = 0;
    double libraryAllocsPerFrame = 0; // Bullet's, Detour's and Recast's own
    double physicsAllocsPerFrame = 0; // Bullet's alone
    bool ok = false;
    std::string why;
};

class Scenario {
public:
    Scenario(int zombies, int frames, unsigned long long seed, const fs::path& data, int sites,
             bool crowdAfterFrames)
        : zombies_(zombies), frames_(frames), sites_(sites), crowdAfterFrames_(crowdAfterFrames),
          data_(data) {
        engine::Random::Shared().Seed(seed);
        engine::DataDirectory::Set(data);
        // The framework's process-wide state starts as at process start.
        StandardAssets::SA::SetIsGame(false);
        StandardAssets::SA::Settings.reset();
        StandardAssets::SA::SaveData.reset();
        GameManager::canPlayHaptic = false;
        // A returning player at the largest level, tutorials done.
        StandardAssets::SaveData saved;
        saved.privacyPolicyAccepted = true;
        saved.level = kLargestLevel - 1;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        const auto bytes = saved.ToBytes();
        std::ofstream(data / "save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Result Run() {
        Result r;
        r.zombies = zombies_;
        engine::Engine engine;
        engine::InstallCanvasProjection();
        engine.Scenes().SetBuildScenes({"scenes/boot.json", "scenes/game.json"});
        if (!engine.Scenes().LoadSceneNow(0)) {
            r.why = "the boot scene did not load";
            return r;
        }
        AutoPlayer player;
        int full = 0;
        for (int f = 0; f < kMaxWarmupFrames && full < kSettleFrames; ++f) {
            Frame(engine, player);
            if (ready_ && Alive() >= zombies_) ++full;
        }
        if (!ready_) {
            r.why = "the level did not start";
            return r;
        }
        if (Alive() < zombies_) {
            r.why = "only " + std::to_string(Alive()) + " zombies came out";
            return r;
        }
        engine::NavigationSurface* surface = level_->navMesh.Get();
        if (!surface || !surface->Crowd()) {
            r.why = "the level has no baked crowd";
            return r;
        }
        const auto agents = Snapshot(*surface->Crowd());

        // The game's frames and the two bare crowds take turns in blocks, so that a change in the
        // machine's load meets all three alike. Each block starts with one step that is not timed: the
        // step that finds its data pushed out of the caches by the other two.
        BareCrowd hq(*surface->NavMesh(), *surface->Crowd(), agents, true);
        BareCrowd bare(*surface->NavMesh(), *surface->Crowd(), agents, false);
        std::vector<double> frameSamples, hqSamples, gameSamples;
        for (auto* s : {&frameSamples, &hqSamples, &gameSamples}) s->reserve(static_cast<std::size_t>(frames_));
        std::uint64_t allocations = 0, bytes = 0, libraryAllocations = 0, physicsAllocations = 0;
        int gameFrames = 0;
        auto gameFrame = [&]() {
            Steer();
            player.BeforeFrame(engine.clock().realTime + kDt);
            const std::uint64_t a0 = bench::AllocationCount(), b0 = bench::AllocatedBytes();
            const std::uint64_t l0 = bench::LibraryAllocationCount(), p0 = bench::PhysicsAllocationCount();
            if (sites_) bench::RecordSites(true);
            const auto t0 = Clock::now();
            engine.RunFrame(kDt);
            const double ms = Ms(Clock::now() - t0);
            if (sites_) bench::RecordSites(false);
            allocations += bench::AllocationCount() - a0;
            bytes += bench::AllocatedBytes() - b0;
            libraryAllocations += bench::LibraryAllocationCount() - l0;
            physicsAllocations += bench::PhysicsAllocationCount() - p0;
            ++gameFrames;
            return ms;
        };
        for (int done = 0; done < frames_; done += kBlockFrames) {
            const int n = std::min(kBlockFrames, frames_ - done);
            gameFrame();
            for (int f = 0; f < n; ++f) frameSamples.push_back(gameFrame());
            hq.Step();
            for (int f = 0; f < n; ++f) hqSamples.push_back(hq.Step());
            bare.Step();
            for (int f = 0; f < n; ++f) gameSamples.push_back(bare.Step());
        }
        if (sites_) bench::PrintSites(stdout, sites_, gameFrames);
        r.allocsPerFrame = static_cast<double>(allocations) / gameFrames;
        r.bytesPerFrame = static_cast<double>(bytes) / gameFrames;
        r.libraryAllocsPerFrame = static_cast<double>(libraryAllocations) / gameFrames;
        r.physicsAllocsPerFrame = static_cast<double>(physicsAllocations) / gameFrames;
        r.frame = Summarise(std::move(frameSamples));
        r.hq = Summarise(std::move(hqSamples));
        r.game = Summarise(std::move(gameSamples));
        r.soldiers = soldiers_;
        if (crowdAfterFrames_) {
            // A bare crowd with the game's settings of its own, from the same snapshot, stepped once
            // after each game frame.
            BareCrowd after(*surface->NavMesh(), *surface->Crowd(), agents, false);
            std::vector<double> samples;
            samples.reserve(static_cast<std::size_t>(frames_));
            for (int f = 0; f < frames_; ++f) {
                Frame(engine, player);
                samples.push_back(after.Step());
            }
            r.gameAfterFrames = Summarise(std::move(samples));
        }
        r.ok = true;
        return r;
    }

private:
    int Alive() const { return level_ ? static_cast<int>(level_->aliveZombies.size()) : 0; }

    void Frame(engine::Engine& engine, AutoPlayer& player) {
        Steer();
        player.BeforeFrame(engine.clock().realTime + kDt);
        engine.RunFrame(kDt);
        Prepare();
    }

    // Before the level's first frame: its waves become one wave of N zombies spread over its bases,
    // spawned one per frame per base, and a reserve that replaces the scenario's kills; more tower plots
    // stand beside the road. After it: the towers are bought.
    void Prepare() {
        Level* level = Level::scr.Get();
        if (!level) return;
        if (!level->Started() && level != level_) {
            level_ = level;
            bases_ = level->sceneObject().GetComponentsInChildren<ZombieBase>();
            const int reserve = (frames_ + kMaxWarmupFrames) / kKillEvery + 16;
            for (std::size_t i = 0; i < bases_.size(); ++i) {
                ZombieBase& b = *bases_[i];
                const int share = Share(i);
                Level::Enemy first;
                first.type = ZombieController::ZombieType::Zombie1;
                first.count = share;
                first.spawnTime = 0;
                Level::Enemy spare = first;
                spare.count = reserve / static_cast<int>(bases_.size()) + 1;
                b.waves.assign(2, Level::Wave{});
                b.waves[0].enemies = {first};
                b.waves[1].enemies = {spare};
            }
            engine::Transform* mapTransform = level->transform().Find("Map");
            engine::SceneObject* map = mapTransform ? &mapTransform->Owner() : nullptr;
            if (map) {
                int existing = static_cast<int>(map->GetComponentsInChildren<Tower>().size());
                const auto walls = WallsBesideRoads(*map);
                const std::size_t extra = static_cast<std::size_t>(std::max(0, kSoldiers - existing));
                for (std::size_t k = 0; k < extra && !walls.empty(); ++k) {
                    engine::SceneObject& wall = *walls[k * walls.size() / extra];
                    engine::SceneObject* plot = engine::Instantiate("Towers/Tower Plot", &map->transform());
                    if (!plot) break;
                    plot->transform().SetLocalPosition(wall.transform().LocalPosition());
                    if (Tower* t = plot->GetComponent<Tower>())
                        t->soldierType = static_cast<Tower::SoldierType>(k % 5);
                }
            }
            return;
        }
        if (level == level_ && level->Started() && !ready_) {
            for (Tower* t : level->sceneObject().GetComponentsInChildren<Tower>())
                if (!t->bought && t->soldier) {
                    t->BuyTower();
                    ++soldiers_;
                }
            ready_ = true;
        }
    }

    int Share(std::size_t base) const {
        const int n = static_cast<int>(bases_.size());
        return zombies_ / n + (static_cast<int>(base) < zombies_ % n ? 1 : 0);
    }

    // Between frames: the crowd stays at N strong zombies, one is killed now and then (its coins fly),
    // and the player's base holds.
    void Steer() {
        if (!ready_ || !level_) return;
        ++frame_;
        for (std::size_t i = 0; i < bases_.size(); ++i) {
            ZombieBase& b = *bases_[i];
            const int missing = Share(i) - static_cast<int>(b.aliveZombies.size());
            Level::Wave& w = b.waves[0];
            w.enemies[0].count = std::max(0, missing);
            if (missing > 0) w.completed = false;
            for (auto& z : b.aliveZombies)
                if (Zombie* look = z ? z->ActiveZombie() : nullptr;
                    look && look->Health() < kStrongZombie / 2)
                    look->SetHealth(kStrongZombie);
        }
        level_->waveIndex = 0;
        if (frame_ % kKillEvery == 0 && !level_->aliveZombies.empty()) {
            if (ZombieController* z = level_->aliveZombies.front().Get()) z->GetDamage(2 * kStrongZombie);
            level_->killedEnemyCountInWave = 0; // the wave never ends
        }
        if (frame_ % 60 == 1)
            if (PlayerBase* base = PlayerBase::scr.Get()) base->UpdateStats(engine::Curve::Constant(1e9f));
    }

    int zombies_, frames_, sites_;
    bool crowdAfterFrames_;
    fs::path data_;
    Level* level_ = nullptr;
    std::vector<ZombieBase*> bases_;
    bool ready_ = false;
    int soldiers_ = 0;
    long long frame_ = 0;
};

bool ParseList(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        int v = 0;
        const auto [p, ec] = std::from_chars(text.data() + at, text.data() + comma, v);
        if (ec != std::errc() || p != text.data() + comma || v < 1) return false;
        out.push_back(v);
        at = comma + 1;
    }
    return !out.empty();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    std::vector<int> counts = {25, 100, 400, 1000};
    unsigned long long seed = 1;
    int sites = 0;
    bool crowdAfterFrames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--frames" && hasValue) {
            frames = std::atoi(argv[++i]);
            if (frames < 1) {
                std::fprintf(stderr, "vantro_stress: --frames needs a whole number above 0\n");
                return 2;
            }
        } else if (a == "--zombies" && hasValue) {
            if (!ParseList(argv[++i], counts)) {
                std::fprintf(stderr, "vantro_stress: --zombies needs whole numbers above 0, like 25,400\n");
                return 2;
            }
        } else if (a == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--allocation-sites" && hasValue) {
            sites = std::atoi(argv[++i]);
            if (sites < 1) {
                std::fprintf(stderr, "vantro_stress: --allocation-sites needs a whole number above 0\n");
                return 2;
            }
        } else if (a == "--crowd-after-frames") {
            crowdAfterFrames = true;
        } else {
            std::fprintf(stderr, "usage: vantro_stress [--frames F] [--zombies N,N,...] [--seed S] "
                                 "[--allocation-sites K] [--crowd-after-frames]\n");
            return 2;
        }
    }
    bench::CountLibraryAllocations();
    RegisterGameComponents();
    engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {}); // the game's own log is not measured
    const fs::path base = fs::temp_directory_path() / ("vantro-stress-" + std::to_string(::getpid()));
    int failures = 0;
    for (int n : counts) {
        const fs::path data = base / std::to_string(n);
        fs::create_directories(data);
        Result r = Scenario(n, frames, seed, data, sites, crowdAfterFrames).Run();
        if (!r.ok) {
            std::printf("stress: zombies=%d failed: %s\n", n, r.why.c_str());
            ++failures;
            continue;
        }
        std::printf("stress: zombies=%d frame_ms=%.3f crowd_hq_ms=%.3f ratio_hq=%.2f crowd_game_ms=%.3f "
                    "ratio_game=%.2f allocs_per_frame=%.2f\n",
                    n, r.frame.mean, r.hq.mean, r.frame.mean / r.hq.mean, r.game.mean,
                    r.frame.mean / r.game.mean, r.allocsPerFrame);
        std::printf("stress-detail: zombies=%d soldiers=%d frames=%d frame_p99_ms=%.3f crowd_hq_p99_ms=%.3f "
                    "crowd_game_p99_ms=%.3f alloc_bytes_per_frame=%.0f physics_nav_allocs_per_frame=%.2f "
                    "physics_allocs_per_frame=%.2f peak_rss_mb=%.1f\n",
                    n, r.soldiers, frames, r.frame.p99, r.hq.p99, r.game.p99, r.bytesPerFrame,
                    r.libraryAllocsPerFrame, r.physicsAllocsPerFrame, PeakMegabytes());
        if (crowdAfterFrames)
            std::printf("stress-crowd: zombies=%d crowd_game_ms=%.3f crowd_game_after_frames_ms=%.3f "
                        "after_frames_ratio=%.2f crowd_hq_ms=%.3f after_frames_hq_ratio=%.2f\n",
                        n, r.game.mean, r.gameAfterFrames.mean, r.gameAfterFrames.mean / r.game.mean,
                        r.hq.mean, r.gameAfterFrames.mean / r.hq.mean);
        std::fflush(stdout);
    }
    fs::remove_all(base);
    return failures ? 1 : 0;
}
