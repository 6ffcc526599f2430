/*
 * Shows one child object and hides the rest, the enum value being the child's index; a value
 * without a child leaves type and the children unchanged.
 */
#include "game/player/Obstacle.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void Obstacle::Change(Obstacles _type) {
    const auto index = static_cast<std::int32_t>(_type);
    const std::size_t count = transform().ChildCount();
    if (index < 0 || static_cast<std::size_t>(index) >= count) return;
    type = _type;
    for (std::size_t i = 0; i < count; ++i) transform().GetChild(i)->Owner().SetActive(false);
    transform().GetChild(static_cast<std::size_t>(index))->Owner().SetActive(true);
}
