#pragma once
#include <functional>
#include <vector>

namespace engine {

// The haptics plug-in: plays one pulse of a kind (0 selection, 1 success, 2 warning, 3 failure,
// 4 light, 5 medium, 6 heavy impact). Without a device the pulses are only recorded, so headless runs
// and tests can see what was played.
class Haptics {
public:
    struct Pulse {
        int kind;
        double realTime;
        long long frame;
    };
    static void Play(int kind);
    // The pulses played since ClearPlayed, oldest first; the latest 512 to 1,024 of them in a long run.
    static const std::vector<Pulse>& Played();
    static void ClearPlayed();
    // The device that plays pulses (the window layer installs one where a controller exists).
    static void SetDevice(std::function<void(int kind)> device);
};

} // namespace engine
