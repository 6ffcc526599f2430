// The HUD: the coin counter as the one place coins change, the wave banner, the developer keys.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "tests/support/GameFixture.h"

#include "engine/canvas/Text.h"
#include "engine/platform/Input.h"
#include "game/economy/UIController.h"

using StandardAssets::SA;

namespace {

// Checks the HUD controller in two settings: alone on hand-made objects, and inside the booted
// game. The Hud fixture wires the texts, the banner and the overlay into a UIController, and its
// tests call the controller directly or feed the Space key. HudInGame writes a save file first,
// boots to the game scene and then presses the same key. Both rely on SA::SaveData, the shared
// record that UpdateMoney changes and the counter displays.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        // UpdateMoney works on this shared record, so a fresh one gives the test a zero balance to
        // start from.
        SA::SaveData = std::make_shared<StandardAssets::SaveData>();
        engine::SceneObject& o = engine.CreateObject("HUD");
        counter = &engine.CreateObject("Coins", &o.transform()).AddComponent<engine::Text>();
        banner = &engine.CreateObject("Banner", &o.transform());
        bannerText = &engine.CreateObject("Label", &banner->transform()).AddComponent<engine::Text>();
        banner->SetActive(false);
        overlay = &engine.CreateObject("Reference", &o.transform());
        overlay->SetActive(false);
        hud = &o.AddComponent<UIController>();
        hud->coinText = counter;
        hud->waveWarning = banner;
        hud->waveWarningIndex = bannerText;
        hud->refCameraView = overlay;
    }
    // SA::SaveData is static and would otherwise carry the coins of this test into the next one.
    void TearDown() override { SA::SaveData.reset(); }
    // Runs a frame with the key down and another with it up, so that a second call is a new press
    // and not the same key still held.
    void PressSpace() {
        engine::Input::FeedKeyDown(engine::Key::Space);
        engine.RunFrame(1.0 / 60);
        engine::Input::FeedKeyUp(engine::Key::Space);
        engine.RunFrame(1.0 / 60);
    }

    engine::Engine engine;
    UIController* hud = nullptr;
    engine::Text* counter = nullptr;
    engine::SceneObject* banner = nullptr;
    engine::Text* bannerText = nullptr;
    engine::SceneObject* overlay = nullptr;
};

TEST_F(Hud, UpdateMoneyChangesTheBalanceAndShowsIt) {
    SA::SaveData->coins = 120;
    hud->UpdateMoney(0); // only shows the balance
    EXPECT_EQ(SA::SaveData->coins, 120);
    EXPECT_EQ(counter->text, "120");
    hud->UpdateMoney(-120); // a spend of exactly the balance
    EXPECT_EQ(SA::SaveData->coins, 0);
    EXPECT_EQ(counter->text, "0");
    hud->UpdateMoney(35);
    EXPECT_EQ(counter->text, "35");
    // The static already leads to this HUD although no frame has run in this test.
    EXPECT_EQ(UIController::scr.Get(), hud);
}

TEST_F(Hud, TheBannerShowsTheWaveNumberAndStaysShownAtASecondCall) {
    hud->ShowWarning(3);
    EXPECT_EQ(bannerText->text, "WAVE 3");
    EXPECT_TRUE(banner->ActiveSelf());
    // The banner is still up from the first call. A second one has to replace the number and must
    // not toggle the banner off, unlike the overlay on the Space key.
    hud->ShowWarning(4);
    EXPECT_EQ(bannerText->text, "WAVE 4");
    EXPECT_TRUE(banner->ActiveSelf());
}

TEST_F(Hud, SpaceShowsAndHidesTheReferenceOverlay) {
    PressSpace();
    EXPECT_TRUE(overlay->ActiveSelf());
    PressSpace();
    EXPECT_FALSE(overlay->ActiveSelf());
}

// In the game scene: the counter shows the saved balance, and in a development build Space grants coins,
// also in the menu; the shipped release build has no such key.
class HudInGame : public GameFixture {};

TEST_F(HudInGame, TheCounterShowsTheSavedBalanceAndSpaceGrantsTenThousandPerPressInDevelopmentOnly) {
    struct Case {
        bool development;
        int coinsAfterTwoPresses;
    };
    // Two presses add 2 * 10000 to the saved 75, which gives 20075; in the release build the
    // balance stays at 75.
    for (const Case c : {Case{true, 20075}, Case{false, 75}}) {
        SetUp();
        // The build type and the save file both have to be in place before Boot.
        if (c.development) UseDevelopmentBuild();
        StandardAssets::SaveData saved;
        saved.level = 3; // a returning player: the menu waits
        saved.coins = 75;
        const auto bytes = saved.ToBytes();
        WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(1);
        ASSERT_TRUE(UIController::scr);
        ASSERT_TRUE(UIController::scr->coinText);
        EXPECT_EQ(UIController::scr->coinText->text, "75");
        // Shows that the key presses below happen in the menu, before play has begun.
        EXPECT_FALSE(SA::IsGame());
        for (int press = 0; press < 2; ++press) {
            engine::Input::FeedKeyDown(engine::Key::Space);
            RunFrames(1);
            engine::Input::FeedKeyUp(engine::Key::Space);
            RunFrames(1);
        }
        EXPECT_EQ(SA::SaveData->coins, c.coinsAfterTwoPresses) << "development " << c.development;
        EXPECT_EQ(UIController::scr->coinText->text, std::to_string(c.coinsAfterTwoPresses));
        // Not saved by itself: the file still holds the old balance.
        std::ifstream in(SavePath(), std::ios::binary);
        // Read back from disk and decoded, because SA::SaveData in memory already holds the new
        // balance and could not show what was saved.
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const auto read = StandardAssets::SaveData::FromBytes(file);
        ASSERT_TRUE(read.data) << read.error;
        EXPECT_EQ(read.data->coins, 75);
        TearDown();
    }
}

} // namespace
