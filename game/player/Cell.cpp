/*
 * Picks a road cell's look by hiding each variant, then showing the one asked for, and turns the
 * cell even when that variant is absent.
 */
#include "game/player/Cell.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"

void Cell::ChangeType(CellTypes type, int rotation) {
    for (const auto& road : roads)
        if (road) road->SetActive(false);
    // A negative type becomes a huge index here, so the size test rejects it too.
    const auto index = static_cast<std::size_t>(type);
    if (index < roads.size() && roads[index])
        roads[index]->SetActive(true);
    else
        engine::Log::Error("Cell '" + sceneObject().name + "' has no road variant " + engine::EnumName(type) +
                           " (its roads list needs four entries)");
    transform().SetRotation(engine::FromEulerDegrees({0.0f, static_cast<float>(rotation) * 90.0f, 0.0f}));
}
