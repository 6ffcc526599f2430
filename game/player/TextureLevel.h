#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"
#include "game/player/CellTypes.h"
#include "game/player/RoadTexture.h"

// The settings for building a level's map from a road map image whose pixels mark walls, roads and
// tower places by colour, and the rule that gives each road pixel its shape. It serves level building
// (tools/, docs/level-builder.md); during play it does nothing.
class TextureLevel : public engine::Component {
public:
    // What CheckAround finds for a road pixel: the shape and the quarter turns for Cell::ChangeType.
    struct RoadType {
        CellTypes type = CellTypes::Straight;
        std::int32_t rotation = 0;

        bool operator==(const RoadType&) const = default;
        static void Fields(engine::FieldList<RoadType>& f) {
            f.Add("type", &RoadType::type).Add("rotation", &RoadType::rotation);
        }
    };

    std::string texture;       // the road map image resource ("Maps/Level 1" is resources/Maps/Level 1.png)
    engine::TemplateRef cell;  // a road cell (Cell)
    engine::TemplateRef wall;  // a wall piece (Wall)
    engine::TemplateRef tower; // a tower plot
    engine::Color wallColor{0, 0, 0, 1};
    engine::Color roadColor{1, 1, 1, 1};
    engine::Color towerColor{1, 0, 0, 1};
    // How the builder lays the pixels out: pixel (x, y) becomes the cell centred at
    // offset + (x × cellSize, 0, y × cellSize).
    float cellSize = 1;
    glm::vec3 offset{0.0f};

    // The image CheckAround reads; the builder sets it from `texture`.
    void SetTexture(RoadTexture image) { pixels = std::move(image); }
    const RoadTexture& Texture() const { return pixels; }

    // The shape of the road pixel at column `width`, row `height` (from the bottom), from which of its
    // four neighbours are road. The pixel itself is not looked at.
    RoadType CheckAround(int width, int height) const;
    // A pixel of exactly roadColor (by the shared colour equality); outside the image: no road.
    bool IsRoad(int x, int y) const;

    static void Fields(engine::FieldList<TextureLevel>& f);

private:
    RoadTexture pixels;
};
