#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/Options.h"

namespace engine {

// What the program plugs into the main loop.
struct GameHooks {
    std::function<void()> registerComponents;      // content names every component class it uses
    std::vector<std::string> buildScenes;          // content files by build index
    std::function<void(double realTime)> beforeFrame; // once before every frame, with its real time
    std::function<void()> afterFrame;              // once after every frame
    std::function<int()> finishedLevels;           // level runs finished so far (for --levels)
    // The screen point of an interface object by hierarchy path, for taps in input scripts.
    std::function<std::optional<glm::vec2>(const std::string&)> locate;
    std::function<std::string()> summary;          // the closing summary line of a headless run
};

// Runs the program: sets up the engine from the options, loads scene 0 and runs frames until the
// run ends. Returns the process exit code.
int RunProgram(const Options& options, const GameHooks& hooks, const std::string& defaultContentDir);

// Writes the --dump file at the end of a run, headless or windowed: the scenes, and where each active
// control sits on the screen. A file that cannot be written is logged.
void WriteDump(const std::string& file);

} // namespace engine
