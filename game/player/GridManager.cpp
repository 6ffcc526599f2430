/*
 * Registers the grid's settings by name, so that generic field code can reach them without knowing
 * the class. The settings for single sides are tied to surroundingWalls by an attribute; the
 * templates and the grid's measures are not.
 */
#include "game/player/GridManager.h"
#include "game/ui/ConditionalHideAttribute.h"

// With follows the Add it belongs to, so a new field put between the two would take over the
// condition. The names are plain strings that the compiler does not compare with the members, so a
// renamed member needs its string checked by hand.
void GridManager::Fields(engine::FieldList<GridManager>& f) {
    f.Add("cell", &GridManager::cell)
        .Add("wall", &GridManager::wall)
        .Add("surroundingWalls", &GridManager::surroundingWalls)
        .Add("back", &GridManager::back)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("left", &GridManager::left)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("right", &GridManager::right)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("front", &GridManager::front)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("hideBackWalls", &GridManager::hideBackWalls)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("hideLeftWalls", &GridManager::hideLeftWalls)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("hideRightWalls", &GridManager::hideRightWalls)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("hideFrontWalls", &GridManager::hideFrontWalls)
        .With(StandardAssets::ConditionalHideAttribute("surroundingWalls", true))
        .Add("width", &GridManager::width)
        .Add("length", &GridManager::length)
        .Add("cellSize", &GridManager::cellSize)
        .Add("offet", &GridManager::offet);
}
