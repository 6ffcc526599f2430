// The developers' tools: the level box and progress reset, release-only objects, random keys.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "engine/canvas/InputField.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "game/core/DevPanel.h"
#include "game/core/DisableOnRelease.h"
#include "game/core/RandomGenerator.h"
#include "game/core/SA.h"

using namespace StandardAssets;

namespace {

// ParseLevel must use up the whole text: blanks around the number are dropped, but the sign has to
// touch its digits, so "- 4" and "4 4" give nothing.
TEST(DevPanelLevel, TheLevelBoxTakesOneWholeNumberWithSignAndSpaces) {
    struct Case {
        const char* text;
        std::optional<int> level;
    };
    // The limits of int are tried on both sides: 2147483647 and -2147483648 parse, and one step
    // further gives nullopt instead of a wrapped number. The lowest value is written as a
    // subtraction because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"4", 4},
        {"  4\t", 4},
        {"+7", 7},
        {"-3", -3},
        {" -0 ", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"4a", std::nullopt},
        {"4 4", std::nullopt},
        {"--4", std::nullopt},
        {"+-4", std::nullopt},
        {"- 4", std::nullopt},
        {"0x10", std::nullopt},
        {"4.0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DevPanel::ParseLevel(c.text), c.level) << '"' << c.text << '"';
}

class DevTools : public ::testing::Test {
protected:
    void SetUp() override { SA::SaveData = std::make_shared<SaveData>(); }
    // Both records are static and would carry over into the next test. The engine is a member, so
    // it is destroyed after this and its objects are still alive here.
    void TearDown() override {
        SA::SaveData.reset();
        SA::Settings.reset();
    }
    engine::Engine eng;
};

TEST_F(DevTools, SetLevelStoresTheTypedLevelAndIgnoresText) {
    auto& o = eng.CreateObject("Dev");
    auto& field = o.AddComponent<engine::InputField>();
    auto& panel = o.AddComponent<DevPanel>();
    panel.ipf = &field;
    SA::SaveData->level = 2;
    field.text = " 4 ";
    panel.Call();
    EXPECT_EQ(SA::SaveData->level, 4);
    // The 4 stored by the call before must survive, which shows that a failed parse leaves the
    // level alone instead of setting it to 0.
    field.text = "four";
    panel.Call();
    EXPECT_EQ(SA::SaveData->level, 4);
    panel.ipf.Reset();
    panel.Call(); // no box: nothing
    EXPECT_EQ(SA::SaveData->level, 4);
}

TEST_F(DevTools, ResetReplacesTheProgressInMemoryOnly) {
    auto& panel = eng.CreateObject("Dev").AddComponent<DevPanel>();
    SA::SaveData->level = 6;
    SA::SaveData->coins = 500;
    // Holding the first record keeps its address in use, so the new record cannot get the same one
    // and the pointer comparison means something.
    const auto old = SA::SaveData;
    panel.ResetData();
    EXPECT_NE(SA::SaveData, old);
    EXPECT_EQ(SA::SaveData->ToBytes(), SaveData().ToBytes());
    EXPECT_EQ(old->level, 6); // whoever read the old record keeps it
}

TEST_F(DevTools, ReleaseBuildsDeactivateDevelopmentObjectsWhenCreated) {
    using BuildType = SettingsData::ReleaseSettings::BuildType;
    // The settings are put in place before the component is added, and no frame runs before the
    // check, so the decision has to fall while the component is being added.
    for (const BuildType type : {BuildType::release, BuildType::development}) {
        auto settings = std::make_shared<SettingsData>();
        settings->releaseSettings.buildType = type;
        SA::Settings = settings;
        auto& o = eng.CreateObject("Dev Button");
        o.AddComponent<DisableOnRelease>();
        EXPECT_EQ(o.ActiveSelf(), type == BuildType::development);
    }
}

// 500 keys of 16 characters are 8000 draws, about 129 for each of the 62 glyphs, so a glyph that
// never turns up points to a wrong range and not to chance. The fixed seed gives the same draws in
// each run.
TEST(RandomKeys, SixteenCharactersFromTheGlyphsRepeatableBySeed) {
    engine::Random::Shared().Seed(42);
    std::set<char> seen;
    std::string first;
    for (int i = 0; i < 500; ++i) {
        const std::string key = RandomGenerator::GenerateRandomKey();
        if (i == 0) first = key;
        ASSERT_EQ(key.size(), 16u);
        for (const char c : key) {
            EXPECT_NE(RandomGenerator::glyphs.find(c), std::string_view::npos) << key;
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 62u); // every glyph turns up, the last one included
    engine::Random::Shared().Seed(42);
    EXPECT_EQ(RandomGenerator::GenerateRandomKey(), first);
    // The generator is shared, so it is put back on a fixed seed and later tests do not go on from
    // this sequence.
    engine::Random::Shared().Seed(0);
}

} // namespace
