#pragma once

namespace StandardAssets::Editor {

// Kept for the designers' editor tooling; it does nothing while the game runs.
class ProjectCheck {};

} // namespace StandardAssets::Editor
