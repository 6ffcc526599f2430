#pragma once
#include <string>

#include "engine/audio/SoundCue.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// A settings button that turns the sound effects or the music on and off; its label says which it is
// now. The choice is kept across runs.
class SoundToggle : public engine::Component {
public:
    engine::SoundGroup group = engine::SoundGroup::Effects;
    engine::Ref<engine::Text> label;
    std::string onText = "SOUND: ON";
    std::string offText = "SOUND: OFF";

    void Toggle();
    void Refresh();

    static void Fields(engine::FieldList<SoundToggle>& f);

protected:
    void OnEnable() override;
};
