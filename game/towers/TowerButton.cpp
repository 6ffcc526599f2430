#include "game/towers/TowerButton.h"

#include <string>

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/SceneObject.h"
#include "game/towers/LevelValue.h"
#include "game/towers/Soldier.h"

void TowerButton::Fields(engine::FieldList<TowerButton>& f) {
    f.Add("headerText", &TowerButton::headerText)
        .Add("priceText", &TowerButton::priceText)
        .Add("icon", &TowerButton::icon);
}

void TowerButton::Set(const Soldier& _unit) {
    sceneObject().SetActive(true);
    if (headerText) headerText->text = _unit.header;
    // The card prices the level the soldier has, not the next one as the market does.
    if (priceText)
        priceText->text = _unit.Max() ? "MAX" : std::to_string(LevelInt(_unit.costCurve, _unit.level));
    if (icon) icon->sprite = _unit.icon;
}
