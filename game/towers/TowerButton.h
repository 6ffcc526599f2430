#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Text;
} // namespace engine
class Soldier;

// A card that shows a soldier: its name, its picture and the price of its present level ("MAX" at the
// highest). A shop or a roster can lay several out; the tower market does not need them.
class TowerButton : public engine::Component {
public:
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Image> icon;

    // Shows the card filled with `_unit`.
    void Set(const Soldier& _unit);

    static void Fields(engine::FieldList<TowerButton>& f);
};
