// Switching the game scene's panels by role.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelTypeHolder.h"

using namespace StandardAssets;

namespace {

// Builds panels by hand below one root with a PanelManager and checks which of them are active
// after a switch by role. A test makes its panels first and then runs one frame, in which the
// manager sets the opening state; after that it calls the manager's methods directly, and their
// effect is visible without another frame.
class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        root = &eng.CreateObject("Canvas");
        manager = &root->AddComponent<PanelManager>();
        hidden = &eng.CreateObject("Hidden", &root->transform());
        hidden->SetActive(false);
    }
    // Hangs the panel below root, or below the given parent; hidden is the inactive parent used to
    // check that the search reaches into switched-off branches.
    engine::SceneObject& Panel(const char* name, PanelType type, engine::SceneObject* parent = nullptr) {
        auto& o = eng.CreateObject(name, &(parent ? parent : root)->transform());
        o.AddComponent<PanelTypeHolder>().panelType = type;
        return o;
    }
    engine::Engine eng;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* hidden = nullptr;
    PanelManager* manager = nullptr;
};

TEST_F(Panels, FirstFrameShowsOnlyMenuAndCoinsAndFindsPanelsBelowInactiveParents) {
    auto& menu = Panel("Menu", PanelType::menu);
    auto& coins = Panel("Coins", PanelType::coins, hidden); // below an inactive parent
    auto& game = Panel("Game", PanelType::game);
    auto& win = Panel("Win", PanelType::win);
    eng.RunFrame(1.0 / 60);
    EXPECT_TRUE(menu.ActiveSelf());
    EXPECT_TRUE(coins.ActiveSelf());
    EXPECT_FALSE(game.ActiveSelf());
    // New objects start active, so Game and Win are off because the manager switched them off.
    EXPECT_FALSE(win.ActiveSelf());
}

TEST_F(Panels, GameAndEndPanelsLeaveTheOthersAsTheyWere) {
    auto& menu = Panel("Menu", PanelType::menu);
    auto& coins = Panel("Coins", PanelType::coins);
    auto& game = Panel("Game", PanelType::game);
    auto& level = Panel("Level", PanelType::level);
    auto& lose = Panel("Lose", PanelType::lose);
    auto& settings = Panel("Settings", PanelType::settings);
    eng.RunFrame(1.0 / 60);
    // Switched on by hand so that GamePanel has something to leave alone; the first frame had
    // hidden it.
    settings.SetActive(true);
    manager->GamePanel();
    EXPECT_FALSE(menu.ActiveSelf());
    EXPECT_TRUE(game.ActiveSelf() && level.ActiveSelf() && settings.ActiveSelf() && coins.ActiveSelf());
    manager->LosePanel();
    // LosePanel takes down game and level together, while coins stays as it was.
    EXPECT_FALSE(game.ActiveSelf() || level.ActiveSelf());
    EXPECT_TRUE(lose.ActiveSelf() && coins.ActiveSelf());
}

TEST_F(Panels, AMissingRoleWarnsAndTheRestGoesOn) {
    auto& menu = Panel("Menu", PanelType::menu);
    auto& firstWin = Panel("Win", PanelType::win);
    auto& secondWin = Panel("Win 2", PanelType::win);
    eng.RunFrame(1.0 / 60);
    // Capturing starts after the first frame, so the warning about coins checked below has to come
    // from MenuPanel and not from the opening switch.
    engine::LogCapture log;
    manager->Activate(PanelType::dev, true);
    EXPECT_TRUE(log.Contains("[warning] SA: Panel not found: dev")) << log.Text();
    manager->MenuPanel();
    EXPECT_TRUE(log.Contains("[warning] SA: Panel not found: coins")) << log.Text();
    // The missing coins panel must not keep the menu, which does exist, from being shown.
    EXPECT_TRUE(menu.ActiveSelf());
    manager->Activate(PanelType::win, true); // only the first of a role is switched
    EXPECT_TRUE(firstWin.ActiveSelf());
    EXPECT_FALSE(secondWin.ActiveSelf());
}

} // namespace
