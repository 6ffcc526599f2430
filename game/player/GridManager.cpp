#include "game/player/GridManager.h"

void GridManager::Fields(engine::FieldList<GridManager>& f) {
    f.Add("cell", &GridManager::cell)
        .Add("wall", &GridManager::wall)
        .Add("surroundingWalls", &GridManager::surroundingWalls)
        .Add("back", &GridManager::back)
        .Add("left", &GridManager::left)
        .Add("right", &GridManager::right)
        .Add("front", &GridManager::front)
        .Add("hideBackWalls", &GridManager::hideBackWalls)
        .Add("hideLeftWalls", &GridManager::hideLeftWalls)
        .Add("hideRightWalls", &GridManager::hideRightWalls)
        .Add("hideFrontWalls", &GridManager::hideFrontWalls)
        .Add("width", &GridManager::width)
        .Add("length", &GridManager::length)
        .Add("cellSize", &GridManager::cellSize)
        .Add("offet", &GridManager::offet);
}
