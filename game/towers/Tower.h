#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Image;
}
class Soldier;

// A tower plot beside the road, for one kind of soldier. Unbought it shows its plot look and a market
// button; the button opens the tower market for it. The first purchase builds the tower and puts the
// soldier on it at level 1; later purchases raise the soldier's level.
class Tower : public engine::Component {
public:
    // Also the index of the soldier's template in `soldiers`.
    enum class SoldierType : std::int32_t {
        Soldier1 = 0,
        Soldier2 = 1,
        Soldier3 = 2,
        Soldier4 = 3,
        Soldier5 = 4
    };

    SoldierType soldierType = SoldierType::Soldier1;
    engine::Ref<engine::Image> marketButton;   // drawn on the plot; hidden while the market is open for it
    engine::Ref<engine::SceneObject> view;     // the look of the unbought plot
    engine::Ref<engine::SceneObject> tower;    // the built tower
    engine::Ref<engine::Transform> towerPoint; // where the soldier stands
    engine::Ref<Soldier> soldier;              // made from its template before the plot's first frame
    std::vector<engine::TemplateRef> soldiers; // one soldier template per type, at the index of its value
    bool bought = false;

    // The market button's click: opens the tower market for this plot.
    void Show();
    // Builds the tower: called by the market's purchase.
    void BuyTower();
    void UpgradeTower();

    static void Fields(engine::FieldList<Tower>& f);

    void OnStart() override;
};

constexpr auto EnumEntries(Tower::SoldierType) {
    using E = Tower::SoldierType;
    return std::array{std::pair{"Soldier1", E::Soldier1}, std::pair{"Soldier2", E::Soldier2},
                      std::pair{"Soldier3", E::Soldier3}, std::pair{"Soldier4", E::Soldier4},
                      std::pair{"Soldier5", E::Soldier5}};
}
