#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// On the boot scene's first object: makes that object the persistent boot object of the whole run and
// starts the framework. A second one removes itself.
class Initialize : public engine::Component {
public:
    void OnCreate() override;

private:
    void Init();
};

} // namespace StandardAssets
