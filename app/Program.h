// The vantro program as a function: its options in, its exit code out. main() runs it as it is;
// measuring programs (the allocation counter in bench/) run it with probes around each frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct FrameProbes {
    std::function<void()> frameStart; // before the built-in player plays its part of a frame
    std::function<void()> frameRun;   // after them, just before the frame runs
    std::function<void()> frameEnd;   // just after the frame (and, in a window, its picture) is done
};

int RunVantro(const std::vector<std::string>& args, const FrameProbes& probes = {});
