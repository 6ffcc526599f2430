// A mouse drag in the real game window drives the car: the program runs windowed under Xvfb and xdotool
// presses, moves and releases the mouse over the window like a player's finger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "tests/engine/render/VirtualDisplay.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestGL.h"

namespace fs = std::filesystem;

namespace {

bool Found(const char* program) { return RunCommand(std::string("command -v ") + program + " >/dev/null").code == 0; }

// Plays 7 s of game time (frames of 1/60 s) of a new player's first level in a window; with `drag`, the
// mouse drags upward once the level has started (the log's trace says so), so a busy machine that runs
// slower still drags in play. Returns the car's position at the end.
std::optional<glm::vec3> PlayWindowed(const fs::path& dir, bool drag, std::string& log) {
    const fs::path script = dir / "play.sh";
    std::ofstream(script) << R"(#!/bin/sh
"$1" --dt 0.016666666666666666 --seconds 7 --trace --data-dir "$2" --dump "$3" --gl "$5" > "$2.log" 2>&1 &
pid=$!
if [ "$4" = 1 ]; then
  w=$(xdotool search --sync --name "^Vantro$" | head -1)
  until grep -q "level start" "$2.log" || ! kill -0 $pid 2>/dev/null; do sleep 0.05; done
  sleep 0.3
  eval $(xdotool getwindowgeometry --shell "$w")
  x=$((WIDTH / 2)); y=$((HEIGHT * 2 / 3))
  xdotool mousemove --window "$w" $x $y mousedown 1
  for i in 1 2 3 4 5 6; do sleep 0.03; xdotool mousemove --window "$w" $x $((y - i * HEIGHT / 20)); done
  xdotool mouseup 1
fi
wait $pid
status=$?
cat "$2.log"
exit $status
)";
    fs::permissions(script, fs::perms::owner_all);
    const fs::path data = dir / (drag ? "data-drag" : "data-still");
    const fs::path dump = dir / (drag ? "dump-drag.json" : "dump-still.json");
    const ProgramOutput run = RunCommand(display_test::OneWindowAtATime() + "xvfb-run -a -s '-screen 0 1280x1400x24' '" + script.string() + "' '" +
                                         VANTRO_BINARY + "' '" + data.string() + "' '" + dump.string() + "' " +
                                         (drag ? "1" : "0") + " " + engine::GLDialectName(test_gl::Dialect()));
    log = run.text;
    std::ifstream in(dump);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    for (const auto& scene : doc["scenes"])
        for (const auto& o : scene["objects"])
            if (o["path"] == "Player")
                return glm::vec3(o["position"][0].get<float>(), o["position"][1].get<float>(),
                                 o["position"][2].get<float>());
    return std::nullopt;
}

TEST(WindowDrag, AnUpwardDragInTheWindowDrivesTheCarForward) {
    if (!Found("xvfb-run") || !Found("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    const fs::path dir = fs::temp_directory_path() / ("vantro-drag-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string log;
    const auto still = PlayWindowed(dir, false, log);
    ASSERT_TRUE(still) << log;
    const auto dragged = PlayWindowed(dir, true, log);
    ASSERT_TRUE(dragged) << log;
    // The first level only moves forward and back; forward is +z, one road cell is 2 units.
    EXPECT_GT(dragged->z, still->z + 4) << "still at " << still->z << ", dragged to " << dragged->z << "\n" << log;
    fs::remove_all(dir);
}

} // namespace
