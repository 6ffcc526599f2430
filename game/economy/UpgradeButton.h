#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Image;
class Text;
} // namespace engine

// One of the three upgrade buttons: shows the level the next purchase gives and its cost, whether the
// coins cover it, and "MAX" once the highest level is reached. Its state is worked out only when the
// upgrade controller refreshes the buttons.
class UpgradeButton : public engine::Component {
public:
    // Also the button's index in the controller's list and the upgrade it raises.
    enum class ButtonType : std::int32_t { Health = 0, Damage = 1, Speed = 2 };

    ButtonType type = ButtonType::Health;
    engine::Ref<engine::Image> clickImage;            // enabled only while the upgrade can be bought
    engine::Ref<engine::Text> levelText;              // the next level, or "MAX"
    engine::Ref<engine::Text> costText;               // the cost, or "MAX"
    engine::Ref<engine::SceneObject> notEnoughtMoney; // shown while the cost exceeds the coins
    engine::Ref<engine::SceneObject> maxUpgrade;      // shown once the highest level is reached
    std::int32_t cost = 0;                            // the cost of the next level at the last refresh

    // Recomputes and shows the level, the cost and the state from the saved progress.
    void UpdateButton();

    int Level() const { return level; }
    bool EnoughMoney() const { return enoughtMoney; }
    bool IsMax() const { return max; }

    static void Fields(engine::FieldList<UpgradeButton>& f);

private:
    std::int32_t level = 0; // the saved level of this upgrade at the last refresh
    bool enoughtMoney = false;
    bool max = false;
};

constexpr auto EnumEntries(UpgradeButton::ButtonType) {
    using E = UpgradeButton::ButtonType;
    return std::array{std::pair{"Health", E::Health}, std::pair{"Damage", E::Damage},
                      std::pair{"Speed", E::Speed}};
}
