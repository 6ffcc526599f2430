// A run recorded in the real window, with the mouse dragged by xdotool under Xvfb, replays headless as
// the same run: the window's frames each have their own length, and the recording keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/engine/render/VirtualDisplay.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestGL.h"

namespace fs = std::filesystem;

namespace {

// `command -v` exits with 0 only when the shell can find the program; its output, the path, is
// thrown away.
bool Found(const char* program) {
    return RunCommand(std::string("command -v ") + program + " >/dev/null").code == 0;
}

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, not an exception.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The car's place in a --dump file.
std::string CarIn(const fs::path& dump) {
    std::ifstream in(dump);
    // With `false` for exceptions, a missing or broken dump gives a discarded value, which is no
    // object and so ends as "no dump" below.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return "no dump";
    // The position comes back as JSON text such as "[0.0,0.0,4.0]", so callers compare it exactly,
    // with no tolerance.
    for (const auto& scene : doc["scenes"])
        for (const auto& o : scene["objects"])
            if (o["path"] == "Player") return o["position"].dump();
    return "no car";
}

TEST(WindowRecord, ADragRecordedInTheWindowReplaysHeadlessAsTheSameRun) {
    if (!Found("xvfb-run") || !Found("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    const fs::path dir = fs::temp_directory_path() / ("vantro-window-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Each run gets its own data directory, so the replay cannot start from the save the window
    // run wrote.
    fs::create_directories(dir / "window");
    fs::create_directories(dir / "replay");
    const fs::path script = dir / "play.sh";
    // The game runs in the background so that xdotool can act on it, and the closing `wait` makes
    // its exit code the script's. The press starts two thirds down and rises by a twentieth of the
    // height six times: in a window 1200 high, from y = 800 to 440. No --dt is given, so frames
    // keep the lengths they really have.
    std::ofstream(script) << R"(#!/bin/sh
"$1" --seconds 7 --data-dir "$2/window" --dump "$2/window.json" --record "$2/run.rec" --gl "$3" &
pid=$!
w=$(xdotool search --sync --name "^Vantro$" | head -1)
sleep 2.5
eval $(xdotool getwindowgeometry --shell "$w")
x=$((WIDTH / 2)); y=$((HEIGHT * 2 / 3))
xdotool mousemove --window "$w" $x $y mousedown 1
for i in 1 2 3 4 5 6; do sleep 0.03; xdotool mousemove --window "$w" $x $((y - i * HEIGHT / 20)); done
xdotool mouseup 1
wait $pid
)";
    // xvfb-run starts the script as a command, so it needs the execute permission, which a newly
    // written file lacks.
    fs::permissions(script, fs::perms::owner_all);
    const ProgramOutput window = RunCommand(
        display_test::OneWindowAtATime() + "xvfb-run -a -s '-screen 0 1280x1400x24' '" + script.string() +
        "' '" + VANTRO_BINARY + "' '" + dir.string() + "' " + engine::GLDialectName(test_gl::Dialect()));
    ASSERT_EQ(window.code, 0) << window.text;
    const std::string recording = Read(dir / "run.rec");
    // Checked before the replay: without a press in the recording, two equal runs would say
    // nothing about the drag.
    ASSERT_NE(recording.find(" down 0 "), std::string::npos) << "the drag was recorded\n"
                                                             << recording.substr(0, 2000);
    ASSERT_NE(recording.find(" dt "), std::string::npos) << "each window frame keeps its length";

    // Runs outside xvfb-run and without xdotool, so the input can only come from the recording.
    const ProgramOutput replay = RunCommand(
        std::string(VANTRO_BINARY) + " --replay '" + (dir / "run.rec").string() + "' --data-dir '" +
        (dir / "replay").string() + "' --dump '" + (dir / "replay.json").string() + "'");
    ASSERT_EQ(replay.code, 0) << replay.text;
    EXPECT_EQ(Read(dir / "replay/analytics.jsonl"), Read(dir / "window/analytics.jsonl"));
    EXPECT_EQ(Read(dir / "replay/save.data"), Read(dir / "window/save.data"));
    // The drag drove the car in the window, and the replay drives it to the very same place.
    const std::string car = CarIn(dir / "window.json");
    EXPECT_EQ(CarIn(dir / "replay.json"), car);
    // Two runs in which the car never left its start would also be equal, so the place must differ
    // from it too.
    EXPECT_NE(car, "[0.0,0.0,4.0]") << "the car moved";
    // A failed ASSERT returns before this line, which leaves the recording and the dumps on disk
    // to look at.
    fs::remove_all(dir);
}

} // namespace
