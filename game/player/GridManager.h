#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// The settings of a rectangular road grid for level building: every cell a road, walls along the sides
// that ask for them. It serves level building (tools/, docs/level-builder.md); during play it does nothing.
class GridManager : public engine::Component {
public:
    engine::TemplateRef cell; // a road cell (Cell)
    engine::TemplateRef wall; // a wall piece (Wall)
    bool surroundingWalls = false;
    bool back = true; // the sides that get walls: back is -z, left -x, right +x, front +z
    bool left = true;
    bool right = true;
    bool front = true;
    bool hideBackWalls = false; // the sides whose walls are hidden (they still block)
    bool hideLeftWalls = false;
    bool hideRightWalls = false;
    bool hideFrontWalls = false;
    std::int32_t width = 0;  // cells along x
    std::int32_t length = 0; // cells along z
    float cellSize = 0;
    glm::vec3 offet{0.0f}; // the centre of cell (0, 0)

    static void Fields(engine::FieldList<GridManager>& f);
};
