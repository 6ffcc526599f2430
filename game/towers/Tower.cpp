/*
 * Creates the plot's soldier up front and keeps it hidden until the purchase. OnStart instantiates
 * the template chosen by soldierType and switches the soldier and the built tower off; BuyTower
 * later switches them on and hides the plot's look, and UpgradeTower passes a further level to the
 * soldier. A plot without a soldier still builds its tower.
 */
#include "game/towers/Tower.h"

#include <string>

#include "engine/canvas/Image.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/towers/Soldier.h"
#include "game/towers/TowerMarket.h"

void Tower::Fields(engine::FieldList<Tower>& f) {
    f.Add("soldierType", &Tower::soldierType)
        .Add("marketButton", &Tower::marketButton)
        .Add("view", &Tower::view)
        .Add("tower", &Tower::tower)
        .Add("towerPoint", &Tower::towerPoint)
        .Add("soldier", &Tower::soldier)
        .Add("soldiers", &Tower::soldiers)
        .Add("bought", &Tower::bought);
}

void Tower::OnStart() {
    const auto index = static_cast<std::size_t>(soldierType);
    // Also catches a negative enum value, which the cast turns into a huge index.
    if (index >= soldiers.size() || soldiers[index].Empty()) {
        engine::Log::Error("Tower '" + sceneObject().name + "' has no soldier template for " +
                           engine::EnumName(soldierType) + " (soldiers has " +
                           std::to_string(soldiers.size()) +
                           "); it can be built but nobody will stand on it");
    } else if (engine::SceneObject* copy =
                   engine::Instantiate(soldiers[index].name, towerPoint ? towerPoint.Get() : &transform())) {
        soldier = copy->GetComponent<Soldier>();
        if (!soldier) {
            engine::Log::Error(soldiers[index].name + " has no Soldier on its root; tower '" +
                               sceneObject().name + "' stays without a soldier");
            engine::Destroy(*copy);
        }
    }
    if (Soldier* s = soldier.Get()) s->sceneObject().SetActive(false);
    if (tower) tower->SetActive(false);
}

void Tower::Show() {
    TowerMarket* market = TowerMarket::scr.Get();
    // Leaves before the button is hidden: it is the market's Hide that brings the button back.
    if (!market) return;
    if (marketButton) marketButton->sceneObject().SetActive(false);
    market->Show(*this);
}

void Tower::BuyTower() {
    bought = true;
    if (tower) tower->SetActive(true);
    Soldier* s = soldier.Get();
    if (s) s->Buy();
    if (view) view->SetActive(false);
    // Buy applies the values of the level before the purchase; this raises the level, from 0 to 1
    // with the default, and applies them again.
    if (s) s->Upgrade();
}

void Tower::UpgradeTower() {
    if (Soldier* s = soldier.Get()) s->Upgrade();
}
