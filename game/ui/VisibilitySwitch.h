#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// Shows and hides its own object for the events that content binds (a connection checker's notice:
// "Show" on a missing connection, "Hide" in every connected frame). The operations work while the
// object is hidden, so the object can start hidden in the scene.
class VisibilitySwitch : public engine::Component {
public:
    void Show();
    void Hide();
};

} // namespace StandardAssets
