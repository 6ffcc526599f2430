/*
 * Records a wall's hidden state and switches its visible part to match.
 */
#include "game/player/Wall.h"

#include "engine/core/SceneObject.h"

void Wall::Hide(bool b) {
    hide = b;
    if (g1) g1->SetActive(!b);
}
