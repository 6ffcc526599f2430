/*
 * Checks the particle simulation by counting and measuring particles after a known stretch of game
 * time. Tests commonly build an effect that emits nothing, set its fields, call Play and run fixed
 * frames, then compare count, age, position, size or colour. Play puts out the burst at once;
 * frames add particles at the rate and age the ones alive, while the cycle, Stop and the pool
 * limit hold emission back. The pool gets its size on Play, so the fields are set before it.
 */
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderWorld.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// An effect that waits for Play and emits nothing by itself until its fields say so.
ParticleEffect& MakeEffect(Engine& engine, const char* name, Transform* parent = nullptr) {
    SceneObject& o = engine.CreateObject(name, parent);
    // Inactive while the fields are set: on an active object the effect could start playing before
    // playOnAwake is turned off.
    o.SetActive(false);
    auto& e = o.AddComponent<ParticleEffect>();
    e.playOnAwake = false;
    e.rate = 0;
    o.SetActive(true);
    return e;
}

class Particles : public testing::Test {
protected:
    // An effect that does nothing until played, so each test says what it needs. Its fields are set
    // before it is enabled, as content sets them.
    ParticleEffect& Effect(const char* name = "Effect", Transform* parent = nullptr) {
        return MakeEffect(engine, name, parent);
    }
    void Run(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(dt);
    }

    Engine engine;
};

} // namespace

TEST_F(Particles, OneShotBurstPlaysAgesOutAndStopsPlaying) {
    ParticleEffect& e = Effect();
    e.looping = false;
    e.duration = 0.1f;
    e.burstCount = 10;
    e.lifetime = 0.5f;
    EXPECT_FALSE(e.IsPlaying());

    e.Play();
    EXPECT_TRUE(e.IsPlaying());
    EXPECT_EQ(e.AliveCount(), 10) << "the burst is out at once";
    // 29 frames are 0.483 s and 31 are 0.517 s, so the checks stand on either side of the 0.5 s
    // life and not on it, where rounding would decide.
    Run(29);
    EXPECT_FALSE(e.IsEmitting()) << "the 0.1 s cycle is over";
    EXPECT_TRUE(e.IsPlaying()) << "still playing while its particles live";
    ASSERT_EQ(e.AliveCount(), 10);
    for (const Particle& p : e.Particles()) EXPECT_NEAR(p.age, 29 * kFrame, 1e-5);

    Run(2); // past the half-second life
    EXPECT_EQ(e.AliveCount(), 0);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.Particles().empty());
}

namespace {
// Plays an effect from inside a frame, as a hit does.
class PlayInFrame : public Component {
public:
    // Not owned, and must be set before the chosen frame comes, since OnUpdate does not test it.
    ParticleEffect* effect = nullptr;
    long long frame = 0;
    void OnUpdate() override {
        if (Time::FrameCount() == frame) effect->Play();
    }
};
} // namespace

// Game time stands still within a frame: a burst played during frame N is drawn unaged in frame N
// and first ages in frame N + 1.
TEST_F(Particles, BurstPlayedInsideAFrameStartsAtThatFramesTime) {
    ParticleEffect& e = Effect();
    e.looping = false;
    e.burstCount = 4;
    e.lifetime = 1;
    auto& hit = engine.CreateObject("Hit").AddComponent<PlayInFrame>();
    hit.effect = &e;
    hit.frame = 5;
    // The burst is made during the last of these frames, so an age above zero would mean it was
    // charged for time before its birth.
    Run(5);
    ASSERT_EQ(e.AliveCount(), 4);
    for (const Particle& p : e.Particles()) EXPECT_FLOAT_EQ(p.age, 0);
    Run(1);
    for (const Particle& p : e.Particles()) EXPECT_NEAR(p.age, kFrame, 1e-6);
}

TEST_F(Particles, EmissionCountsFollowRateBurstsAndCycles) {
    // Births come at 1 / rate, 2 / rate and so on. At 20 a second that is 50 in 2.517 s; at 10 a
    // second with a life of 0.5 s those born at 2.1 to 2.5 s are left, 5. At 10.5 a second the
    // tenth birth is at 0.952 s and the eleventh would be at 1.048 s, past the 1 s cycle, so no
    // birth meets its end.
    struct Case {
        float rate;
        int burst;
        float duration;
        bool looping;
        float lifetime;
        int maxParticles;
        int expected;
        const char* what;
    };
    // 151 frames of 1/60 s: 2.517 s, clear of every emission moment below.
    const Case cases[] = {
        {20, 0, 1, true, 10, 1000, 50, "20 a second for 2.517 s"},
        {0, 3, 1, true, 10, 1000, 9, "a burst at 0, 1 and 2 s"},
        {0, 3, 1, true, 1.6f, 1000, 6, "the first burst has died"},
        {10, 0, 1, true, 0.5f, 1000, 5, "steady state: rate x lifetime"},
        {10.5f, 5, 1, false, 10, 1000, 15, "one cycle: burst plus 10.5 a second for 1 s"},
        {0, 10, 1, false, 10, 4, 4, "the pool caps the burst"},
        {100, 0, 1, true, 10, 30, 30, "the pool caps the rate"},
        {20, 5, 0, false, 10, 1000, 5, "no cycle: the burst alone"},
    };
    for (const auto& c : cases) {
        Engine fresh;
        ParticleEffect& e = MakeEffect(fresh, "Effect");
        e.rate = c.rate;
        e.burstCount = c.burst;
        e.duration = c.duration;
        e.looping = c.looping;
        e.lifetime = c.lifetime;
        e.maxParticles = c.maxParticles;
        e.Play();
        for (int i = 0; i < 151; ++i) fresh.RunFrame(kFrame);
        EXPECT_EQ(e.AliveCount(), c.expected) << c.what;
        // The one-shot cycles last at most 1 s, so after 2.517 s only loops still emit; one-shots
        // count as playing because their particles live 10 s.
        EXPECT_EQ(e.IsEmitting(), c.looping) << c.what;
        EXPECT_TRUE(e.IsPlaying()) << c.what;
        EXPECT_LE(e.Capacity(), c.maxParticles) << c.what;
    }
}

// Particles follow the exact ballistic path whatever the frame rate: thrown straight up at 5 units a
// second under full gravity, after 0.5 s a particle is 2.5 - 9.81 / 8 = 1.27375 up.
TEST_F(Particles, GravityPathDoesNotDependOnFrameRate) {
    for (const double dt : {1.0 / 30, 1.0 / 60, 1.0 / 120}) {
        Engine fresh;
        ParticleEffect& e = MakeEffect(fresh, "Spout");
        e.transform().SetLocalPosition({2, 1, 3});
        e.transform().SetLocalRotation(FromEulerDegrees({-90, 0, 0})); // forward is up
        e.burstCount = 1;
        e.coneAngle = 0;
        e.startSpeed = 5;
        e.gravity = 1;
        e.lifetime = 10;
        e.Play();
        // Gives 15, 30 and 60 frames. Rounding matters: a quotient just under a whole number would
        // lose a frame if cut off.
        const int frames = static_cast<int>(std::lround(0.5 / dt));
        for (int i = 0; i < frames; ++i) fresh.RunFrame(dt);
        ASSERT_EQ(e.AliveCount(), 1);
        const Particle& p = e.Particles()[0];
        // The height is 1 + 5 * 0.5 - 9.81 * 0.5 * 0.5 / 2 = 2.27375. Adding up plain velocity
        // steps would be off by about 0.08 at 30 frames a second, far beyond the tolerance.
        EXPECT_LT(glm::distance(p.position, glm::vec3(2, 1 + 1.27375f, 3)), 1e-4f)
            << "dt " << dt << ": " << glm::to_string(p.position);
        EXPECT_NEAR(p.velocity.y, 5 - 9.81f * 0.5f, 1e-4f);
    }
}

// Particles born inside a frame are as old as the time since their birth moment, so a steady stream
// is evenly spaced even at a low frame rate.
TEST_F(Particles, RateEmissionSpreadsBirthsInsideTheFrame) {
    ParticleEffect& e = Effect();
    e.rate = 40;
    e.coneAngle = 0;
    e.startSpeed = 1;
    e.lifetime = 10;
    e.Play();
    engine.RunFrame(0.11); // births at 0.025, 0.05, 0.075 and 0.1 s
    ASSERT_EQ(e.AliveCount(), 4);
    std::vector<float> ages;
    for (const Particle& p : e.Particles()) ages.push_back(p.age);
    // The youngest was born at 0.1 s and is 0.01 s old at 0.11 s; the others are 0.025 s older
    // each, up to 0.085 s. Sorting makes the check independent of the order in the pool.
    std::sort(ages.begin(), ages.end());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ages[i], 0.01f + 0.025f * i, 1e-5f);
    for (const Particle& p : e.Particles())
        EXPECT_NEAR(p.position.z, p.age, 1e-5f) << "moved for its own age";
}

TEST_F(Particles, ParticlesLeaveWithinTheConeAndRadius) {
    ParticleEffect& e = Effect("Muzzle");
    e.transform().SetLocalPosition({0, 2, 0});
    e.transform().SetLocalRotation(FromEulerDegrees({0, 90, 0})); // forward is +x
    e.burstCount = 200;
    e.coneAngle = 30;
    e.radius = 0.5f;
    e.startSpeed = 2;
    e.Play();
    const float cosCone = std::cos(glm::radians(30.0f));
    float widest = 1;
    for (const Particle& p : e.Particles()) {
        const glm::vec3 offset = p.position - glm::vec3(0, 2, 0);
        EXPECT_LE(glm::length(offset), 0.5f + 1e-5f);
        EXPECT_NEAR(offset.x, 0, 1e-5f) << "starts across the forward axis";
        EXPECT_NEAR(glm::length(p.velocity), 2, 1e-4f);
        // A larger cosine is a smaller angle, so the cone is a lower bound and widest keeps the
        // minimum. The 30 degrees are measured from the axis, not across the whole cone.
        const float c = glm::dot(glm::normalize(p.velocity), kRight);
        EXPECT_GE(c, cosCone - 1e-5f);
        widest = std::min(widest, c);
    }
    EXPECT_LT(widest, std::cos(glm::radians(20.0f))) << "the cone is used, not only its axis";
}

TEST_F(Particles, SizeAndFadeFollowTheLife) {
    ParticleEffect& e = Effect();
    e.looping = false;
    e.burstCount = 1;
    e.lifetime = 1;
    e.startSize = 2;
    e.endScale = 0;
    e.fadeOut = true;
    e.color = Color(1, 0.5f, 0, 0.8f);
    e.Play();
    ASSERT_EQ(e.AliveCount(), 1);
    EXPECT_FLOAT_EQ(e.Particles()[0].size, 2);
    EXPECT_FLOAT_EQ(e.Particles()[0].color.a, 0.8f);
    Run(15); // a quarter of its life
    // Size goes from 2 to 2 * 0 over the life: a quarter in, 1.5. Alpha keeps three quarters of
    // its 0.8, which is 0.6; red is untouched.
    EXPECT_NEAR(e.Particles()[0].size, 1.5f, 1e-4f);
    EXPECT_NEAR(e.Particles()[0].color.a, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(e.Particles()[0].color.r, 1);
}

TEST_F(Particles, PlayRestartsAOneShotButNotARunningLoop) {
    ParticleEffect& shot = Effect("Blood");
    shot.looping = false;
    shot.duration = 0.05f;
    shot.burstCount = 8;
    shot.lifetime = 1;
    shot.Play();
    // 10 frames are 0.167 s: the 0.05 s cycle has ended but the first 8 particles live on, so the
    // second burst makes 16.
    Run(10);
    shot.Play(); // the next hit, while the first splash is still out
    EXPECT_EQ(shot.AliveCount(), 16);
    EXPECT_TRUE(shot.IsEmitting());

    ParticleEffect& exhaust = Effect("Exhaust");
    exhaust.burstCount = 3;
    exhaust.lifetime = 10;
    exhaust.Play();
    Run(10);
    exhaust.Play(); // every move start asks again
    EXPECT_EQ(exhaust.AliveCount(), 3) << "a loop already running is not restarted";
}

TEST_F(Particles, StopEndsEmissionAndLetsParticlesLiveOut) {
    ParticleEffect& e = Effect();
    e.rate = 30;
    e.lifetime = 0.5f;
    e.Play();
    Run(30);
    const int out = e.AliveCount();
    ASSERT_GT(out, 10);
    e.Stop();
    // Stop makes IsPlaying false at once, although particles remain; a one-shot that ends by
    // itself stays playing until they are gone.
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_FALSE(e.IsEmitting());
    Run(10);
    EXPECT_GT(e.AliveCount(), 0);
    EXPECT_LT(e.AliveCount(), out) << "no new particles, old ones dying";
    Run(30);
    EXPECT_EQ(e.AliveCount(), 0);

    e.Play();
    Run(3);
    EXPECT_GT(e.AliveCount(), 0);
    e.Clear();
    EXPECT_EQ(e.AliveCount(), 0);
    EXPECT_TRUE(e.IsPlaying()) << "Clear removes particles, it does not stop";
}

TEST_F(Particles, PlayAndStopReachActiveChildEffects) {
    ParticleEffect& parent = Effect("Splash");
    ParticleEffect& child = Effect("Drops", &parent.transform());
    ParticleEffect& grandchild = Effect("Mist", &child.transform());
    SceneObject& hidden = engine.CreateObject("Hidden", &parent.transform());
    ParticleEffect& hiddenEffect = hidden.AddComponent<ParticleEffect>();
    hiddenEffect.playOnAwake = false;
    hidden.SetActive(false);

    // The argument false leaves the children out; the default takes in the active effects below,
    // down to the grandchild.
    parent.Play(false);
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(grandchild.IsPlaying());
    EXPECT_FALSE(hiddenEffect.IsPlaying()) << "an inactive effect does not play";
    parent.Stop();
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_FALSE(grandchild.IsPlaying());
}

// A pooled death look: each time it is shown its effects play from the start.
TEST_F(Particles, PlayOnAwakeFollowsActivation) {
    SceneObject& look = engine.CreateObject("DeathLook");
    look.SetActive(false);
    // playOnAwake keeps its default, which is on: showing the object is what starts the effect.
    auto& soul = look.AddComponent<ParticleEffect>();
    soul.looping = false;
    soul.burstCount = 5;
    soul.rate = 0;
    soul.lifetime = 3;
    EXPECT_FALSE(soul.IsPlaying());

    look.SetActive(true);
    EXPECT_TRUE(soul.IsPlaying());
    EXPECT_EQ(soul.AliveCount(), 5);
    Run(5);
    look.SetActive(false);
    EXPECT_FALSE(soul.IsPlaying());
    EXPECT_EQ(soul.AliveCount(), 0) << "deactivation clears";
    soul.Play();
    EXPECT_FALSE(soul.IsPlaying()) << "an inactive effect does not play";
    Run(5);

    look.SetActive(true);
    // One burst, not two: neither the first showing nor the Play while inactive leaves anything
    // behind.
    EXPECT_EQ(soul.AliveCount(), 5);
    for (const Particle& p : soul.Particles()) EXPECT_FLOAT_EQ(p.age, 0);
}

TEST_F(Particles, PoolIsSizedOnceAndReused) {
    ParticleEffect& e = Effect();
    EXPECT_EQ(e.Capacity(), 0) << "nothing until it plays";
    e.rate = 50;
    e.burstCount = 5;
    e.duration = 0.5f;
    e.lifetime = 0.8f;
    e.Play();
    const int capacity = e.Capacity();
    ASSERT_GT(capacity, 0);
    Run(2);
    // Taken to spot a move of the storage: the pointer would change if the pool were reallocated,
    // or if Particles() began at a later element after deaths.
    const Particle* storage = e.Particles().data();
    int most = 0;
    for (int i = 0; i < 600; ++i) {
        engine.RunFrame(kFrame);
        most = std::max(most, e.AliveCount());
        ASSERT_EQ(e.Particles().data(), storage) << "frame " << i;
    }
    EXPECT_EQ(e.Capacity(), capacity);
    // 50 a second for 0.8 s is 40 alive, plus one or two bursts of 5.
    EXPECT_GE(most, 40) << "the pool holds the steady stream and the bursts";
}

TEST_F(Particles, GameTimeDrivesTheSimulation) {
    ParticleEffect& e = Effect();
    e.rate = 20;
    e.lifetime = 10;
    e.Play();
    Run(30);
    const int before = e.AliveCount();
    const float age = e.Particles()[0].age;
    Time::SetTimeScale(0);
    Run(30);
    EXPECT_EQ(e.AliveCount(), before) << "paused";
    EXPECT_FLOAT_EQ(e.Particles()[0].age, age);
    Time::SetTimeScale(2);
    Run(30); // 0.5 s of real time, 1 s of game time
    // 1 s of game time at 20 a second adds 20, and none die within 10 s. The tolerance of 1 covers
    // a birth that falls on the very end.
    EXPECT_NEAR(e.AliveCount(), before + 20, 1);
}

// Effects draw from their own generator: a designer adding smoke must not change a seeded run.
TEST(ParticleRandom, EffectsAreRepeatableAndLeaveTheSharedGeneratorAlone) {
    auto run = [] {
        Engine engine;
        auto& e = engine.CreateObject("Smoke").AddComponent<ParticleEffect>();
        e.rate = 30;
        e.radius = 1;
        e.coneAngle = 60;
        for (int i = 0; i < 60; ++i) engine.RunFrame(kFrame);
        std::vector<glm::vec3> positions;
        for (const Particle& p : e.Particles()) positions.push_back(p.position);
        return positions;
    };
    Random::Shared().Seed(99);
    // A copy taken after seeding: the next numbers of both agree only if nothing was drawn from
    // the shared one in between.
    Random expected = Random::Shared();
    const auto first = run();
    EXPECT_EQ(Random::Shared().NextUInt(), expected.NextUInt());
    // The shared generator has moved on by one number since the first run, so equal positions also
    // show that effects do not depend on it.
    const auto second = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}
