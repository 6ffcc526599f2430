#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Highlight.h"
#include "engine/render/ParticleEffect.h"
#include "game/player/CarPart.h"

// One car model: its upgradeable parts and its exhaust effects.
class Car : public engine::Component {
public:
    engine::Ref<engine::Highlight> carHighlight; // the whole model's outline; refreshed after part changes
    std::vector<engine::Ref<CarPart>>
        healthParts; // armour pieces, shown one by one as the health level rises
    std::vector<engine::Ref<CarPart>> damageParts; // weapon pieces, index = damage level
    std::vector<engine::Ref<CarPart>> speedParts;  // the wheels
    std::vector<engine::Ref<engine::ParticleEffect>> exhausts;

    // Plays (true) or stops (false) every exhaust effect.
    void Exhaust(bool active);

    static void Fields(engine::FieldList<Car>& f) {
        f.Add("carHighlight", &Car::carHighlight)
            .Add("healthParts", &Car::healthParts)
            .Add("damageParts", &Car::damageParts)
            .Add("speedParts", &Car::speedParts)
            .Add("exhausts", &Car::exhausts);
    }
};
