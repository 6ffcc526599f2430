#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// The looks of an obstacle; also the index of the look's child object.
enum class Obstacles : std::int32_t {
    Box = 0,
    Brick = 1,
    Container = 2,
    Crate = 3,
    Stone = 4,
    TrashBag = 5,
    TrashBin = 6,
};

constexpr auto EnumEntries(Obstacles) {
    return std::array{std::pair{"Box", Obstacles::Box},
                      std::pair{"Brick", Obstacles::Brick},
                      std::pair{"Container", Obstacles::Container},
                      std::pair{"Crate", Obstacles::Crate},
                      std::pair{"Stone", Obstacles::Stone},
                      std::pair{"TrashBag", Obstacles::TrashBag},
                      std::pair{"TrashBin", Obstacles::TrashBin}};
}

// A blocking object on the road. Its object has one child per look, in the order of Obstacles; exactly
// the child of `type` is shown.
class Obstacle : public engine::Component {
public:
    Obstacles type = Obstacles::Box;

    // Shows the look `_type`; a look without a matching child changes nothing.
    void Change(Obstacles _type);

    static void Fields(engine::FieldList<Obstacle>& f) { f.Add("type", &Obstacle::type); }

protected:
    // Content has no editor to run the field hook, so the designer's `type` is applied when it is built.
    void OnCreate() override { Change(type); }
};
