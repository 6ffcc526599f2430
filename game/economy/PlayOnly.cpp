#include "game/economy/PlayOnly.h"

#include "engine/core/SceneObject.h"
#include "game/core/SA.h"

void PlayOnly::Apply() {
    const bool playing = StandardAssets::SA::IsGame();
    for (const auto& o : objects)
        if (engine::SceneObject* object = o.Get(); object && object->ActiveSelf() != playing)
            object->SetActive(playing);
}
