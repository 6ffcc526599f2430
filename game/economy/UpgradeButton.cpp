/*
 * Works out what an upgrade button shows from the controller's curves and the saved progress. The
 * level comes from UpgradeController::PlayLevel, so the button agrees with the level used in play.
 * The stored cost is more than display: UpgradeController::Upgrade charges it, so a refresh has to
 * come before a purchase.
 */
#include "game/economy/UpgradeButton.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "game/core/SA.h"
#include "game/economy/UpgradeController.h"

using StandardAssets::SA;

namespace {

// A cost is the whole number the curve gives (engine::Curve::Whole).
std::int32_t CostAt(const engine::Curve& curve, int level) {
    return curve.EvaluateWhole(static_cast<float>(level));
}

void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

} // namespace

void UpgradeButton::Fields(engine::FieldList<UpgradeButton>& f) {
    f.Add("type", &UpgradeButton::type)
        .Add("clickImage", &UpgradeButton::clickImage)
        .Add("levelText", &UpgradeButton::levelText)
        .Add("costText", &UpgradeButton::costText)
        .Add("notEnoughtMoney", &UpgradeButton::notEnoughtMoney)
        .Add("maxUpgrade", &UpgradeButton::maxUpgrade)
        .Add("cost", &UpgradeButton::cost);
}

void UpgradeButton::UpdateButton() {
    // A default record stands in while no save exists, so the coins can be compared without
    // creating a save here.
    const StandardAssets::SaveData fresh;
    const StandardAssets::SaveData& save = SA::SaveData ? *SA::SaveData : fresh;
    // Without a controller the level, cost and maximum keep their last values, while the coins are
    // still compared and the display is still updated.
    if (const UpgradeController* c = UpgradeController::scr.Get()) {
        const engine::Curve* upgrade = nullptr;
        const engine::Curve* price = nullptr;
        switch (type) {
        case ButtonType::Health:
            level = UpgradeController::PlayLevel(0), upgrade = &c->healthUpgradeCurve,
            price = &c->healthCostCurve;
            break;
        case ButtonType::Damage:
            level = UpgradeController::PlayLevel(1), upgrade = &c->damageUpgradeCurve,
            price = &c->damageCostCurve;
            break;
        case ButtonType::Speed:
            level = UpgradeController::PlayLevel(2), upgrade = &c->speedUpgradeCurve,
            price = &c->speedCostCurve;
            break;
        }
        // A type outside the three keeps the values of the last refresh.
        if (upgrade) {
            // The cost curve is read at the present level and gives the price of the step to the
            // next one.
            cost = CostAt(*price, level);
            // The upgrade curve's last key marks the highest level: with that key at 5, level 4
            // can still be raised and level 5 is the maximum.
            max = upgrade->LastKeyTime() <= static_cast<float>(level);
        }
    }
    enoughtMoney = cost <= save.coins;
    SetActive(notEnoughtMoney, cost > save.coins);
    SetActive(maxUpgrade, max);
    if (engine::Image* image = clickImage.Get()) image->SetEnabled(enoughtMoney && !max);
    // Shows the level being bought, so a saved level of 0 reads "LEVEL 1".
    if (levelText) levelText->text = max ? "MAX" : "LEVEL " + std::to_string(level + 1);
    if (costText) costText->text = max ? "MAX" : std::to_string(cost);
}
