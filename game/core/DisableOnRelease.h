#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// On development-only objects: in a release build the object deactivates itself when created.
class DisableOnRelease : public engine::Component {
public:
    void OnCreate() override;
};

} // namespace StandardAssets
