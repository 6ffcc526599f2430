#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/VectorMath.h"

namespace StandardAssets {

// The full-screen black image of a scene: every scene fades in from black, every scene change fades
// out to black first. While a fade runs the image catches every touch. Real time throughout.
class FadeScript : public engine::Component {
public:
    static engine::Ref<FadeScript> fadeScript;

    engine::Callback action; // what to run when the fade ends
    engine::Color colorFrom{0, 0, 0, 1};
    engine::Color colorTo{0, 0, 0, 0};
    engine::Ref<engine::Image> image;
    bool animate = false;
    float time = 0;

    // Fades the current scene's image to black (or from black) and then runs `action`. A new fade
    // replaces the running one and its callback.
    static void StartFade(bool fadeToBlack, engine::Callback action);

    static void Fields(engine::FieldList<FadeScript>& f);

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void Init(bool fadeToBlack);
    void CountTime();
    void Animate();
    void Finish();
};

} // namespace StandardAssets
