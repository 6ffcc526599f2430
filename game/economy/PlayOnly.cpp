#include "game/economy/PlayOnly.h"

#include "engine/core/SceneObject.h"
#include "game/core/SA.h"
#include "game/ui/PanelManager.h"

void PlayOnly::Apply() {
    const engine::SceneObject* other = whileShown.Get();
    // In play, and only while the game's own panel shows: the developer panel opens over a level that
    // goes on being played.
    const StandardAssets::PanelManager* panels = StandardAssets::PanelManager::manager.Get();
    const bool show =
        other ? other->ActiveInHierarchy()
              : StandardAssets::SA::IsGame() && (!panels || panels->Showing(StandardAssets::PanelType::game));
    for (const auto& o : objects)
        if (engine::SceneObject* object = o.Get(); object && object->ActiveSelf() != show)
            object->SetActive(show);
}
