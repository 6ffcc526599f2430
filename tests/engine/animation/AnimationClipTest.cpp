/*
 * Follows an animation clip from its JSON document to objects that move. The first tests parse
 * documents in memory and sample their curves directly at chosen times, which pins down
 * interpolation, jumps, looping and the error messages. The later ones write clips as resource
 * files, load them through the cache and let a ClipPlayer drive a small hierarchy for a set number
 * of frames. Most expected values are worked out by hand from the keys; the rotation spans are
 * instead compared with the plain sampling of the same keys.
 */
#include "engine/animation/AnimationClip.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"

namespace {

using animtest::json;
using engine::AnimationClip;

// Each parse error becomes a failure of the calling test, but does not stop it. The result may
// therefore be null, and callers assert on it before they use it.
std::shared_ptr<const AnimationClip> Parse(const json& doc) {
    std::vector<std::string> errors;
    auto clip = AnimationClip::FromJson(doc, "Animations/Test", errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    return clip;
}

// The angle may come back a full turn away from the one expected, such as -10 for 350, so compare
// it modulo 360.
float YawDegrees(const glm::quat& q) {
    return engine::EulerDegrees(q).y;
}

} // namespace

TEST(AnimationClip, PositionBetweenKeysIsLinearAndHeldOutside) {
    // In these braces a list of pairs that each begin with a string becomes a JSON object, and
    // anything else an array. That is why {"length", 3} is a member while {0, {0, 0, 0}} is a key
    // of time and value.
    const auto clip = Parse(
        {{"length", 3},
         {"curves", {{{"path", ""}, {"position", {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {3, {2, 4, -2}}}}}}}});
    ASSERT_TRUE(clip);
    const auto& keys = clip->curves[0].position;
    struct Case {
        float time;
        glm::vec3 expected;
    };
    // At 2 s the time is halfway between the keys at 1 and 3, so (2,0,0) and (2,4,-2) give
    // (2,2,-1). At 2.5 s it is three quarters of the way, which gives y = 3 and z = -1.5.
    const Case cases[] = {
        {-1, {0, 0, 0}}, // before the first key: its value
        {0, {0, 0, 0}},        {0.25f, {0.5f, 0, 0}}, {1, {2, 0, 0}},  {2, {2, 2, -1}},
        {2.5f, {2, 3, -1.5f}}, {3, {2, 4, -2}},       {5, {2, 4, -2}}, // after the last key: its value
    };
    for (const auto& c : cases) {
        const glm::vec3 v = AnimationClip::Sample(keys, c.time, engine::KeyInterpolation::Linear);
        EXPECT_TRUE(engine::VectorEquals(v, c.expected))
            << "t=" << c.time << " got " << v.x << "," << v.y << "," << v.z;
    }
}

TEST(AnimationClip, StepHoldsEachKeyAndTwoKeysAtOneTimeMakeAJump) {
    // A scale key may be a single number, which stands for all three axes; the checks on the step
    // curve read x, y and z in turn. Curve B has two keys at 1 s, the first ending the ramp from 0
    // to 1, the second starting the one from 5 to 6.
    const auto clip =
        Parse({{"length", 2},
               {"curves",
                {{{"path", "A"}, {"interpolation", "step"}, {"scale", {{0, 1}, {1, 2}, {2, 3}}}},
                 {{"path", "B"},
                  {"position", {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, {2, {6, 0, 0}}}}}}}});
    ASSERT_TRUE(clip);
    const auto& step = clip->curves[0];
    // A step curve keeps the old value right up to the next key and takes the new one exactly at
    // its time.
    EXPECT_FLOAT_EQ(AnimationClip::Sample(step.scale, 0.99f, step.interpolation).x, 1);
    EXPECT_FLOAT_EQ(AnimationClip::Sample(step.scale, 1.0f, step.interpolation).y, 2);
    EXPECT_FLOAT_EQ(AnimationClip::Sample(step.scale, 1.5f, step.interpolation).z, 2);
    const auto& jump = clip->curves[1];
    EXPECT_NEAR(AnimationClip::Sample(jump.position, 0.5f, jump.interpolation).x, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(AnimationClip::Sample(jump.position, 1.0f, jump.interpolation).x,
                    5); // the later key wins
    // Halfway from 5 to 6. Starting from the earlier key at 1 s, whose x is 1, would give 3.5
    // instead.
    EXPECT_NEAR(AnimationClip::Sample(jump.position, 1.5f, jump.interpolation).x, 5.5f, 1e-6);
}

TEST(AnimationClip, RotationTurnsTheShortWayBetweenEulerAndQuaternionKeys) {
    // The sine and cosine of 45 degrees, half the turn of 90 that the last key describes. Three
    // numbers in a rotation key are Euler angles in degrees; four are a quaternion in the order x,
    // y, z, w.
    const float h = std::sqrt(0.5f);
    const auto clip =
        Parse({{"length", 2},
               {"curves",
                {{{"path", ""},
                  {"rotation", {{0, {0, 350, 0}}, {1, {0, 10, 0}}, {2, {0, h, 0, h}}}}}}}}); // 90 about y
    ASSERT_TRUE(clip);
    const auto& keys = clip->curves[0].rotation;
    struct Case {
        float time;
        float yaw;
    };
    // From 350 to 10 the short way is 20 degrees through 0, so the yaw is 0 at the middle and 5 at
    // three quarters. The long way would pass through 180 instead.
    const Case cases[] = {{0, 350}, {0.5f, 0}, {0.75f, 5}, {1, 10}, {1.5f, 50}, {2, 90}};
    for (const auto& c : cases) {
        const float yaw = YawDegrees(AnimationClip::Sample(keys, c.time, engine::KeyInterpolation::Linear));
        // Folds the difference so that full turns drop out: for -10 against 350 it is 360, plus
        // 180 is 540, modulo 360 is 180, minus 180 is 0.
        const float diff = std::fmod(std::fabs(yaw - c.yaw) + 180.0f, 360.0f) - 180.0f;
        EXPECT_NEAR(diff, 0, 0.01f) << "t=" << c.time << " yaw " << yaw;
    }
}

TEST(AnimationClip, RotationThroughItsSpansIsBitForBitTheSampledSlerp) {
    // Turns of every kind: the long way round (a negative dot), keys a hair apart (the straight blend),
    // a jump (two keys at one time), a half turn and a turn about a slanted axis; linear and step.
    const auto clip =
        Parse({{"length", 4},
               {"curves",
                {{{"path", ""},
                  {"rotation",
                   {{0, {0, 350, 0}},
                    {0.5, {0, 10, 0}},
                    {1, {0, 0.0001, 0, 1}},
                    {1.5, {0, 0, 0, 1}},
                    {1.5, {0, 180, 0}},
                    {2.5, {0, 0, 0, -1}},
                    {3, {31, -47, 112}},
                    {3.5, {-150, 80, 9}}}}},
                 {{"path", "Step"}, {"interpolation", "step"}, {"rotation", {{0, {0, 0, 0}}, {2, {0, 90, 0}}}}}}}});
    ASSERT_TRUE(clip);
    for (const engine::ClipCurve& curve : clip->curves) {
        // There is one span between each pair of neighbouring keys: the first curve has 8 keys and
        // so 7 spans, the step curve 2 keys and 1 span.
        ASSERT_EQ(curve.rotationSpans.size() + 1, curve.rotation.size()) << curve.path;
        // Runs from just before the first key to beyond the last. The small shift moves most times
        // off the even grid of 1/64 s; every seventh step has none, so the keys at 0 and 3.5 s are
        // also hit exactly.
        for (int step = -4; step <= 4 * 64 + 4; ++step) {
            const float t = static_cast<float>(step) / 64.0f + 0.003f * static_cast<float>(step % 7);
            // This call sees only the keys and the interpolation, while SampleRotation gets the
            // whole curve with its spans. The two ways must not differ even in rounding.
            const glm::quat direct = AnimationClip::Sample(curve.rotation, t, curve.interpolation);
            const glm::quat spans = AnimationClip::SampleRotation(curve, t);
            // Comparing the bits also tells 0 from -0, which an ordinary comparison of floats
            // takes for equal.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(spans[k]), std::bit_cast<std::uint32_t>(direct[k]))
                    << curve.path << " t=" << t << " component " << k;
        }
    }
}

TEST(AnimationClip, LengthDefaultsToTheLastKeyOrEventAndEventsAreSorted) {
    // No length is given. The last key lies at 0.75 s and the last event at 1.25 s, so the clip
    // lasts 1.25 s. The events are listed with the later one first to show that they get sorted.
    const auto clip = Parse({{"loop", true},
                             {"curves", {{{"path", ""}, {"scale", {{0, 1}, {0.75, 2}}}}}},
                             {"events", {{{"time", 1.25}, {"name", "B"}}, {{"time", 0.5}, {"name", "A"}}}}});
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 1.25f);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].name, "A");
    // Three whole loops and half a second, 4.25 s in all, leave 0.5 s.
    EXPECT_FLOAT_EQ(clip->LocalTime(1.25 * 3 + 0.5), 0.5f);
}

TEST(AnimationClip, LocalTimeWrapsALoopAndHoldsTheEndOtherwise) {
    AnimationClip clip;
    clip.length = 2;
    struct Case {
        bool loop;
        double time;
        float expected;
    };
    // Exactly at the length a loop is already back at 0, while a clip that does not loop stays at
    // 2. For 5.5 s two loops of 2 s are taken off, which leaves 1.5.
    const Case cases[] = {{true, 0, 0},       {true, 1.5, 1.5f}, {true, 2, 0}, {true, 5.5, 1.5f},
                          {false, 1.5, 1.5f}, {false, 2, 2},     {false, 7, 2}};
    for (const auto& c : cases) {
        clip.loop = c.loop;
        EXPECT_FLOAT_EQ(clip.LocalTime(c.time), c.expected) << "loop=" << c.loop << " t=" << c.time;
    }
}

TEST(AnimationClip, BadDocumentsAreRefusedWithWhereAndWhat) {
    struct Case {
        json doc;
        const char* message;
    };
    // Each message says where the fault is, with list positions counted from 0, and then what it
    // is. An empty object has no length, key or event to take a length from, so it fails like a
    // length of 0. The time 1e39 is a finite double but too large for a float, hence "must be
    // finite".
    const Case cases[] = {
        {json::array(), "a clip must be a JSON object"},
        {{{"length", 0}}, "length: a clip must last longer than 0 seconds"},
        {json::object(), "a clip must last longer than 0 seconds"},
        {{{"length", "long"}}, "length: expected the clip's length"},
        {{{"length", 1}, {"loop", 1}}, "loop: expected true or false"},
        {{{"length", 1}, {"speed", 2}}, "speed: unknown key"},
        {{{"length", 1}, {"curves", {{{"position", {{0, {0, 0, 0}}}}}}}}, "curves[0]: missing \"path\""},
        {{{"length", 1}, {"curves", {{{"path", ""}, {"position", {{0, {0, 0}}}}}}}},
         "curves[0].position[0]: expected [time, [x, y, z]]"},
        {{{"length", 1}, {"curves", {{{"path", ""}, {"position", {{-1, {0, 0, 0}}}}}}}},
         "curves[0].position[0]: a key's time cannot be negative"},
        {{{"length", 1}, {"curves", {{{"path", ""}, {"rotation", {{0, {0, 0, 0, 0}}}}}}}},
         "curves[0].rotation[0]: expected"},
        {{{"length", 1}, {"curves", {{{"path", ""}, {"interpolation", "smooth"}}}}},
         "curves[0].interpolation: expected \"linear\" or \"step\""},
        {{{"length", 1}, {"curves", {{{"path", "A"}}, {{"path", "A"}}}}},
         "curves[1]: the path 'A' already has a curve"},
        {{{"length", 1}, {"curves", {{{"path", ""}, {"scale", {{1.5, 2}}}}}}},
         "lies after the clip's end (1 s)"},
        {{{"length", 1}, {"events", {{{"time", 0.5}}}}}, "events[0]: missing \"name\""},
        {{{"length", 1}, {"events", {{{"time", -0.5}, {"name", "Hit"}}}}},
         "events[0].time: an event's time cannot be negative"},
        {{{"length", 1}, {"events", {{{"time", 1e39}, {"name", "Hit"}}}}}, "must be finite"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(AnimationClip::FromJson(c.doc, "Animations/Bad", errors)) << c.doc.dump();
        // One document may raise several errors, so they are joined and the expected text may
        // stand in any of them.
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(std::string("Animations/Bad: ")), std::string::npos) << all;
        EXPECT_NE(all.find(c.message), std::string::npos) << c.doc.dump() << "\n" << all;
    }
}

// googletest does not let TEST and TEST_F share a suite name, so the tests that need resource
// files and a running engine have a suite of their own.
class ClipResources : public animtest::AnimationFixture {};

TEST_F(ClipResources, LoadReadsOnceAndRereadsAfterTheContentChanges) {
    WriteResource("Animations/Wave", animtest::EventClip(1, true, {{0.5, "A"}}));
    std::string error;
    const auto first = AnimationClip::Load("Animations/Wave", &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->name, "Animations/Wave");
    // Compares the pointers and not the contents: the second load must hand back the very same
    // clip.
    EXPECT_EQ(AnimationClip::Load("Animations/Wave"), first);

    WriteResource("Animations/Wave", animtest::EventClip(2, true, {{0.5, "A"}}));
    EXPECT_EQ(AnimationClip::Load("Animations/Wave"), first); // the file is cached for the process
    // Until this call the new file on disk goes unnoticed; after it the next Load reads the length
    // of 2.
    engine::Resources::ClearCache();
    const auto second = AnimationClip::Load("Animations/Wave");
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->length, 2);
}

TEST_F(ClipResources, LoadSaysWhyAClipIsMissingOrBad) {
    std::string error;
    EXPECT_FALSE(AnimationClip::Load("Animations/Nothing", &error));
    EXPECT_NE(error.find("Resource not found: 'Animations/Nothing'"), std::string::npos) << error;
    // A path that climbs out with ".." must be turned down as such, not reported as a file that
    // was not found.
    EXPECT_FALSE(AnimationClip::Load("../secrets", &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    WriteResource("Animations/Broken", {{"length", -1}});
    EXPECT_FALSE(AnimationClip::Load("Animations/Broken", &error));
    EXPECT_NE(error.find("Animations/Broken: length"), std::string::npos) << error;
}

// The clip's curves reach children by path below the playing object and leave other kinds alone.
TEST_F(ClipResources, PlayedClipMovesObjectsByPathBetweenKeys) {
    WriteResource("Animations/Arm",
                  {{"length", 1},
                   {"curves",
                    {{{"path", ""}, {"scale", {{0, 1}, {1, 3}}}},
                     {{"path", "Body/Arm"}, {"position", {{0, {0, 0, 0}}, {1, {0, 6, 0}}}}}}}});
    auto& model = engine.CreateObject("Model");
    auto& body = engine.CreateObject("Body", &model.transform());
    auto& arm = engine.CreateObject("Arm", &body.transform());
    // The arm's curve has position keys only. This unusual scale would show it if playing also
    // wrote a default scale.
    arm.transform().SetLocalScale(glm::vec3(7));
    auto& player = model.AddComponent<engine::ClipPlayer>();
    player.clips = {{"Lift", "Animations/Arm"}};
    ASSERT_TRUE(player.Play("Lift"));

    // The clip lasts 1 s and a frame 1/60 s, so 15 frames reach 0.25 s: the arm is at 0.25 * 6 =
    // 1.5 and the model's scale at 1 + 0.25 * 2 = 1.5.
    RunFrames(15); // a quarter of the clip
    EXPECT_NEAR(arm.transform().LocalPosition().y, 1.5f, 1e-4);
    EXPECT_NEAR(model.transform().LocalScale().x, 1.5f, 1e-4);
    EXPECT_EQ(arm.transform().LocalScale(), glm::vec3(7)); // no scale keys for the arm
    RunFrames(15);
    EXPECT_NEAR(arm.transform().LocalPosition().y, 3.0f, 1e-4);
}

TEST_F(ClipResources, MissingPathIsReportedOnceAndTheOtherCurvesStillPlay) {
    WriteResource("Animations/Arm", {{"length", 1},
                                     {"curves",
                                      {{{"path", "Gone"}, {"position", {{0, {0, 0, 0}}, {1, {0, 6, 0}}}}},
                                       {{"path", ""}, {"position", {{0, {0, 0, 0}}, {1, {2, 0, 0}}}}}}}});
    // Has to exist before the clip is played, or the message about the missing path would not be
    // captured.
    engine::LogCapture log;
    auto& model = engine.CreateObject("Model");
    auto& player = model.AddComponent<engine::ClipPlayer>();
    player.clips = {{"", "Animations/Arm"}}; // named after the resource: "Arm"
    ASSERT_TRUE(player.Play("Arm"));
    RunFrames(30);
    // Playing the same clip again must not repeat the message, and it starts the clip from the
    // beginning: 30 more frames reach 0.5 s and x = 1, where going on from the first half would
    // have brought x to 2.
    player.Play("Arm");
    RunFrames(30);
    EXPECT_NEAR(model.transform().LocalPosition().x, 1.0f, 1e-4);
    EXPECT_EQ(log.Count("Animation 'Animations/Arm' on 'Model': no object at 'Gone'"), 1) << log.Text();
}
