/*
 * Checks ClipPlayer, which plays one clip at a time from its list of names: Play starts it, each
 * frame moves its time, its curves pose the object and its events reach an EventRecorder. The
 * CarClips tests share a one-shot "pop" and a looping "Run", chosen so that scale and position
 * show how far each clip got. They cover ending, restarting, replacing, pausing and refusing
 * clips, as well as a speed that passes huge numbers of cycles in one frame. The last test reads
 * the same settings from a template.
 */
#include "engine/animation/ClipPlayer.h"

#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "engine/animation/AnimationComponents.h"
#include "engine/core/SceneObject.h"

namespace {

using animtest::EventRecorder;
using animtest::json;
using engine::ClipPlayer;

// A car part that pops (grows to twice its size in half a second, once) and a car that runs (loops).
class CarClips : public animtest::AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        // No "loop" is given, so the clip plays once. The empty path puts the curve on the
        // player's own object, and a single number scales all three axes. The event lies exactly
        // on the end.
        WriteResource("Animations/Pop", {{"length", 0.5},
                                         {"curves", {{{"path", ""}, {"scale", {{0, 1}, {0.5, 2}}}}}},
                                         {"events", {{{"time", 0.5}, {"name", "Popped"}}}}});
        // Height rises by one unit per one-second cycle, so the y position reads directly as the
        // fraction of the cycle played.
        WriteResource("Animations/Car Run",
                      {{"length", 1},
                       {"loop", true},
                       {"curves", {{{"path", ""}, {"position", {{0, {0, 0, 0}}, {1, {0, 1, 0}}}}}}},
                       {"events", {{{"time", 0.5}, {"name", "Step"}}}}});
        part = &engine.CreateObject("Part");
        recorder = &part->AddComponent<EventRecorder>();
        recorder->Listen("Popped");
        recorder->Listen("Step");
        player = &part->AddComponent<ClipPlayer>();
        player->clips = {{"pop", "Animations/Pop"}, {"Run", "Animations/Car Run"}};
    }
    engine::SceneObject* part = nullptr;
    EventRecorder* recorder = nullptr;
    ClipPlayer* player = nullptr;
};

TEST_F(CarClips, ClipThatDoesNotLoopStopsAtItsEndAndHoldsItsLastPose) {
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_TRUE(player->Play("pop"));
    // 29 frames end at 0.483 s, before the end of the clip; the two below pass it.
    RunFrames(29);
    EXPECT_TRUE(player->IsPlaying("pop"));
    EXPECT_LT(part->transform().LocalScale().x, 2);
    EXPECT_EQ(recorder->Count("Popped"), 0);
    RunFrames(2);
    EXPECT_FALSE(player->IsPlaying());
    // Exactly 2 although the frame ran beyond 0.5 s: the last pose is taken at the clip's end.
    EXPECT_EQ(part->transform().LocalScale(), glm::vec3(2));
    EXPECT_EQ(recorder->Count("Popped"), 1); // the event at the end fires once
    // A scale set by hand would be overwritten if the finished player still applied its last pose.
    part->transform().SetLocalScale(glm::vec3(5));
    RunFrames(60);
    EXPECT_EQ(recorder->Count("Popped"), 1);
    EXPECT_EQ(part->transform().LocalScale(), glm::vec3(5)); // a stopped player moves nothing
    EXPECT_EQ(player->CurrentClipName(), "pop");
}

TEST_F(CarClips, LoopingClipKeepsPlayingAndPlayStartsOverFromTheBeginning) {
    player->Play("Run");
    // "Step" is passed at 0.5 and 1.5 s, and the next one at 2.5 s is not yet reached.
    RunFrames(140); // 2 1/3 cycles
    EXPECT_TRUE(player->IsPlaying("Run"));
    EXPECT_EQ(recorder->Count("Step"), 2);
    EXPECT_NEAR(part->transform().LocalPosition().y, 1.0f / 3, 1e-4);
    player->Play("Run"); // again while playing: from the start
    RunFrames(6);
    EXPECT_NEAR(player->Time(), 0.1, 1e-5);
    EXPECT_NEAR(part->transform().LocalPosition().y, 0.1f, 1e-4);
}

TEST_F(CarClips, PlayingAnotherClipReplacesTheFirst) {
    player->Play("Run");
    RunFrames(20);
    player->Play("pop");
    // "pop" has only a scale curve, so the position stays at the third of a unit that 20 frames of
    // "Run" gave it. "Run" stopped short of its "Step" at 0.5 s, and no later frame may raise it.
    RunFrames(40);
    EXPECT_EQ(recorder->Count("Step"), 0);
    EXPECT_EQ(recorder->Count("Popped"), 1);
    EXPECT_NEAR(part->transform().LocalPosition().y, 1.0f / 3, 1e-4); // where "Run" left it
}

TEST_F(CarClips, SpeedDisableAndPlayOnEnable) {
    player->speed = 2;
    player->Play("pop");
    RunFrames(16);
    EXPECT_FALSE(player->IsPlaying()); // a quarter second at twice the rate

    player->Play("Run");
    // The speed is still 2, so ten frames reach 0.333. After the pause four more reach 0.467,
    // short of "Step", and the last two reach 0.533 and pass it.
    RunFrames(10);
    player->SetEnabled(false);
    RunFrames(60);
    EXPECT_EQ(recorder->Count("Step"), 0);
    player->SetEnabled(true); // goes on where it was
    RunFrames(4);
    EXPECT_EQ(recorder->Count("Step"), 0);
    RunFrames(2);
    EXPECT_EQ(recorder->Count("Step"), 1);

    // Switching the object off and on starts this clip without a call to Play, in place of "Run"
    // and before any frame has run.
    player->playOnEnable = "pop";
    part->SetActive(false);
    part->SetActive(true);
    EXPECT_TRUE(player->IsPlaying("pop"));
}

TEST_F(CarClips, UnknownOrBrokenClipIsRefusedAndTheCurrentOneGoesOn) {
    // The file can be read, but a length of 0 is no playable clip. Play refuses it with an error
    // that names both the list entry and the resource.
    WriteResource("Animations/Broken", {{"length", 0}});
    player->clips.push_back({"Bump", "Animations/Broken"});
    player->Play("Run");
    engine::LogCapture log;
    EXPECT_FALSE(player->Play("Jump"));
    EXPECT_FALSE(player->Play("Jump"));
    EXPECT_FALSE(player->Play("Bump"));
    EXPECT_TRUE(player->IsPlaying("Run"));
    EXPECT_EQ(log.Count("[warning] ClipPlayer on 'Part': no clip named 'Jump'"), 1) << log.Text();
    EXPECT_EQ(log.Count("[error] ClipPlayer on 'Part': clip 'Bump': Animations/Broken: length"), 1)
        << log.Text();
}

TEST_F(CarClips, HandlerThatPlaysAnotherClipEndsTheOldClipsEvents) {
    WriteResource(
        "Animations/Hop",
        {{"length", 1}, {"events", {{{"time", 0.1}, {"name", "Up"}}, {{"time", 0.2}, {"name", "Down"}}}}});
    player->clips.push_back({"Hop", "Animations/Hop"});
    recorder->Listen("Down");
    engine::AnimationEvents::On(*part, "Up", *recorder, [this] {
        recorder->names.push_back("Up");
        player->Play("pop");
    });
    player->Play("Hop");
    // The frame passes both "Up" at 0.1 and "Down" at 0.2. Once the handler has started another
    // clip, the rest of the old clip's events must be dropped, and the new clip gets none of this
    // frame's remaining time.
    RunFrames(1, 0.3);
    EXPECT_EQ(recorder->names, std::vector<std::string>{"Up"});
    EXPECT_TRUE(player->IsPlaying("pop"));
    EXPECT_EQ(player->Time(), 0); // starts with the next frame
}

} // namespace

namespace {

// A tiny looping clip at a huge speed: one frame passes a quarter of a million cycles.
TEST_F(CarClips, EventsOfOneFrameAreCappedAtTheLatestCycles) {
    WriteResource("Animations/Buzz", animtest::EventClip(0.001, true, {{0.0005, "Step"}}));
    player->clips.push_back({"Buzz", "Animations/Buzz"});
    player->speed = 1000;
    player->Play("Buzz");
    // 0.25 s at 1000 times the rate is 250 s of a 0.001 s clip, or 250000 cycles with one "Step"
    // each. The cap bounds the number raised, and so the time one frame can take.
    RunFrames(1, 0.25);
    EXPECT_EQ(recorder->Count("Step"), engine::ClipPlayback::kMaxCyclesPerAdvance);
    // One frame now passes about 1.7e31 cycles, far above 2^53, where adding 1 to a double changes
    // nothing; a loop counting cycle by cycle in doubles would never end.
    player->speed = 1e30f; // cycle numbers beyond counting in doubles: still capped, still returns
    RunFrames(1);
    // The recorder still holds the first frame's events, hence twice the cap.
    EXPECT_LE(recorder->Count("Step"), 2 * engine::ClipPlayback::kMaxCyclesPerAdvance);
    EXPECT_TRUE(player->IsPlaying());
}

} // namespace

namespace {

class ClipPlayerContent : public animtest::AnimationFixture {};

TEST_F(ClipPlayerContent, TemplateFieldsAndTheEnabledFlagAreRead) {
    engine::RegisterAnimationComponents();
    WriteResource("Animations/Bump", animtest::EventClip(1, false, {}));
    // The second list entry has no name and must still be kept with its clip. The clip named by
    // playOnEnable is already playing when Instantiate returns.
    WriteResource(
        "Props/Crate",
        {{"objects",
          {{{"name", "Crate"},
            {"components",
             {{{"type", "ClipPlayer"},
               {"fields",
                {{"clips", {{{"name", "Bump"}, {"clip", "Animations/Bump"}}, {{"clip", "Animations/Bump"}}}},
                 {"playOnEnable", "Bump"},
                 {"speed", 2}}}},
              {{"type", "Animator"},
               {"enabled", false},
               {"fields", {{"states", {{{"name", "Still"}}}}}}}}}}}}});
    engine::LogCapture log;
    auto* crate = engine::Instantiate("Props/Crate");
    ASSERT_TRUE(crate) << log.Text();
    auto* player = crate->GetComponent<ClipPlayer>();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->IsPlaying("Bump"));
    EXPECT_EQ(player->speed, 2);
    ASSERT_EQ(player->clips.size(), 2u);
    EXPECT_EQ(player->clips[1].clip, "Animations/Bump");
    auto& system = engine.GetService<engine::AnimationSystem>();
    EXPECT_EQ(system.RunningCount(), 1u); // the disabled animator does not run
    // 31 frames at twice the rate are 1.03 s, just past the end of the one-second clip.
    RunFrames(31);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(log.Text(), "");
}

} // namespace
