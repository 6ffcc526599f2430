#include "game/economy/AutoHide.h"

#include "engine/core/SceneObject.h"

void AutoHide::OnEnable() {
    // A routine stops when its object is hidden, so each showing has its own.
    if (seconds > 0) StartRoutine(HideLater());
}

engine::Routine AutoHide::HideLater() {
    co_await engine::WaitRealSeconds{seconds};
    sceneObject().SetActive(false);
}
