#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// On the full-screen image of the loading view: shown in the load settings' colour with the black
// loading style, hidden with the loading screen. Applies when created, before its first frame and in
// that frame, then switches itself off.
class LoadBlackImage : public engine::Component {
public:
    void OnValidate() { Init(); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void Init();
};

} // namespace StandardAssets
