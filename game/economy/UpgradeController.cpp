/*
 * Sells the permanent upgrades and passes their levels on to play. Upgrade checks the button and
 * the coins, pays through the UIController, raises the saved level, then refreshes the buttons and
 * stats before saving. PlayLevel limits a saved level to the range of its curve, and the buttons
 * read their levels through it. The save record in SA::SaveData is the shared state, and each
 * button holds the price of its next purchase.
 */
#include "game/economy/UpgradeController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/economy/UpgradeButton.h"
#include "game/enemies/PlayerBase.h"
#include "game/player/Player.h"
#include "game/core/GameSounds.h"

using StandardAssets::SA;

engine::Ref<UpgradeController> UpgradeController::scr;

void UpgradeController::Fields(engine::FieldList<UpgradeController>& f) {
    f.Add("upgradeButtons", &UpgradeController::upgradeButtons)
        .Add("healthUpgradeCurve", &UpgradeController::healthUpgradeCurve)
        .Add("healthCostCurve", &UpgradeController::healthCostCurve)
        .Add("damageUpgradeCurve", &UpgradeController::damageUpgradeCurve)
        .Add("damageCostCurve", &UpgradeController::damageCostCurve)
        .Add("speedUpgradeCurve", &UpgradeController::speedUpgradeCurve)
        .Add("speedCostCurve", &UpgradeController::speedCostCurve);
}

void UpgradeController::OnCreate() {
    scr = this;
}

void UpgradeController::OnStart() {
    // Fills in each button's cost, which Upgrade reads when a purchase is made.
    UpdateButtons();
    // The first refresh of the car builds its parts from the saved levels.
    UpdateStats();
}

void UpgradeController::Upgrade(const std::string& button) {
    int index = 0;
    const char* end = button.data() + button.size();
    const auto [at, error] = std::from_chars(button.data(), end, index);
    // The whole text must be one number: "1" passes, while "1x", " 1" and an empty text are
    // refused. Whether the number belongs to a button is checked by the overload called below.
    if (button.empty() || error != std::errc() || at != end) {
        engine::Log::Error("UpgradeController: '" + button + "' is not an upgrade button number (0, 1 or 2)");
        return;
    }
    Upgrade(index);
}

void UpgradeController::Upgrade(int button) {
    // Creates the record if there is none, so the tutorial flag and the new level have somewhere
    // to go.
    if (!SA::SaveData) SA::SaveData = std::make_shared<StandardAssets::SaveData>();
    StandardAssets::SaveData& save = *SA::SaveData;
    // First of all: even a refused purchase teaches the upgrade step of the tutorial.
    save.tutorial2Learned = true;
    // An index outside the list and an entry whose button is gone both end up as null and are
    // refused together below.
    const UpgradeButton* pressed = button >= 0 && static_cast<std::size_t>(button) < upgradeButtons.size()
                                       ? upgradeButtons[static_cast<std::size_t>(button)].Get()
                                       : nullptr;
    if (!pressed) {
        engine::Log::Error("UpgradeController: no upgrade button " + std::to_string(button) + " (it has " +
                           std::to_string(upgradeButtons.size()) + ")");
        return;
    }
    // This is the price from the button's last refresh, the same one the player sees; it is not
    // worked out again here.
    const int cost = pressed->cost;
    if (cost > save.coins) {
        engine::Log::Info("Not enough money. You have : " + std::to_string(save.coins));
        return;
    }
    // Payment comes before the level is raised, so without a UIController the function leaves with
    // the level unchanged.
    if (UIController* hud = UIController::scr.Get()) {
        hud->UpdateMoney(-cost);
    } else {
        engine::Log::Warning("UpgradeController: no UIController to pay through; nothing is bought");
        return;
    }
    switch (button) {
    case 0:
        save.healthLevel = StandardAssets::SaveData::Add(save.healthLevel, 1);
        break;
    case 1:
        save.damageLevel = StandardAssets::SaveData::Add(save.damageLevel, 1);
        break;
    case 2:
        save.speedLevel = StandardAssets::SaveData::Add(save.speedLevel, 1);
        break;
    default:
        break;
    }
    GameSounds::Play(GameSound::UpgradeBought);
    // Runs after the level has gone up, so the button moves on to the next price. Without it the
    // next purchase would be charged the old cost.
    UpdateButtons();
    UpdateStats();
    // Saving comes last, once the record holds the new level.
    SA::Save();
}

void UpgradeController::UpdateButtons() {
    for (const auto& b : upgradeButtons)
        if (UpgradeButton* button = b.Get()) button->UpdateButton();
}

int UpgradeController::PlayLevel(int which) {
    static const char* const kNames[] = {"healthLevel", "damageLevel", "speedLevel"};
    // Without a save every upgrade counts as level 0. The range check also protects the lookups by
    // `which` in the arrays of this function.
    if (which < 0 || which > 2 || !SA::SaveData) return 0;
    const StandardAssets::SaveData& save = *SA::SaveData;
    const int saved = which == 0 ? save.healthLevel : which == 1 ? save.damageLevel : save.speedLevel;
    int highest = kMaxLevelWithoutCurve;
    if (const UpgradeController* c = scr.Get()) {
        const engine::Curve& curve = which == 0   ? c->healthUpgradeCurve
                                     : which == 1 ? c->damageUpgradeCurve
                                                  : c->speedUpgradeCurve;
        if (!curve.Empty()) {
            const float last = curve.LastKeyTime();
            // The key time is limited before the cast because converting a float too large for an
            // int is undefined. A last key at 5 gives 5, a negative one gives 0, and one that is
            // not finite also gives 0.
            highest = std::isfinite(last) ? static_cast<int>(std::clamp(last, 0.0f, 1e6f)) : 0;
        }
    }
    // With a last key at 10, a saved 12 is played as 10 and a saved -3 as 0. Only the returned
    // value is limited; the record is left alone.
    const int played = std::clamp(saved, 0, highest);
    // Static, so the single warning per upgrade holds for the whole run and not per controller,
    // however often the buttons refresh.
    static bool warned[3] = {};
    if (played != saved && !warned[which]) {
        warned[which] = true;
        engine::Log::Warning("SA: The saved " + std::string(kNames[which]) + " " + std::to_string(saved) +
                             " is outside the upgrade's levels 0 to " + std::to_string(highest) + "; level " +
                             std::to_string(played) + " is played, and the save file keeps its value");
    }
    return played;
}

void UpgradeController::UpdateStats() {
    // The car and the base are each skipped if absent. The base is handed the health curve, while
    // the car's call gets no arguments.
    if (Player* player = Player::scr.Get()) player->UpdateStats();
    if (PlayerBase* base = PlayerBase::scr.Get()) base->UpdateStats(healthUpgradeCurve);
}
