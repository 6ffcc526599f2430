#pragma once
#include "engine/core/Component.h"

namespace StandardAssets::Editor {

// Kept for the designers' editor tooling; it does nothing while the game runs.
class DefineManager : public engine::Component {};

} // namespace StandardAssets::Editor
