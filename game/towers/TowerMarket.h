#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Image;
class Text;
} // namespace engine
class Soldier;
class Tower;

// The tower market: the dialog a tower plot's market button opens. It shows the plot's soldier with the
// level the next purchase gives and its price, offers the buy button when the coins cover the price (the
// greyed one when not, a sign at the highest level), and buys: the first purchase builds the tower, later
// ones raise the soldier's level. Swiping is off while it is open.
class TowerMarket : public engine::Component {
public:
    // The dialog's display elements.
    struct Info {
        engine::Ref<engine::Image> icon;             // the soldier's picture
        engine::Ref<engine::Text> headerText;        // the soldier's name
        engine::Ref<engine::Text> priceText;         // the price on the buy button
        engine::Ref<engine::Text> priceDisabledText; // the price on the greyed buy button
        engine::Ref<engine::Text> levelText;         // the level the purchase gives
        engine::Ref<engine::Image> moneyIcon;        // the coin beside the price

        static void Fields(engine::FieldList<Info>& f);
    };

    static engine::Ref<TowerMarket> scr;

    engine::Ref<engine::SceneObject> market;   // the dialog's root
    engine::Ref<engine::SceneObject> confirm1; // the buy button, when the coins cover the price
    engine::Ref<engine::SceneObject> confirm2; // the greyed buy button, when they do not
    engine::Ref<engine::SceneObject> exit;     // the close button
    engine::Ref<engine::SceneObject> max;      // the sign at the soldier's highest level
    Info info;
    bool showing = false; // the dialog is open

    // The price of the soldier's next level: its cost curve at level + 1, truncated toward zero.
    static int NextPrice(const Soldier& soldier);

    // Opens the dialog for `_tower`.
    void Show(Tower& _tower);
    // Closes it: the exit button.
    void Hide();
    // The purchase: the buy button.
    void BuyTower();
    // Shows the selected tower's soldier, price and buy state; nothing before a tower was selected.
    void SetInfo();
    // The tower the dialog shows; kept after it closes. Null before it first opened.
    Tower* SelectedTower() const;

    static void Fields(engine::FieldList<TowerMarket>& f);

    void OnCreate() override;

private:
    engine::Ref<Tower> tower;
};
