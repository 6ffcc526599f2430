// Level runs in the real program: who starts a level, and what the two outside services receive.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/SavedLevel.h"

namespace fs = std::filesystem;

namespace {

using Output = ProgramOutput;

// Runs the program headless in a private folder and checks what it leaves there: log text, service
// events, save file and scene dump. SetUp builds the folder with its own content tree, a test may
// add a save or edit the copied scene, and then the run's results are read back. That folder is
// the state these steps share, so a save must be written before the run and results read before
// TearDown. Tests with several independent cases call SetUp and TearDown themselves for each one.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-flow-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // SetUp can run again on the same path, so the old folder must go first: the copy below
        // has no overwrite option and would throw on existing files, and a leftover save would
        // turn a new player into a returning one.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
        // Ten bare levels: these runs are about the flow around a level, not its play.
        fs::create_directories(dir / "content/resources/Levels");
        // The raw strings join around the number: n = 3 writes {"objects": [{"name": "Level 3"}]}
        // to "Level 3.json", replacing a copied file of that name.
        for (int n = 1; n <= 10; ++n)
            std::ofstream(dir / "content/resources/Levels" / ("Level " + std::to_string(n) + ".json"))
                << R"({"objects": [{"name": "Level )" << n << R"("}]})";
    }
    // Also runs after an ASSERT leaves a test early; when a test's loop has already removed the
    // folder, remove_all simply finds nothing.
    void TearDown() override { fs::remove_all(dir); }

    // The saved level is zero-based: after SaveLevel(3) the level that starts is reported as
    // number 4.
    void SaveLevel(int level) { WriteSavedLevel(dir / "data/save.data", level); }

    Output Play(const std::string& input, double seconds, const std::string& more = "") {
        return PlayHeadless(dir, input, seconds, more);
    }

    // Reads one JSON object per line, in file order. Without a file the list is empty, while a
    // blank or broken line makes parse throw and fails the test. ordered_json keeps the keys as
    // written, which the exact dump() comparisons and Keys rely on.
    std::vector<nlohmann::ordered_json> Events() {
        std::vector<nlohmann::ordered_json> events;
        std::ifstream in(dir / "data/analytics.jsonl");
        for (std::string line; std::getline(in, line);) events.push_back(nlohmann::ordered_json::parse(line));
        return events;
    }

    static std::vector<std::string> Keys(const nlohmann::ordered_json& params) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : params.items()) keys.push_back(k);
        return keys;
    }

    fs::path dir;
};

TEST_F(GameFlow, ANewPlayersFirstLevelStartsByItselfAndIsReported) {
    const Output out = Play("", 2);
    ASSERT_EQ(out.code, 0) << out.text;
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u) << out.text;
    EXPECT_EQ(events[0].dump(),
              R"({"service":"social","kind":"app_event","name":"levelStart","params":{"level_number":1,"level_name":1,)"
              R"("level_count":1,"level_loop":1,"level_random":"False","level_type":"normal"}})");
    EXPECT_EQ(events[1].dump(), R"({"service":"analytics","kind":"progression","status":"Start","name":"levelStart_0001"})");
    // The log echoes both events.
    EXPECT_NE(out.text.find("[info] level_start\nlevel_number = 1\nlevel_name = 1\nlevel_count = 1\n"), std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("[info] levelStart_0001"), std::string::npos) << out.text;
}

TEST_F(GameFlow, AReturningPlayerWaitsInTheMenuUntilTheStartButton) {
    SaveLevel(3);
    Output out = Play("", 3);
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_TRUE(Events().empty()) << out.text;

    // Runs in the same folder, so the save still applies; the first run reported nothing, so both
    // events counted below come from this one.
    out = Play("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n", 3);
    ASSERT_EQ(out.code, 0) << out.text;
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u) << out.text;
    EXPECT_EQ(events[0]["params"]["level_number"], 4);
    EXPECT_EQ(events[0]["params"]["level_name"], 4);
    EXPECT_EQ(events[1]["name"], "levelStart_0004");
}

TEST_F(GameFlow, WonAndLostLevelsReportTheirEnd) {
    struct Case {
        const char* button;
        const char* result;
        const char* progression;
        const char* status;
        // Used as a flag: 1 expects a win in the summary and a save file, 0 a loss and no save
        // file.
        int savedLevel;
    };
    const Case cases[] = {
        {"Win Button", "win", "levelComplete_0001", "Complete", 1},
        {"Lose Button", "lose", "levelFail_0001", "Fail", 0},
    };
    for (const auto& c : cases) {
        // Clears the previous case's data, so that the lost level is also played by a new player.
        SetUp();
        const Output out = Play(
            std::string("1.5 tap Canvas/Game/pan_safeArea/Dev Button\n2.0 tap Canvas/Dev/pan_safeArea/") +
                c.button + "\n",
            4, "--development");
        ASSERT_EQ(out.code, 0) << out.text;
        const auto events = Events();
        // Two events from the level's start, then levelFinish at index 2 and its progression at
        // index 3.
        ASSERT_EQ(events.size(), 4u) << out.text;
        const auto& finish = events[2];
        EXPECT_EQ(finish["name"], "levelFinish");
        EXPECT_EQ(Keys(finish["params"]),
                  (std::vector<std::string>{"level_number", "level_name", "level_count", "level_loop", "result",
                                            "continue", "level_random", "level_type", "progress", "time"}));
        EXPECT_EQ(finish["params"]["result"], c.result);
        EXPECT_EQ(events[3]["name"], c.progression);
        EXPECT_EQ(events[3]["status"], c.status);
        EXPECT_NE(out.text.find(std::string("summary: levels=1 wins=") + (c.savedLevel ? "1 losses=0" : "0 losses=1")),
                  std::string::npos)
            << out.text;
        EXPECT_EQ(fs::exists(dir / "data/save.data"), c.savedLevel == 1) << c.button;
        TearDown();
    }
}

TEST_F(GameFlow, LevelsStopsTheRunAfterThatManyFinishedLevels) {
    const Output out = Play(
        "1.5 tap Canvas/Game/pan_safeArea/Dev Button\n2.0 tap Canvas/Dev/pan_safeArea/Win Button\n", 600,
        "--development");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.text.find("summary:"), out.text.rfind("summary:"));
    // Without --levels the run goes on for its seconds; this one is cut by time only.
    SetUp();
    // Needs the folder rebuilt just above: a win leaves a save, and a returning player would wait
    // in the menu, where this input never taps Start.
    const std::string text =
        PlayHeadless(
            dir, "1.5 tap Canvas/Game/pan_safeArea/Dev Button\n2.0 tap Canvas/Dev/pan_safeArea/Win Button\n",
            600, "--levels 1 --development")
            .text;
    EXPECT_NE(text.find("summary: levels=1 wins=1 losses=0 level=1"), std::string::npos) << text;
}

// Whether an object of the game scene was shown when the run ended, from its --dump.
bool ShownAtEnd(const fs::path& dumpFile, const std::string& path) {
    const auto dump = nlohmann::json::parse(std::ifstream(dumpFile));
    // A std::function, because the lambda calls itself by name. The search is depth first; a
    // hidden match returns false just as no match does, so the walk goes on until a matching
    // object is active.
    std::function<bool(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
        if (j.is_object() && j.value("path", "") == path) return j["activeInHierarchy"].get<bool>();
        if (j.is_structured())
            for (const auto& [key, value] : j.items())
                if (find(value)) return true;
        return false;
    };
    return find(dump["scenes"]);
}

TEST_F(GameFlow, TheOfflineNoticeFollowsTheConnectionCheckersTwoEvents) {
    const std::string notice = "Canvas/Coins/pan_safeArea/Offline";
    struct Case {
        const char* reachability;
        double seconds;
        bool shownAtStart; // the notice made visible in the scene, so that only a connected frame hides it
        bool shown;
    };
    // The times lie on both sides of the 30 s limit: 20 s is too short and 33 s is enough, while
    // carrier at 33 s shows that a connection keeps the notice hidden over the same time.
    const Case cases[] = {
        {"none", 20, false, false}, // not yet 30 s of game time without connection
        {"none", 33, false, true},  // onNoConnection shows it
        {"none", 3, true, true},
        {"local", 3, true, false}, // onConnection hides it in every connected frame
        {"carrier", 33, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.shownAtStart) {
            const fs::path scene = dir / "content/scenes/game.json";
            // The temporary stream closes when this statement ends, before the same file is opened
            // for writing below.
            auto doc = nlohmann::ordered_json::parse(std::ifstream(scene));
            // Takes each node by reference to change the document in place, and matches by name,
            // not path, so every object called Offline is activated.
            std::function<void(nlohmann::ordered_json&)> show = [&](nlohmann::ordered_json& j) {
                if (j.is_object() && j.value("name", "") == "Offline") j["active"] = true;
                if (j.is_structured())
                    for (auto& value : j) show(value);
            };
            show(doc);
            std::ofstream(scene) << doc.dump(1);
        }
        const Output out = PlayHeadless(dir, "", c.seconds,
                                        std::string("--reachability ") + c.reachability + " --dump '" +
                                            (dir / "dump.json").string() + "'");
        ASSERT_EQ(out.code, 0) << out.text;
        EXPECT_EQ(out.text.find("[error]"), std::string::npos) << out.text;
        EXPECT_EQ(ShownAtEnd(dir / "dump.json", notice), c.shown) << c.reachability << " " << c.seconds;
        TearDown();
    }
}

} // namespace
