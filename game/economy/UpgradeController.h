#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

class UpgradeButton;

// The three permanent upgrades bought with coins: health (the base's full health and the car's armour),
// damage (the car's ramming damage) and speed (the car's travel speed). It owns each upgrade's stat
// curve and cost curve, performs a purchase, and pushes the saved levels into the car and the base.
class UpgradeController : public engine::Component {
public:
    static engine::Ref<UpgradeController> scr;

    // Element i is the button of type i: buying with button i reads its cost and raises upgrade i.
    std::vector<engine::Ref<UpgradeButton>> upgradeButtons;
    engine::Curve healthUpgradeCurve; // base health at a health level; its last key is the highest level
    engine::Curve healthCostCurve;    // cost of the next health level, at the present one
    engine::Curve damageUpgradeCurve; // car damage at a damage level
    engine::Curve damageCostCurve;
    engine::Curve speedUpgradeCurve; // car speed at a speed level
    engine::Curve speedCostCurve;

    // Buys the next level of upgrade `button` (0 health, 1 damage, 2 speed): a click of that button.
    void Upgrade(int button);
    // The same with the button's number as text, as content binds a click ("0", "1", "2").
    void Upgrade(const std::string& button);
    // Refreshes every button, in list order.
    void UpdateButtons();
    // The car and then the base take the saved levels.
    void UpdateStats();

    // Highest level any upgrade is played at when no upgrade curve says otherwise.
    static constexpr int kMaxLevelWithoutCurve = 1000;
    // The saved level of upgrade `which` (0 health, 1 damage, 2 speed) as play uses it: within 0 and the
    // upgrade curve's last key. A saved value outside is played at the nearest end, with one warning per
    // upgrade; the record keeps what it holds.
    static int PlayLevel(int which);

    static void Fields(engine::FieldList<UpgradeController>& f);

    void OnCreate() override;
    void OnStart() override;
};
