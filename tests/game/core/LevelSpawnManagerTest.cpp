// Which level template the saved level counter plays, the numbers reported for it, and what happens
// when the content does not hold what the level list promises.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/LevelSpawnManager.h"
#include "game/core/LevelTemplateName.h"
#include "game/core/SA.h"

using StandardAssets::SA;

namespace {

class LevelSpawnManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = std::filesystem::temp_directory_path() /
               ("vantro-levels-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "resources" / "Levels");
        previousRoot = engine::Resources::ContentRoot();
        engine::Resources::SetContentRoot(root);
        engine::TypeRegistry::Get().Register<LevelTemplateName>("LevelTemplateName");
        SA::SaveData = std::make_shared<StandardAssets::SaveData>();
    }
    void TearDown() override {
        eng.reset();
        SA::SaveData.reset();
        engine::Resources::SetContentRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    void WriteResource(const std::string& name, const std::string& text) {
        std::ofstream(root / "resources" / (name + ".json")) << text;
    }
    // Templates 1..n, each a single object named after itself and carrying its number.
    void WriteLevels(int n) {
        for (int i = 1; i <= n; ++i) {
            WriteResource("Levels/Level " + std::to_string(i),
                          R"({"objects":[{"name":"Level )" + std::to_string(i) +
                              R"(","components":[{"type":"LevelTemplateName","fields":{"templateName":)" +
                              std::to_string(i) + "}}]}]}");
        }
    }
    void RemoveLevel(int i) {
        std::filesystem::remove(root / "resources" / "Levels" / ("Level " + std::to_string(i) + ".json"));
    }

    // A fresh game scene: a new engine and manager, as every load of the game scene has.
    LevelSpawnManager& Spawn(int savedLevel, int levelCount, std::vector<std::int32_t> tutorial) {
        eng.reset();
        engine::Resources::ClearCache();
        eng = std::make_unique<engine::Engine>();
        SA::SaveData->level = savedLevel;
        auto& m = eng->CreateObject("LevelSpawnManager").AddComponent<LevelSpawnManager>();
        m.levelCount = levelCount;
        m.tutorialLevels = std::move(tutorial);
        m.Spawn();
        return m;
    }
    // The name of the spawned copy, or nothing.
    static std::optional<std::string> Spawned() {
        if (!LevelSpawnManager::currentLevel) return std::nullopt;
        return LevelSpawnManager::currentLevel->name;
    }

    std::filesystem::path root, previousRoot;
    std::unique_ptr<engine::Engine> eng;
};

TEST_F(LevelSpawnManagerTest, TheFirstPassPlaysInOrderThenTheCyclesSkipTheTutorialLevels) {
    struct Case {
        int levelCount;
        std::vector<std::int32_t> tutorial;
        int saved;
        int levelNumber, levelName, loops;
    };
    const Case cases[] = {
        // ten levels, two of them tutorial levels
        {10, {1, 2}, 0, 1, 1, 0},
        {10, {1, 2}, 1, 2, 2, 0},
        {10, {1, 2}, 9, 10, 10, 0},
        {10, {1, 2}, 10, 11, 3, 1},
        {10, {1, 2}, 17, 18, 10, 1},
        {10, {1, 2}, 18, 19, 3, 2},
        {10, {1, 2}, 1000, 1001, 9, 124},
        // a tutorial list in any order
        {10, {2, 1}, 10, 11, 3, 1},
        // a single level is played for ever; from the first win on, loops equals the saved level
        {1, {}, 0, 1, 1, 0},
        {1, {}, 1, 2, 1, 1},
        {1, {}, 7, 8, 1, 7},
        // five levels, the first a tutorial level: 2, 3, 4, 5, 2, ...
        {5, {1}, 4, 5, 5, 0},
        {5, {1}, 5, 6, 2, 1},
        {5, {1}, 6, 7, 3, 1},
        {5, {1}, 8, 9, 5, 1},
        {5, {1}, 9, 10, 2, 2},
        // no tutorial levels: the cycles are the whole list again
        {3, {}, 3, 4, 1, 1},
        {3, {}, 5, 6, 3, 1},
        {3, {}, 6, 7, 1, 2},
        // a tutorial level in the middle of the list
        {4, {3}, 4, 5, 1, 1},
        {4, {3}, 6, 7, 4, 1},
        {4, {3}, 7, 8, 1, 2},
    };
    WriteLevels(10);
    for (const auto& c : cases) {
        engine::LogCapture log;
        const auto& m = Spawn(c.saved, c.levelCount, c.tutorial);
        const std::string what = "N=" + std::to_string(c.levelCount) + " L=" + std::to_string(c.saved);
        EXPECT_EQ(m.levelNumber, c.levelNumber) << what;
        EXPECT_EQ(m.levelName, c.levelName) << what;
        EXPECT_EQ(m.loops, c.loops) << what;
        EXPECT_EQ(Spawned(), "Level " + std::to_string(c.levelName)) << what;
        ASSERT_TRUE(LevelTemplateName::level) << what;
        EXPECT_EQ(LevelTemplateName::level->templateName, c.levelName) << what;
        EXPECT_FALSE(log.Contains("[error]")) << what << "\n" << log.Text();
    }
}

TEST_F(LevelSpawnManagerTest, TheTestSwitchPlaysItsTemplateAndReportsNoTemplateNumber) {
    WriteLevels(3);
    WriteResource("Levels/Boss", R"({"objects":[{"name":"Boss"}]})");
    eng = std::make_unique<engine::Engine>();
    SA::SaveData->level = 4;
    auto& m = eng->CreateObject("LevelSpawnManager").AddComponent<LevelSpawnManager>();
    m.levelCount = 3;
    m.openThis = true;
    m.openThisLevel = engine::TemplateRef{"Levels/Boss"};
    m.Spawn();
    EXPECT_EQ(Spawned(), "Boss");
    EXPECT_EQ(m.levelName, 0);
    EXPECT_EQ(m.levelNumber, 5);
    EXPECT_EQ(m.loops, 1);

    // Switched on without a template, the switch is ignored.
    auto& plain = eng->CreateObject("Another").AddComponent<LevelSpawnManager>();
    plain.levelCount = 3;
    plain.openThis = true;
    plain.Spawn();
    EXPECT_EQ(Spawned(), "Level 2");
    EXPECT_EQ(plain.levelName, 2);
}

// A template that cannot be spawned: an error names it and the first template that exists is played.
TEST_F(LevelSpawnManagerTest, AMissingOrBrokenTemplateFallsBackToTheFirstThatCanBeSpawned) {
    struct Case {
        std::vector<int> missing;
        int saved;
        const char* error;
        int levelName;
    };
    const Case cases[] = {
        {{10}, 9, "[error] Level template Levels/Level 10 not found; Levels/Level 1 is played instead", 1},
        {{1, 2}, 0, "[error] Level template Levels/Level 1 not found; Levels/Level 3 is played instead", 3},
        {{7}, 14, "[error] Level template Levels/Level 7 not found; Levels/Level 1 is played instead", 1},
    };
    for (const auto& c : cases) {
        WriteLevels(10);
        for (int i : c.missing) RemoveLevel(i);
        engine::LogCapture log;
        const auto& m = Spawn(c.saved, 10, {1, 2});
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        EXPECT_EQ(m.levelName, c.levelName);
        EXPECT_EQ(Spawned(), "Level " + std::to_string(c.levelName));
    }

    // Present but not a template.
    WriteLevels(10);
    WriteResource("Levels/Level 4", "{\"objects\": [");
    engine::LogCapture log;
    const auto& m = Spawn(3, 10, {});
    EXPECT_TRUE(
        log.Contains("[error] Level template Levels/Level 4 could not be built; Levels/Level 1 is played "
                     "instead"))
        << log.Text();
    EXPECT_EQ(m.levelName, 1);
    EXPECT_EQ(Spawned(), "Level 1");
}

TEST_F(LevelSpawnManagerTest, WithNoTemplateAtAllNothingIsSpawnedAndTheRunGoesOn) {
    engine::LogCapture log;
    const auto& m = Spawn(2, 5, {});
    EXPECT_TRUE(
        log.Contains("[error] Level template Levels/Level 3 not found and no template from Levels/Level 1 "
                     "to Levels/Level 5 could be spawned; no level is played"))
        << log.Text();
    EXPECT_FALSE(Spawned());
    EXPECT_EQ(m.levelNumber, 3);
}

// A tutorial list the cycles cannot work with: named in an error; the first pass is untouched and the
// cycles play template 1, counting whole passes.
TEST_F(LevelSpawnManagerTest, ATutorialListThatBreaksTheLimitsIsNamedAndTheCyclesPlayTemplateOne) {
    struct Case {
        std::vector<std::int32_t> tutorial;
        const char* listText;
    };
    const Case cases[] = {
        {{1, 2, 11}, "{1, 2, 11}"},                                           // not a level
        {{0}, "{0}"},                                                         // not a level
        {{3, 3}, "{3, 3}"},                                                   // twice
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}"}, // nothing left to cycle
    };
    WriteLevels(10);
    for (const auto& c : cases) {
        const std::string error =
            std::string("[error] LevelSpawnManager.tutorialLevels ") + c.listText +
            " must hold distinct level numbers from 1 to 10 and leave at least one level; "
            "after the first pass Levels/Level 1 is played instead";
        {
            engine::LogCapture log;
            const auto& m = Spawn(4, 10, c.tutorial);
            EXPECT_TRUE(log.Contains(error)) << log.Text();
            EXPECT_EQ(m.levelName, 5);
            EXPECT_EQ(m.loops, 0);
        }
        for (int saved : {10, 25}) {
            engine::LogCapture log;
            const auto& m = Spawn(saved, 10, c.tutorial);
            EXPECT_TRUE(log.Contains(error)) << log.Text();
            EXPECT_EQ(m.levelNumber, saved + 1);
            EXPECT_EQ(m.levelName, 1) << c.listText;
            EXPECT_EQ(m.loops, saved / 10) << c.listText;
            EXPECT_EQ(Spawned(), "Level 1");
        }
    }
}

TEST_F(LevelSpawnManagerTest, CountsAndSavedLevelsOutOfRangeAreCorrectedNotFollowed) {
    WriteLevels(2);
    {
        engine::LogCapture log;
        const auto& m = Spawn(3, 0, {});
        EXPECT_TRUE(log.Contains("[warning] LevelSpawnManager.levelCount 0 is below 1; 1 is used"))
            << log.Text();
        EXPECT_EQ(m.levelCount, 1);
        EXPECT_EQ(m.levelName, 1);
        EXPECT_EQ(m.loops, 3);
    }
    {
        // A developer can type a negative level.
        engine::LogCapture log;
        const auto& m = Spawn(-3, 2, {});
        EXPECT_TRUE(log.Contains("[error] Saved level -3 is below 0; Levels/Level 1 is played instead"))
            << log.Text();
        EXPECT_EQ(m.levelNumber, -2);
        EXPECT_EQ(m.levelName, 1);
        EXPECT_EQ(m.loops, 0);
    }
    {
        // The largest saved level: the reported number stays at the top, as the counter does; the choice
        // stays in range.
        const auto& m = Spawn(2147483647, 2, {1});
        EXPECT_EQ(m.levelNumber, 2147483647);
        EXPECT_EQ(m.levelName, 2);
        EXPECT_EQ(m.loops, 2147483646);
    }
    {
        engine::LogCapture log;
        const auto& m = Spawn(0, 2000000000, {});
        EXPECT_TRUE(
            log.Contains("[error] LevelSpawnManager.levelCount 2000000000 is above 10000; 10000 is used"))
            << log.Text();
        EXPECT_EQ(m.levelName, 1);
    }
}

TEST_F(LevelSpawnManagerTest, TheSpawnedLevelIsForgottenWithItsManager) {
    WriteLevels(1);
    auto& m = Spawn(0, 1, {});
    EXPECT_EQ(LevelSpawnManager::scr.Get(), &m);
    ASSERT_TRUE(Spawned());
    engine::Destroy(m.sceneObject());
    eng->RunFrame(1.0 / 60);
    EXPECT_FALSE(LevelSpawnManager::scr);
    EXPECT_FALSE(LevelSpawnManager::currentLevel);
}

} // namespace
