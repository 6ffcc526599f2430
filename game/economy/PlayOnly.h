#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// Shows its objects only while a level is being played and the game's panel shows: a tower plot's market
// button has no place over the menu, the settings, the developer panel or the end panels, where a tap on
// it would open the market or buy. With `whileShown` set, the objects show exactly while that object
// shows instead (the menu's hints with the menu).
class PlayOnly : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> objects;
    engine::Ref<engine::SceneObject> whileShown;

    static void Fields(engine::FieldList<PlayOnly>& f) {
        f.Add("objects", &PlayOnly::objects).Add("whileShown", &PlayOnly::whileShown);
    }

    void OnEnable() override { Apply(); }
    void OnUpdate() override { Apply(); }

private:
    void Apply();
};
