#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/player/CellTypes.h"

// One road cell of a level's map. Its shape is chosen when the level is built and stays for the level.
class Cell : public engine::Component {
public:
    // One road variant per CellTypes value, in that order; exactly one is active.
    std::vector<engine::Ref<engine::SceneObject>> roads;

    // Shows road variant `type` and turns the cell by `rotation` quarter turns about the vertical axis.
    void ChangeType(CellTypes type, int rotation);

    static void Fields(engine::FieldList<Cell>& f) { f.Add("roads", &Cell::roads); }
};
