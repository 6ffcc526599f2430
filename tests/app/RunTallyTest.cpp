// The books of a run: progress lines, the report file and the closing summary, through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/SavedLevel.h"

namespace fs = std::filesystem;

namespace {

// Reports, input scripts and pages lie in `dir`, beside the program's own data folder and not
// inside it. Each test starts with that folder empty, which means a player without a save.
class Books : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-books-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Has to come before Run, since the program picks up the saved level when it starts.
    void SaveLevel(int level) { WriteSavedLevel(dir / "data/save.data", level); }
    // Every call in a test uses the same data folder, so progress carries over from one run to the
    // next. A test that wants a new player again removes save.data in between.
    ProgramOutput Run(const std::string& options) {
        return RunCommand(std::string(VANTRO_BINARY) + " --headless --data-dir '" + (dir / "data").string() +
                          "' " + options);
    }
    fs::path dir;
};

TEST_F(Books, EachFinishedLevelHasAProgressLineAndARecord) {
    const auto report = dir / "report.json";
    const auto out = Run("--autoplay --levels 2 --seed 3 --report '" + report.string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("progress: level=1 template=1 result=win time="), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("progress: level=2 template=2 result=win time="), std::string::npos) << out.text;
    EXPECT_EQ(out.text.find("coins=+0/-0"), std::string::npos) << "both levels earn coins\n" << out.text;

    std::ifstream in(report);
    // Text that is not valid JSON makes parse throw, which googletest reports as a failure of this
    // test.
    const auto r = nlohmann::json::parse(in);
    EXPECT_EQ(r["version"], 1);
    EXPECT_EQ(r["seed"], 3);
    // Stops the test here when the count is wrong: `r` is const, and indexing a const JSON array
    // past its end is undefined.
    ASSERT_EQ(r["runs"].size(), 2u);
    const auto& first = r["runs"][0];
    EXPECT_EQ(first["level"], 1);
    EXPECT_EQ(first["template"], "Levels/Level 1");
    EXPECT_EQ(first["result"], "win");
    EXPECT_GT(first["time"].get<double>(), 4.0); // the waves take their time
    EXPECT_GT(first["kills"].get<int>(), 0);
    EXPECT_GT(first["coinsEarned"].get<int>(), 0);
    EXPECT_EQ(first["baseHealth"].get<int>() > 0, true);
    for (const char* key : {"health", "damage", "speed"}) EXPECT_TRUE(first["upgrades"].contains(key)) << key;
    // The menu before level 2 sells upgrades: they are spent for that run, and its levels show them.
    const auto& second = r["runs"][1];
    EXPECT_GT(second["coinsSpent"].get<int>(), 0);
    const auto& up = second["upgrades"];
    EXPECT_GT(up["health"].get<int>() + up["damage"].get<int>() + up["speed"].get<int>(), 0);
    // The balance carries over between levels: with 50 coins after the first level, 30 earned and
    // 60 spent, the second record must show 20.
    EXPECT_EQ(second["coins"],
              first["coins"].get<int>() + second["coinsEarned"].get<int>() - second["coinsSpent"].get<int>());
}

TEST_F(Books, ALevelLostWithoutPlayIsALoss) {
    const auto report = dir / "report.json";
    // Without --autoplay nobody acts, so the enemies bring the base down to 0 and no kill is
    // counted.
    const auto out = Run("--levels 1 --report '" + report.string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("progress: level=1 template=1 result=lose"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("base=0/"), std::string::npos) << out.text;
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in);
    ASSERT_EQ(r["runs"].size(), 1u);
    EXPECT_EQ(r["runs"][0]["result"], "lose");
    EXPECT_EQ(r["runs"][0]["kills"], 0);
}

TEST_F(Books, AWinAfterTheDeveloperResetTheLevelIsAWin) {
    // The saved level falls from 3 to 0 during the run, then the developer screen wins the level.
    SaveLevel(3);
    // Each line holds the time in seconds, the action and the path of the button to tap. The order
    // matters: the level is started first, then the developer screen opened, the progress reset
    // and the level won.
    std::ofstream(dir / "input.txt") << "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
                                        "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n"
                                        "3.0 tap Canvas/Dev/pan_safeArea/Reset Progress Button\n"
                                        "3.5 tap Canvas/Dev/pan_safeArea/Win Button\n";
    // The last tap comes at 3.5 s; the run goes on to 6 s so that the win can still be counted.
    const auto out = Run("--development --seconds 6 --input '" + (dir / "input.txt").string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    // The saved level goes from 3 to 0 by the reset and to 1 by the win. Judging the result by
    // comparing the level before and after, 3 against 1, would miss the win.
    EXPECT_NE(out.text.find("summary: levels=1 wins=1 losses=0 level=1"), std::string::npos) << out.text;
    // Saved levels count from 0 and shown levels from 1, so saved level 3 is played as level 4.
    // The progress line keeps the number the level was started with, even after the reset.
    EXPECT_NE(out.text.find("progress: level=4 template=4 result=win"), std::string::npos) << out.text;
}

TEST_F(Books, AReportThatCannotBeWrittenStopsTheRunAtOnce) {
    const auto out = Run("--levels 1 --report '" + dir.string() + "'"); // a folder, not a file
    EXPECT_EQ(out.code, 2);
    EXPECT_NE(out.text.find("vantro: cannot write the report"), std::string::npos) << out.text;
    // A run that was played closes with a summary, so its absence shows that the report path is
    // tried before play begins.
    EXPECT_EQ(out.text.find("summary:"), std::string::npos);
}

} // namespace

namespace {

TEST_F(Books, TheChartShowsEveryRunOfEveryReport) {
    const auto report = dir / "report.json";
    ASSERT_EQ(Run("--autoplay --levels 2 --seed 1 --report '" + report.string() + "'").code, 0);
    // A new player's first level, played by no one: it starts by itself and is lost.
    fs::remove(dir / "data/save.data");
    const auto lost = dir / "lost.json";
    ASSERT_EQ(Run("--levels 1 --report '" + lost.string() + "'").code, 0);
    const auto page = dir / "chart.html";
    // The chart tool takes the page to write first, then one or more reports.
    const auto out = RunCommand(std::string(VANTRO_LEVEL_CHART) + " '" + page.string() + "' '" +
                                report.string() + "' '" + lost.string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    std::ifstream in(page);
    std::stringstream html;
    html << in.rdbuf();
    const std::string text = html.str();
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // Counts how often `part` occurs in the page, moving on by one character after each find.
    auto count = [&](const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    // The two wins come from the first report and the loss from the second, so both files have to
    // be drawn on the one page.
    EXPECT_EQ(count("<rect class=\"win\""), 2);
    EXPECT_EQ(count("<rect class=\"lose\""), 1);
    EXPECT_NE(text.find("(seed 1)"), std::string::npos);

    // This is valid JSON with a list of runs, but nothing in it says which program wrote it.
    std::ofstream(dir / "other.json") << R"({"runs": []})";
    const auto refused = RunCommand(std::string(VANTRO_LEVEL_CHART) + " '" + page.string() + "' '" +
                                    (dir / "other.json").string() + "'");
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.text.find("is not a report of vantro --report"), std::string::npos) << refused.text;
}

// A report edited or cut by hand: one line that names the report, the run and what is wrong, no page.
TEST_F(Books, TheChartRefusesADamagedReportWithOneLine) {
    struct Case {
        const char* what;
        const char* runs; // the report's "runs"; the rest is as the program writes it
        const char* says;
        // Most cases damage only the runs and leave this out, which gives them a valid head. The
        // last two replace it to test the report's name and version.
        const char* head = R"("report": "vantro level runs", "version": 1)";
    };
    // An empty `says` marks the one report that must be accepted. It shows that the text built
    // around the runs is valid, so the other cases are refused for their own damage. Runs are
    // counted from 1 in the messages. The huge level does not fit in 32 bits, and the message must
    // still quote it unchanged.
    const Case cases[] = {
        {"a good report", R"([{"level": 2, "time": 30.5, "result": "win", "kills": 9, "baseHealth": 140}])",
         ""},
        {"no level", R"([{"time": 3, "result": "win"}])", "a run without its level number and time"},
        {"level 0", R"([{"level": 0, "time": 3, "result": "win"}])",
         "run 1: the level number must be 1 to 1000, not 0"},
        {"a huge level",
         R"([{"level": 1, "time": 1, "result": "win"}, {"level": 99999999999, "time": 3, "result": "win"}])",
         "run 2: the level number must be 1 to 1000, not 99999999999"},
        {"time below 0", R"([{"level": 1, "time": -2, "result": "win"}])",
         "run 1: the time must be 0 seconds or more"},
        {"no result", R"([{"level": 1, "time": 2}])", R"(run 1: the result must be "win" or "lose")"},
        {"a result of another kind", R"([{"level": 1, "time": 2, "result": 1}])",
         R"(the result must be "win" or "lose")"},
        {"kills as text", R"([{"level": 1, "time": 2, "result": "lose", "kills": "many"}])",
         R"(run 1: kills must be a whole number of 0 or more, not "many")"},
        {"a report name of another kind", "[]", "is not a report of vantro --report",
         R"("report": 5, "version": 1)"},
        {"a version as text", "[]", R"(is a report of version "1"; this tool reads version 1)",
         R"("report": "vantro level runs", "version": "1")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto report = dir / "report.json";
        const auto page = dir / "chart.html";
        // Every case writes to the same page name. Without this the page of the accepted report
        // would still be there when a refused one is checked for having written none.
        fs::remove(page);
        // Puts the head and the runs together into one object, such as {"report": ..., "version":
        // 1, "seed": 1, "runs": [...]}.
        std::ofstream(report) << "{" << c.head << R"(, "seed": 1, "runs": )" << c.runs << "}";
        const auto out = RunCommand(std::string(VANTRO_LEVEL_CHART) + " '" + page.string() + "' '" +
                                    report.string() + "'");
        if (!*c.says) {
            EXPECT_EQ(out.code, 0) << out.text;
            EXPECT_TRUE(fs::exists(page));
            continue;
        }
        EXPECT_EQ(out.code, 2) << out.text;
        // The line has to begin with the tool's name and the path of the report, so a user who
        // gave several knows which one is at fault.
        EXPECT_EQ(out.text.rfind("vantro-level-chart: " + report.string(), 0), 0u) << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << out.text;
        EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << out.text;
        EXPECT_FALSE(fs::exists(page));
    }
}

} // namespace
