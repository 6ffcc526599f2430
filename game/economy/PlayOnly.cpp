#include "game/economy/PlayOnly.h"

#include "engine/core/SceneObject.h"
#include "game/core/SA.h"

void PlayOnly::Apply() {
    const engine::SceneObject* other = whileShown.Get();
    const bool show = other ? other->ActiveInHierarchy() : StandardAssets::SA::IsGame();
    for (const auto& o : objects)
        if (engine::SceneObject* object = o.Get(); object && object->ActiveSelf() != show)
            object->SetActive(show);
}
