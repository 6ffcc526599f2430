// Tower plots and the tower market: what the dialog shows for a plot's next level, the purchase that
// builds the tower and the ones that raise the soldier, and swipes while the dialog is open.
#include "TowerWorld.h"

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "game/towers/Gun.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/towers/TowerButton.h"
#include "game/towers/TowerMarket.h"

namespace {

// Each test starts from a TowerMarket wired by hand to bare child objects, so the outcome can be
// read straight from label texts, active flags and the saved coins. Plots come from MakePlot, and
// a test sets the balance before Tower::Show, which selects the plot and fills in the dialog.
// BuyTower and Hide take no tower and act on the selected one. Coins changed through the HUD reach
// the open dialog too, while a direct write to Save().coins is only a starting value.
class Market : public TowerWorld {
protected:
    void SetUp() override {
        TowerWorld::SetUp();
        // The car's swipe switch; the car itself does nothing here.
        engine::SceneObject& car = engine.CreateObject("Player");
        move = &car.AddComponent<GridMovement>();
        move->SetEnabled(false);
        Player& player = car.AddComponent<Player>();
        player.gridMovement = move;
        player.SetEnabled(false);
        // Swipes start allowed, so a later false can only come from the market or from the test
        // itself.
        move->swipeCheck = true;

        engine::SceneObject& root = engine.CreateObject("Tower Market");
        dialog = &Child("Dialog", root);
        // The dialog starts closed, so finding it active after Show proves that Show opened it.
        dialog->SetActive(false);
        // The component sits on the root and not on the dialog, so switching the dialog off does
        // not switch off the market as well.
        market = &root.AddComponent<TowerMarket>();
        market->market = dialog;
        market->confirm1 = &Child("Buy", *dialog);
        market->confirm2 = &Child("Buy Disabled", *dialog);
        market->exit = &Child("Close", *dialog);
        market->max = &Child("Max", *dialog);
        market->info.icon = &Child("Icon", *dialog).AddComponent<engine::Image>();
        market->info.headerText = &Child("Header", *dialog).AddComponent<engine::Text>();
        // Each confirm button carries its own price label, and the coin image belongs to the first
        // button only. Both buttons must be assigned before these lines, which reach their objects
        // through them.
        market->info.priceText =
            &Child("Price", market->confirm1->transform().Owner()).AddComponent<engine::Text>();
        market->info.priceDisabledText =
            &Child("Price", market->confirm2->transform().Owner()).AddComponent<engine::Text>();
        market->info.levelText = &Child("Level", *dialog).AddComponent<engine::Text>();
        market->info.moneyIcon =
            &Child("Coin", market->confirm1->transform().Owner()).AddComponent<engine::Image>();
    }
    engine::SceneObject& Child(const std::string& name, engine::SceneObject& parent) {
        return engine.CreateObject(name, &parent.transform());
    }
    // The shipped plot with its soldier made, priced 100 for level 1 and 250 for level 2.
    Tower& MakePlot() {
        engine::SceneObject* o = engine.Instantiate("Towers/Tower Plot");
        EXPECT_NE(o, nullptr);
        Tower& t = *o->GetComponent<Tower>();
        // Let the plot's start-up run before the soldier is used: the curves below are written
        // through t.soldier, which must be set by then.
        Frames(1);
        EXPECT_TRUE(t.soldier);
        // Fixed curves keep the expected prices independent of the template's own numbers. The
        // dialog reads the cost at the soldier's level plus one, so level 0 gives 100 and level 1
        // gives 250. Both curves end at key 3, and the damage curve's last key sets the highest
        // level.
        t.soldier->costCurve = engine::Curve({{1, 100}, {2, 250}, {3, 400}});
        t.soldier->damageCurve = engine::Curve({{1, 5}, {2, 8}, {3, 12}});
        return t;
    }
    // An empty reference counts as hidden. ActiveSelf ignores the parents, so a button can count
    // as shown while the dialog around it is closed.
    bool Shown(const engine::Ref<engine::SceneObject>& o) const { return o && o->ActiveSelf(); }
    std::string PriceText() const { return market->info.priceText->text; }

    GridMovement* move = nullptr;
    engine::SceneObject* dialog = nullptr;
    TowerMarket* market = nullptr;
};

TEST_F(Market, APlotStartsUnboughtWithItsSoldierMadeAndHidden) {
    Tower& t = MakePlot();
    EXPECT_FALSE(t.bought);
    EXPECT_TRUE(t.view->ActiveSelf());
    EXPECT_FALSE(t.tower->ActiveSelf());
    EXPECT_TRUE(t.marketButton->sceneObject().ActiveInHierarchy());
    EXPECT_FALSE(t.soldier->sceneObject().ActiveSelf());
    EXPECT_EQ(t.soldier->transform().Parent(), t.towerPoint.Get());
    // Level 0 means not bought yet, which is why the dialog first offers "LVL 1".
    EXPECT_EQ(t.soldier->level, 0);
}

TEST_F(Market, TheFirstPurchaseBuildsTheTowerAndTheDialogMovesOnToTheNextLevel) {
    Tower& t = MakePlot();
    // 150 pays for level 1 and leaves 50, short of the 250 for level 2, so a single purchase takes
    // the dialog through both button states.
    Save().coins = 150;
    t.Show();
    EXPECT_TRUE(dialog->ActiveSelf());
    EXPECT_TRUE(market->showing);
    EXPECT_TRUE(market->info.moneyIcon->sceneObject().ActiveSelf());
    EXPECT_EQ(PriceText(), "100");
    EXPECT_EQ(market->info.priceText->alignment, engine::TextAnchor::MiddleRight); // beside its coin
    EXPECT_EQ(market->info.levelText->text, "LVL 1");
    EXPECT_EQ(market->info.headerText->text, t.soldier->header);
    EXPECT_EQ(market->info.icon->sprite, t.soldier->icon);
    EXPECT_TRUE(Shown(market->confirm1));
    EXPECT_FALSE(Shown(market->confirm2));
    EXPECT_FALSE(Shown(market->max));

    market->BuyTower();
    EXPECT_EQ(Save().coins, 50);
    EXPECT_EQ(coinText->text, "50");
    EXPECT_TRUE(t.bought);
    EXPECT_TRUE(t.tower->ActiveSelf());
    EXPECT_FALSE(t.view->ActiveSelf());
    EXPECT_TRUE(t.soldier->sceneObject().ActiveInHierarchy());
    EXPECT_EQ(t.soldier->level, 1);
    // The gun's bullet pool is full once the purchase has activated the soldier, so it holds
    // poolCount bullets before any shot is checked.
    EXPECT_EQ(t.soldier->gun->bullets.size(), static_cast<std::size_t>(t.soldier->gun->poolCount));
    // Still open, now for level 2, which 50 coins do not buy.
    EXPECT_TRUE(market->showing);
    // Both labels get the new price, including the one on the button that is now hidden.
    EXPECT_EQ(PriceText(), "250");
    EXPECT_EQ(market->info.priceDisabledText->text, "250");
    EXPECT_EQ(market->info.levelText->text, "LVL 2");
    EXPECT_FALSE(Shown(market->confirm1));
    EXPECT_TRUE(Shown(market->confirm2));
}

TEST_F(Market, LaterPurchasesRaiseTheSoldierAndTheHighestLevelShowsMax) {
    Tower& t = MakePlot();
    // Enough for every level: 1000 - 100 - 250 - 400 leaves the 250 checked below, so no purchase
    // here fails for lack of coins.
    Save().coins = 1000;
    t.Show();
    market->BuyTower(); // level 1, 900 left
    market->BuyTower(); // level 2, 650 left
    EXPECT_EQ(t.soldier->level, 2);
    EXPECT_FALSE(t.soldier->Max());
    market->BuyTower(); // level 3, the last key of the damage curve
    EXPECT_EQ(Save().coins, 250);
    ASSERT_TRUE(t.soldier->Max());
    EXPECT_EQ(PriceText(), "MAX");
    EXPECT_EQ(market->info.levelText->text, "MAX");
    // With the coin image hidden the text no longer has to sit beside it, so it moves from the
    // right to the centre.
    EXPECT_EQ(market->info.priceText->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(market->info.moneyIcon->sceneObject().ActiveSelf());
    EXPECT_FALSE(Shown(market->confirm1));
    EXPECT_FALSE(Shown(market->confirm2));
    EXPECT_TRUE(Shown(market->max));
    // The price of the level after the highest: the cost curve held at its last key.
    EXPECT_EQ(market->info.priceDisabledText->text, "400");
}

TEST_F(Market, CoinsArrivingWhileTheDialogIsOpenSwitchToTheBuyButtonAtOnce) {
    Tower& t = MakePlot();
    Save().coins = 90;
    t.Show();
    EXPECT_FALSE(Shown(market->confirm1));
    EXPECT_TRUE(Shown(market->confirm2));
    EXPECT_EQ(market->info.priceDisabledText->text, "100");
    // 90 + 10 is exactly the price of 100, so this also pins the boundary: a balance equal to the
    // price is enough. Show is not called again; the coin change alone refreshes the buttons.
    hud->UpdateMoney(10); // a zombie's coins arrive
    EXPECT_TRUE(Shown(market->confirm1));
    EXPECT_FALSE(Shown(market->confirm2));
}

TEST_F(Market, TooFewCoinsRefuseThePurchaseWithTheBalanceInTheLog) {
    Tower& t = MakePlot();
    Save().coins = 90;
    t.Show();
    // Capturing starts after Show, so the exact comparison below covers only what BuyTower logs.
    engine::LogCapture log;
    market->BuyTower();
    EXPECT_EQ(log.Text(), "[info] Not enough money. You have : 90\n");
    EXPECT_EQ(Save().coins, 90);
    EXPECT_FALSE(t.bought);
    EXPECT_EQ(t.soldier->level, 0);
}

TEST_F(Market, OpeningStopsSwipesAndHidesTheButtonClosingRestoresBoth) {
    Tower& t = MakePlot();
    // A second plot shows that opening the market hides the button of the selected plot alone.
    Tower& other = MakePlot();
    engine::SceneObject& button = t.marketButton->sceneObject();
    t.Show();
    EXPECT_FALSE(move->swipeCheck);
    EXPECT_FALSE(button.ActiveSelf());
    EXPECT_TRUE(other.marketButton->sceneObject().ActiveSelf());
    market->Hide();
    EXPECT_TRUE(move->swipeCheck);
    EXPECT_TRUE(button.ActiveSelf());
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_FALSE(market->showing);
    EXPECT_EQ(market->SelectedTower(), &t); // kept after closing
}

TEST_F(Market, AMarketClosedAfterTheLevelEndedLeavesTheCarStill) {
    // The level is won while the dialog is open; the player closes it before the win panel comes.
    Tower& t = MakePlot();
    t.Show();
    StandardAssets::SA::SetIsGame(false);
    move->swipeCheck = false; // the end of the level stops swipes
    // Unlike in the test above, the game is no longer in play, so Hide closes the dialog but must
    // not turn swipes back on.
    market->Hide();
    EXPECT_FALSE(move->swipeCheck);
    EXPECT_FALSE(market->showing);
}

TEST_F(Market, BeforeAnyPlotWasOpenedCoinChangesLeaveTheDialogAlone) {
    // A marker no refresh would write: if the coin change touched the dialog, this text would be
    // replaced.
    market->info.priceText->text = "untouched";
    hud->UpdateMoney(500);
    EXPECT_EQ(PriceText(), "untouched");
    engine::LogCapture log;
    // With no plot selected the purchase does nothing and logs nothing. The 500 coins rule out a
    // refusal for lack of money, which would have left a line in the log.
    market->BuyTower();
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Save().coins, 500);
}

TEST_F(Market, ACardShowsTheSoldiersPresentPriceOrMax) {
    Tower& t = MakePlot();
    engine::SceneObject& card = engine.CreateObject("Card");
    TowerButton& button = card.AddComponent<TowerButton>();
    button.headerText = &Child("Header", card).AddComponent<engine::Text>();
    button.priceText = &Child("Price", card).AddComponent<engine::Text>();
    button.icon = &Child("Icon", card).AddComponent<engine::Image>();
    // The card starts hidden so that the check after Set proves that Set itself shows it.
    card.SetActive(false);
    Save().coins = 1000;
    t.Show();
    market->BuyTower(); // level 1
    button.Set(*t.soldier);
    EXPECT_TRUE(card.ActiveSelf());
    EXPECT_EQ(button.headerText->text, t.soldier->header);
    EXPECT_EQ(button.priceText->text, "100"); // what level 1 cost, not the next level's 250
    EXPECT_EQ(button.icon->sprite, t.soldier->icon);
    market->BuyTower();
    market->BuyTower(); // level 3, the highest
    button.Set(*t.soldier);
    EXPECT_EQ(button.priceText->text, "MAX");
}

} // namespace
