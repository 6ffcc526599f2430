/*
 * Classifies road pixels by comparing their four direct neighbours with the road colour; diagonals
 * play no part.
 */
#include "game/player/TextureLevel.h"

void TextureLevel::Fields(engine::FieldList<TextureLevel>& f) {
    f.Add("texture", &TextureLevel::texture)
        .Add("cell", &TextureLevel::cell)
        .Add("wall", &TextureLevel::wall)
        .Add("tower", &TextureLevel::tower)
        .Add("wallColor", &TextureLevel::wallColor)
        .Add("roadColor", &TextureLevel::roadColor)
        .Add("towerColor", &TextureLevel::towerColor)
        .Add("cellSize", &TextureLevel::cellSize)
        .Add("offset", &TextureLevel::offset);
}

bool TextureLevel::IsRoad(int x, int y) const {
    // Needed because GetPixel answers clear black outside the image, which would count as road if
    // roadColor were set to that.
    if (x < 0 || y < 0 || x >= pixels.Width() || y >= pixels.Height()) return false;
    return engine::VectorEquals(pixels.GetPixel(x, y), roadColor);
}

TextureLevel::RoadType TextureLevel::CheckAround(int width, int height) const {
    const int x = width, y = height;
    const bool l = x > 0 && IsRoad(x - 1, y);
    const bool r = x < pixels.Width() - 1 && IsRoad(x + 1, y);
    const bool d = y > 0 && IsRoad(x, y - 1);
    const bool u = y < pixels.Height() - 1 && IsRoad(x, y + 1);
    using enum CellTypes;
    // Cases run from most neighbours to fewest, since a corner test placed earlier would also
    // match a junction: l, r and u must give TreeWay 0, not Corner 1.
    if (l && r && u && d) return {FourWay, 0};
    if (l && r && u) return {TreeWay, 0};
    if (l && r && d) return {TreeWay, 2};
    if (u && d && l) return {TreeWay, 3};
    if (u && d && r) return {TreeWay, 1};
    if (d && l) return {Corner, 0};
    if (u && l) return {Corner, 1};
    if (u && r) return {Corner, 2};
    if (d && r) return {Corner, 3};
    // Only a lone neighbour, an opposite pair or none is left: u or d gives rotation 1, the rest
    // 0.
    if (u || d) return {Straight, 1};
    return {Straight, 0};
}
