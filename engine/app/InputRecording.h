#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// A run's input, frame by frame, as fed into the input system: pointer presses, moves and releases,
// keys and typed text, each with the number of the frame that took it, and the real-time length of
// every frame when the frames were not all alike (a window's). With the seed, the screen and the
// reachability of the recorded run, playing it back gives the same run. The text format, version 1,
// is in docs/input-format.md.
class InputRecording {
public:
    static constexpr int kVersion = 1;

    struct Event {
        enum class Kind { Down, Up, Move, KeyDown, KeyUp, Text };
        long long frame = 0; // the frame that takes it (the first frame is 1)
        Kind kind = Kind::Down;
        int code = 0; // pointer button, or key
        glm::vec2 position{0};
        std::string text;
    };

    unsigned long long seed = 0;
    int screenWidth = 720, screenHeight = 1280;
    std::optional<std::vector<float>> safeArea;        // x, y, width, height
    std::string reachability;                          // "none", "carrier", "local"
    double dt = 1.0 / 60.0;                            // every frame's length unless `frameDt` has its own
    std::vector<std::pair<long long, double>> frameDt; // frames of their own length, in frame order
    std::vector<Event> events;                         // in the order they were fed
    long long lastFrame = 0;                           // the run's last frame

    // Reads a recording; on a missing, damaged or wrong-version file, nothing, and one line in `error`.
    static std::optional<InputRecording> Load(const std::string& file, std::string& error);
    static std::optional<InputRecording> Parse(const std::string& text, const std::string& source,
                                               std::string& error);

    // Playing back: the length of frame `frame`, and feeding the events of that frame (call before it).
    double FrameLength(long long frame);
    void FeedFrame(long long frame);

private:
    std::size_t nextEvent_ = 0;
    std::size_t nextDt_ = 0;
};

// Writes the input of the run under way to a recording file as it is fed, from the moment it starts.
class InputRecorder {
public:
    struct Header {
        unsigned long long seed = 0;
        int screenWidth = 720, screenHeight = 1280;
        std::optional<std::vector<float>> safeArea;
        std::string reachability;
        std::optional<double> dt; // every frame's length; none: each frame's own is written
    };

    // Starts recording into `file` (made or emptied); nothing, with the reason, when it cannot be written.
    static std::unique_ptr<InputRecorder> Start(const std::string& file, const Header& header,
                                                std::string& error);
    ~InputRecorder(); // ends the recording with its last frame

    // The engine runs the frame after `frame - 1`, of `length` seconds of real time (written only when
    // the header gives no common length).
    void Frame(long long frame, double length);

private:
    InputRecorder() = default;
    void Write(const std::string& line);

    std::FILE* out_ = nullptr;
    bool eachFrame_ = false;
    long long lastFrame_ = 0;
};

} // namespace engine
