/*
 * Sells towers and soldier levels through one dialog, reached through scr. Show stores the plot,
 * fills the display with SetInfo and opens it; BuyTower checks the coins, pays through the HUD,
 * then builds or upgrades, and calls SetInfo again for the next offer. Hide closes the dialog but
 * keeps the selected plot. Both Show and Hide also set the swipe switch of the player's car.
 */
#include "game/towers/TowerMarket.h"

#include <string>

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "game/towers/LevelValue.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/core/GameSounds.h"

using StandardAssets::SA;

engine::Ref<TowerMarket> TowerMarket::scr;

namespace {

int Coins() {
    return SA::SaveData ? SA::SaveData->coins : 0;
}

// The master switch of swipe input on the player's car.
void SetSwipes(bool on) {
    if (Player* player = Player::scr.Get())
        if (GridMovement* move = player->gridMovement.Get()) move->swipeCheck = on;
}

void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

} // namespace

void TowerMarket::Info::Fields(engine::FieldList<Info>& f) {
    f.Add("icon", &Info::icon)
        .Add("headerText", &Info::headerText)
        .Add("priceText", &Info::priceText)
        .Add("priceDisabledText", &Info::priceDisabledText)
        .Add("levelText", &Info::levelText)
        .Add("moneyIcon", &Info::moneyIcon);
}

void TowerMarket::Fields(engine::FieldList<TowerMarket>& f) {
    f.Add("market", &TowerMarket::market)
        .Add("confirm1", &TowerMarket::confirm1)
        .Add("confirm2", &TowerMarket::confirm2)
        .Add("exit", &TowerMarket::exit)
        .Add("max", &TowerMarket::max)
        .Add("info", &TowerMarket::info)
        .Add("showing", &TowerMarket::showing);
}

void TowerMarket::OnCreate() {
    scr = this;
}

Tower* TowerMarket::SelectedTower() const {
    return tower.Get();
}

int TowerMarket::NextPrice(const Soldier& soldier) {
    // With the default level 0, the first purchase reads the curve at 1.
    return LevelInt(soldier.costCurve, soldier.level + 1);
}

void TowerMarket::Show(Tower& _tower) {
    SetSwipes(false);
    // Must be set before SetInfo, which reads the plot from this member.
    tower = &_tower;
    SetInfo();
    SetActive(market, true);
    showing = true;
}

void TowerMarket::Hide() {
    // Swipes come back only while a level is played: a market closed after the level has ended (in the
    // second before the win panel) must not let the car drive under the end panel or in the menu.
    SetSwipes(SA::IsGame());
    SetActive(market, false);
    if (Tower* t = tower.Get(); t && t->marketButton) t->marketButton->sceneObject().SetActive(true);
    showing = false;
}

void TowerMarket::BuyTower() {
    Tower* t = tower.Get();
    Soldier* soldier = t ? t->soldier.Get() : nullptr;
    if (!soldier) return; // nothing selected, or a plot without a soldier: nothing to sell
    // Read before the purchase: Upgrade raises the level, after which the same call gives the
    // price of the following one.
    const int price = NextPrice(*soldier);
    if (Coins() < price) {
        engine::Log::Info("Not enough money. You have : " + std::to_string(Coins()));
        return;
    }
    UIController* hud = UIController::scr.Get();
    // The last check that can refuse; only past it are coins taken and the level raised, so a
    // refusal changes neither.
    if (!hud) {
        engine::Log::Warning("TowerMarket: no UIController to pay through; nothing is bought");
        return;
    }
    hud->UpdateMoney(-price);
    if (t->bought) {
        soldier->Upgrade();
        GameSounds::Play(GameSound::UpgradeBought);
    } else {
        t->BuyTower();
        GameSounds::Play(GameSound::TowerBought);
    }
    // The dialog stays open, so price, level and buttons must move on to the next offer.
    SetInfo();
}

void TowerMarket::SetInfo() {
    Tower* t = tower.Get();
    const Soldier* soldier = t ? t->soldier.Get() : nullptr;
    if (!soldier) return;
    const int next = soldier->level + 1;
    const int price = NextPrice(*soldier);
    const bool atMax = soldier->Max();
    if (atMax) {
        SetActive(confirm1, false);
        SetActive(confirm2, false);
        SetActive(max, true);
    } else {
        // Exactly one of the two buttons is switched on: with a price of 50, 50 coins give
        // confirm1 and 49 give confirm2. This matches the coin test in BuyTower.
        SetActive(confirm1, price <= Coins());
        SetActive(confirm2, price > Coins());
        SetActive(max, false);
    }
    if (info.moneyIcon) info.moneyIcon->sceneObject().SetActive(!atMax);
    // At the highest level the coin is hidden, so "MAX" is centred; a price is aligned right to go
    // with the coin.
    if (info.priceText)
        info.priceText->alignment =
            atMax ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleRight;
    if (info.icon) info.icon->sprite = soldier->icon;
    if (info.headerText) info.headerText->text = soldier->header;
    if (info.priceText) info.priceText->text = atMax ? "MAX" : std::to_string(price);
    if (info.priceDisabledText) info.priceDisabledText->text = std::to_string(price);
    // Names the level being sold, not the present one: a soldier at level 0 reads "LVL 1".
    if (info.levelText) info.levelText->text = atMax ? "MAX" : "LVL " + std::to_string(next);
}
