#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// A marker on the boot object, added at start-up; it has no behaviour.
class SDKScript : public engine::Component {};

} // namespace StandardAssets
