/*
 * Checks that script text becomes a list of input events sorted by time, and that those events
 * reach the engine's input when their time comes. Parse returns a script or fills an error string;
 * FeedDue then takes the clock and a callback that turns an object path into a screen position.
 * Screen and Input hold static state, so a test sets what it depends on first.
 */
#include <gtest/gtest.h>

#include "engine/app/InputScript.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace {

using Kind = engine::InputScript::Event::Kind;

TEST(InputScript, ReadsEveryActionInTimeOrder) {
    // The swipe line gives no start point: it begins at the middle of the screen, here (360, 640),
    // so the size must be set before parsing.
    engine::Screen::SetSize(720, 1280);
    std::string error;
    auto script = engine::InputScript::Parse("# a comment\n"
                                             "2.0 key Space\n"
                                             "0.5 down 360 640   # pressed\n"
                                             "0.6 up 360 700\n"
                                             "1.0 tap Canvas/Menu/Start Button\n"
                                             "1.5 swipe right 100 0.2\n",
                                             "test.input", error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->Events();
    ASSERT_EQ(e.size(), 4u + 8u); // a swipe is a press, six moves and a release
    EXPECT_EQ(e[0].kind, Kind::Down);
    EXPECT_EQ(e[0].position, glm::vec2(360, 640));
    EXPECT_EQ(e[2].kind, Kind::Tap);
    EXPECT_EQ(e[2].text, "Canvas/Menu/Start Button");
    EXPECT_EQ(e[3].kind, Kind::Down);
    EXPECT_EQ(e[3].position, glm::vec2(360, 640));
    // The swipe fills indexes 3 to 10. It starts at 1.5 and lasts 0.2, so its release comes at
    // 1.7, at x = 360 + 100.
    EXPECT_EQ(e[10].kind, Kind::Up);
    EXPECT_DOUBLE_EQ(e[10].time, 1.7);
    EXPECT_EQ(e[10].position, glm::vec2(460, 640));
    EXPECT_EQ(e.back().kind, Kind::Key);
}

TEST(InputScript, AWrongLineNamesTheFileAndTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"soon down 1 2", "test.input:1: a line starts with a time"},
        {"\n1 down 1", "test.input:2: down needs X Y"},
        {"1 swipe sideways", "a swipe goes up, down, left or right"},
        {"1 key Hyper", "key needs a key name"},
        {"1 jump", "unknown action 'jump'"},
        {"-1 up 1 2", "a line starts with a time"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::InputScript::Parse(c.text, "test.input", error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(InputScript, FeedsWhatIsDueAndLocatesTaps) {
    std::string error;
    auto script = engine::InputScript::Parse("0.1 tap Canvas/Button\n0.2 tap Canvas/Gone\n", "t", error);
    ASSERT_TRUE(script);
    engine::Input::Reset();
    std::vector<std::string> asked;
    auto locate = [&](const std::string& path) -> std::optional<glm::vec2> {
        asked.push_back(path);
        if (path == "Canvas/Button") return glm::vec2(10, 20);
        return std::nullopt;
    };
    script->FeedDue(0.05, locate);
    EXPECT_TRUE(asked.empty());
    // An event is due once the clock equals its time. Its path is looked up only then, not while
    // parsing.
    script->FeedDue(0.1, locate);
    EXPECT_EQ(asked, (std::vector<std::string>{"Canvas/Button"}));
    engine::Input::BeginFrame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(glm::vec2(engine::Input::MousePosition()), glm::vec2(10, 20));
    // Nothing is found at Canvas/Gone, yet the script still runs to its end.
    script->FeedDue(1.0, locate);
    EXPECT_TRUE(script->Finished());
}

} // namespace
