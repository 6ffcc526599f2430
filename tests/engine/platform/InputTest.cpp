/*
 * Feeds pointer, key and text events to the static Input state and checks what the getters answer
 * frame by frame. Fed events wait until a frame takes them, by a direct Input::BeginFrame or from
 * within Engine::RunFrame, and the getters keep their answers until the next frame begins. The
 * last two tests show that an engine frame latches the input and that the engine's end clears it.
 */
#include "engine/platform/Input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"

using engine::Input;
using engine::Key;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Input's state is static, so a button still held or an event not yet taken would otherwise
    // show up in whichever test runs next.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    // What the primary pointer reads in one frame: pressed, held, released.
    static std::string Pointer() {
        // The places are fixed: "DH-" is the frame of the press, "-H-" a hold, "--U" the release
        // and "---" no button activity.
        std::string s;
        s += Input::GetMouseButtonDown(0) ? 'D' : '-';
        s += Input::GetMouseButton(0) ? 'H' : '-';
        s += Input::GetMouseButtonUp(0) ? 'U' : '-';
        return s;
    }
};

TEST_F(InputTest, NothingFedIsSeenBeforeTheFrameTakesIt) {
    Input::FeedPointerDown({10, 20});
    Input::FeedKeyDown(Key::Space);
    EXPECT_EQ(Pointer(), "---");
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::HasPendingEvents());
    Input::BeginFrame();
    EXPECT_EQ(Pointer(), "DH-");
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_FALSE(Input::HasPendingEvents());
}

TEST_F(InputTest, PressHoldReleaseOverFrames) {
    Input::FeedPointerDown({100, 200});
    Input::BeginFrame();
    EXPECT_EQ(Pointer(), "DH-");
    Input::FeedPointerMove({130, 260});
    Input::BeginFrame();
    EXPECT_EQ(Pointer(), "-H-");
    EXPECT_EQ(Input::MousePosition(), glm::vec3(130, 260, 0)); // pixels as fed: origin lower left, y up
    Input::FeedPointerUp({140, 270});
    Input::BeginFrame();
    // In the release frame the button already reads as not held, and the position is the one the
    // release was fed with.
    EXPECT_EQ(Pointer(), "--U");
    EXPECT_EQ(Input::MousePosition(), glm::vec3(140, 270, 0));
    Input::BeginFrame();
    EXPECT_EQ(Pointer(), "---");
}

// A quick tap between two frames must not be lost, nor seen as pressed and released at once.
TEST_F(InputTest, PressAndReleaseFedTogetherSpreadOverTwoFrames) {
    Input::FeedPointerDown({5, 5});
    Input::FeedPointerUp({5, 5});
    Input::FeedPointerDown({50, 50});
    Input::FeedPointerUp({60, 60});
    // The first BeginFrame takes the press at (5, 5) and stops before its release, so the four
    // events need four frames and the fifth finds nothing left.
    const char* expected[] = {"DH-", "--U", "DH-", "--U", "---"};
    for (const char* e : expected) {
        Input::BeginFrame();
        EXPECT_EQ(Pointer(), e);
    }
    EXPECT_EQ(Input::MousePosition(), glm::vec3(60, 60, 0));
}

// Pointer events fed all at once (a slow frame) are spread over frames so that each frame reads one
// step of what the finger did: pressed where it began, held where it went, released where it left.
TEST_F(InputTest, PointerEventsFedTogetherAreSeenStepByStep) {
    enum Kind { Down, Move, Up };
    struct Fed {
        Kind kind;
        glm::vec2 at;
    };
    struct Frame {
        const char* pointer;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Fed> fed;
        std::vector<Frame> frames;
    };
    // In the drag, frame 1 stops at the press, frame 2 takes both moves and shows only the last,
    // (100, 200), and frame 3 takes the release. Frame 4 has no events, so the position stays at
    // (100, 210).
    const Case cases[] = {
        {"a drag",
         {{Down, {100, 100}}, {Move, {100, 150}}, {Move, {100, 200}}, {Up, {100, 210}}},
         {{"DH-", {100, 100}}, {"-H-", {100, 200}}, {"--U", {100, 210}}, {"---", {100, 210}}}},
        {"moves before a press go with it",
         {{Move, {5, 5}}, {Move, {8, 8}}, {Down, {10, 10}}, {Up, {10, 10}}},
         {{"DH-", {10, 10}}, {"--U", {10, 10}}}},
        {"a move after a release waits",
         {{Down, {1, 1}}, {Up, {2, 2}}, {Move, {30, 30}}},
         {{"DH-", {1, 1}}, {"--U", {2, 2}}, {"---", {30, 30}}}},
        {"a drag that only moves once",
         {{Down, {0, 0}}, {Move, {0, 90}}, {Up, {0, 90}}},
         {{"DH-", {0, 0}}, {"-H-", {0, 90}}, {"--U", {0, 90}}}},
    };
    for (const Case& c : cases) {
        Input::Reset();
        for (const Fed& f : c.fed) {
            if (f.kind == Down) Input::FeedPointerDown(f.at);
            if (f.kind == Move) Input::FeedPointerMove(f.at);
            if (f.kind == Up) Input::FeedPointerUp(f.at);
        }
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            Input::BeginFrame();
            EXPECT_EQ(Pointer(), c.frames[i].pointer) << c.name << ", frame " << i + 1;
            EXPECT_EQ(Input::MousePosition(), glm::vec3(c.frames[i].at, 0)) << c.name << ", frame " << i + 1;
        }
        // The frames listed must use up what was fed; an event left over means the spreading took
        // more frames than the case allows.
        EXPECT_FALSE(Input::HasPendingEvents()) << c.name;
    }
}

TEST_F(InputTest, KeysAndTypedTextLastOneFrame) {
    Input::FeedKeyDown(Key::Space);
    Input::FeedKeyDown(Key::Space); // a key repeat is no second press
    Input::FeedText("4");
    Input::FeedText("2");
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::InputString(), "42");
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    // No new event came, so the key stays held while its press and the typed text are gone.
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::InputString(), "");
    Input::FeedKeyUp(Key::Space);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
}

TEST_F(InputTest, OutOfRangeButtonsAndKeysReadAsUp) {
    // Out-of-range values are fed as well as read, and button 7 must not turn up as button 0,
    // which Pointer reads.
    Input::FeedPointerDown({1, 1}, 7);
    Input::FeedKeyDown(Key::Count);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetKeyDown(Key::Count));
    EXPECT_EQ(Pointer(), "---");
}

TEST_F(InputTest, KeyNamesReadBothWays) {
    EXPECT_EQ(engine::KeyFromName("Space"), Key::Space);
    EXPECT_EQ(engine::KeyFromName("Alpha4"), Key::Alpha4);
    // Names are matched by case, and an unknown one gives an empty optional instead of a default
    // key.
    EXPECT_FALSE(engine::KeyFromName("space").has_value());
    EXPECT_STREQ(engine::KeyName(Key::Return), "Return");
}

// Every part of an engine frame sees the input fed before it, and the same input throughout.
TEST_F(InputTest, EngineFramesLatchFedInput) {
    engine::Engine engine;
    Input::FeedKeyDown(Key::Space);
    Input::FeedPointerDown({7, 9});
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Pointer(), "DH-");
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Pointer(), "-H-");
}

TEST_F(InputTest, InputIsClearedWhenItsEngineGoes) {
    {
        engine::Engine engine;
        Input::FeedPointerDown({7, 9});
        engine.RunFrame(1.0 / 60);
        EXPECT_TRUE(Input::GetMouseButton(0));
    }
    // The button was still held when the engine went, so this false comes from the engine's end
    // and not from a release.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::HasPendingEvents());
}

} // namespace
