// The three upgrades: what a button shows for the saved level and the coins, the purchase and its
// refusal, the highest level, and what the car's base and the saved progress take from a purchase.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameComponents.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Input.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/PlayerBase.h"

using StandardAssets::SA;
using Type = UpgradeButton::ButtonType;

namespace {

// Runs purchases through an UpgradeController with three buttons and checks the labels, the coins,
// the base's health and the save file. SetUp builds the object tree inactive with known curves; a
// test sets the saved coins and levels, and Start then activates the tree and runs one frame. From
// there Upgrade makes a purchase and UpdateButtons brings the buttons in line with SA::SaveData.
// That record is shared by the controller, the HUD and the test, so a direct change to it reaches
// the buttons only after a refresh.
class Upgrades : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        // The process id and the test name keep tests that run at the same time out of each
        // other's save file.
        data = std::filesystem::temp_directory_path() /
               ("vantro-upgrades-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left, since one test checks that no save file
        // exists.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::DataDirectory::Set(data);
        SA::SaveData = std::make_shared<StandardAssets::SaveData>();
        engine::SceneObject& h = engine.CreateObject("HUD");
        hud = &h.AddComponent<UIController>();
        hud->coinText = &engine.CreateObject("Coins", &h.transform()).AddComponent<engine::Text>();
        // Neither the HUD nor the base is assigned to the controller here, yet both have to follow
        // a purchase.
        base = &engine.CreateObject("Player Base").AddComponent<PlayerBase>();

        engine::SceneObject& o = engine.CreateObject("Upgrades");
        o.SetActive(false); // set up like content: fields first, then the creation hooks
        controller = &o.AddComponent<UpgradeController>();
        // The order matters: Button() uses the enum value as an index into this list, and the
        // tests buy with the numbers 0, 1 and 2 for health, damage and speed.
        for (Type type : {Type::Health, Type::Damage, Type::Speed}) {
            engine::SceneObject& b = engine.CreateObject(engine::EnumName(type) + " Button", &o.transform());
            UpgradeButton& button = b.AddComponent<UpgradeButton>();
            button.type = type;
            button.clickImage = &b.AddComponent<engine::Image>();
            button.levelText = &engine.CreateObject("Level", &b.transform()).AddComponent<engine::Text>();
            button.costText = &engine.CreateObject("Cost", &b.transform()).AddComponent<engine::Text>();
            button.notEnoughtMoney = &engine.CreateObject("Not Enough", &b.transform());
            button.maxUpgrade = &engine.CreateObject("Max", &b.transform());
            controller->upgradeButtons.emplace_back(&button);
        }
        controller->healthUpgradeCurve = engine::Curve::Linear(0, 100, 5, 350); // 100 + 50 per level
        controller->healthCostCurve = engine::Curve::Linear(0, 50, 5, 300);     // 50 + 50 per level
        // Damage goes up by 2 a level and costs 40 + 10 per level; speed goes up by 1 and costs 30
        // + 10 per level. The last key at 5 makes level 5 the highest.
        controller->damageUpgradeCurve = engine::Curve::Linear(0, 10, 5, 20);
        controller->damageCostCurve = engine::Curve::Linear(0, 40, 5, 90);
        controller->speedUpgradeCurve = engine::Curve::Linear(0, 8, 5, 13);
        controller->speedCostCurve = engine::Curve::Linear(0, 30, 5, 80);
    }
    void TearDown() override {
        SA::SaveData.reset();
        std::filesystem::remove_all(data);
    }
    // The controller's first frame: buttons refreshed, stats pushed.
    void Start() {
        // Activation comes only after all fields and curves are set, so the creation hooks find
        // them filled.
        controller->sceneObject().SetActive(true);
        engine.RunFrame(1.0 / 60);
    }
    // Valid only while the buttons are added in the order of the enum values, as SetUp does.
    UpgradeButton& Button(Type type) const {
        return *controller->upgradeButtons[static_cast<std::size_t>(type)];
    }
    static StandardAssets::SaveData& Save() { return *SA::SaveData; }
    bool Clickable(Type type) const { return Button(type).clickImage->Enabled(); }

    std::filesystem::path data;
    engine::Engine engine;
    UIController* hud = nullptr;
    PlayerBase* base = nullptr;
    UpgradeController* controller = nullptr;
};

// The label names the level to be bought, so saved level 0 reads LEVEL 1. The purchase takes 50 of
// the 120 coins; the remaining 70 are below the next health cost of 100 but above the damage cost
// of 40.
TEST_F(Upgrades, AButtonShowsTheNextLevelAndItsCostAndABuyRaisesTheLevel) {
    Save().coins = 120;
    Start();
    UpgradeButton& health = Button(Type::Health);
    EXPECT_EQ(health.levelText->text, "LEVEL 1");
    EXPECT_EQ(health.costText->text, "50");
    EXPECT_TRUE(Clickable(Type::Health));
    EXPECT_FALSE(health.notEnoughtMoney->ActiveSelf());
    EXPECT_FALSE(health.maxUpgrade->ActiveSelf());

    controller->Upgrade(0);
    EXPECT_EQ(Save().coins, 70);
    EXPECT_EQ(hud->coinText->text, "70");
    EXPECT_EQ(Save().healthLevel, 1);
    EXPECT_EQ(health.levelText->text, "LEVEL 2");
    EXPECT_EQ(health.costText->text, "100");
    // 70 coins no longer buy a health level at 100; the other buttons were refreshed too.
    EXPECT_FALSE(Clickable(Type::Health));
    EXPECT_TRUE(health.notEnoughtMoney->ActiveSelf());
    EXPECT_TRUE(Clickable(Type::Damage));
}

TEST_F(Upgrades, EachButtonRaisesItsOwnUpgradeAndExactlyTheCostLeavesNothing) {
    struct Case {
        int button, coins;
        // A pointer to the member that this button has to raise, so one loop can check three
        // different fields.
        int StandardAssets::SaveData::*level;
    };
    const Case cases[] = {{0, 50, &StandardAssets::SaveData::healthLevel},
                          {1, 40, &StandardAssets::SaveData::damageLevel},
                          {2, 30, &StandardAssets::SaveData::speedLevel}};
    Start();
    for (const auto& c : cases) {
        // Clears the level bought in the previous pass, which would otherwise raise the next cost
        // and the sum checked below.
        Save() = {};
        Save().coins = c.coins;
        controller->UpdateButtons();
        controller->Upgrade(std::to_string(c.button)); // as a click binds it
        // A balance equal to the cost is enough to buy; the comparison must not demand more.
        EXPECT_EQ(Save().coins, 0) << c.button;
        EXPECT_EQ(Save().*c.level, 1) << c.button;
        // A sum of 1 together with the check above shows that no other upgrade was raised.
        EXPECT_EQ(Save().healthLevel + Save().damageLevel + Save().speedLevel, 1) << c.button;
    }
}

// Level 1 on the health curve is 100 + 50 = 150, and 500 coins less the cost of 50 leave 450. The
// file is decoded from disk, so the checks cover what was written and not only the record in
// memory.
TEST_F(Upgrades, APurchaseRefillsTheBaseFromTheHealthCurveAndSavesTheProgress) {
    Save().coins = 500;
    Save().level = 4;
    Start();
    EXPECT_EQ(base->BaseHealth(), 100); // the first frame's stats: health level 0
    controller->Upgrade(0);
    EXPECT_EQ(base->BaseHealth(), 150);
    EXPECT_EQ(base->Health(), 150);
    std::ifstream in(data / "save.data", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto saved = StandardAssets::SaveData::FromBytes(bytes);
    ASSERT_TRUE(saved.data) << saved.error;
    EXPECT_EQ(saved.data->healthLevel, 1);
    EXPECT_EQ(saved.data->coins, 450);
    // The level reached in the game has to pass through the save unchanged.
    EXPECT_EQ(saved.data->level, 4);
    EXPECT_TRUE(saved.data->tutorial2Learned);
}

TEST_F(Upgrades, ARefusedPurchaseOnlyTeachesTheUpgradeStep) {
    Save().coins = 10;
    Start();
    // Starts after the first frame, so the exact comparison below sees only what the purchase
    // logs.
    engine::LogCapture log;
    controller->Upgrade(2);
    EXPECT_EQ(log.Text(), "[info] Not enough money. You have : 10\n");
    EXPECT_TRUE(Save().tutorial2Learned);
    EXPECT_EQ(Save().coins, 10);
    EXPECT_EQ(Save().speedLevel, 0);
    // The tutorial flag is set in memory only; a refusal writes no file.
    EXPECT_FALSE(std::filesystem::exists(data / "save.data"));
}

TEST_F(Upgrades, TheLastKeyOfTheUpgradeCurveIsTheHighestLevel) {
    Save().coins = 1000;
    Start();
    UpgradeButton& health = Button(Type::Health);
    for (int level = 0; level <= 5; ++level) {
        Save().healthLevel = level;
        controller->UpdateButtons();
        // Below the highest level the cost text follows 50 + 50 * level, for example 250 at level
        // 4. Level 5 is left out here and checked after the loop, where the save still holds it.
        if (level < 5) {
            EXPECT_EQ(health.levelText->text, "LEVEL " + std::to_string(level + 1));
            EXPECT_EQ(health.costText->text, std::to_string(50 + 50 * level));
            EXPECT_FALSE(health.IsMax());
        }
    }
    EXPECT_TRUE(health.IsMax());
    EXPECT_EQ(health.levelText->text, "MAX");
    EXPECT_EQ(health.costText->text, "MAX");
    EXPECT_TRUE(health.maxUpgrade->ActiveSelf());
    EXPECT_FALSE(Clickable(Type::Health));
    // The coin comparison still runs at the highest level: cost 300 against the balance.
    EXPECT_FALSE(health.notEnoughtMoney->ActiveSelf());
    // One coin less than the 300 that the cost curve gives at level 5. The texts read MAX, but the
    // `cost` field keeps the number and still decides whether the hint is shown.
    Save().coins = 299;
    controller->UpdateButtons();
    EXPECT_TRUE(health.notEnoughtMoney->ActiveSelf());
    EXPECT_EQ(health.cost, 300);
}

TEST_F(Upgrades, CoinsChangeTheButtonsOnlyWhenTheyAreRefreshed) {
    Save().coins = 10;
    GameManager& manager = engine.CreateObject("GameManager").AddComponent<GameManager>();
    (void)manager;
    Start();
    EXPECT_FALSE(Clickable(Type::Speed));
    // The balance is now 110, well above the speed cost of 30, yet the button stays disabled
    // because UpdateMoney changes only the coins and the counter.
    hud->UpdateMoney(100); // a kill's coins: no refresh
    EXPECT_FALSE(Clickable(Type::Speed));
    // The developer grant on the Space key refreshes them.
    engine::Input::FeedKeyDown(engine::Key::Space);
    engine.RunFrame(1.0 / 60);
    engine::Input::FeedKeyUp(engine::Key::Space);
    engine.RunFrame(1.0 / 60);
    // 10 + 100 + 10000 from one key press.
    EXPECT_EQ(Save().coins, 10110);
    EXPECT_TRUE(Clickable(Type::Speed));
}

} // namespace
