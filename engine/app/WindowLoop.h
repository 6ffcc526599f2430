// The program in a window, and screenshots of a run's frame at a chosen time.
#pragma once
#include <memory>
#include <string>

#include "engine/app/MainLoop.h"
#include "engine/app/Options.h"

namespace engine {

class Engine;
class InputRecorder;
class GLRenderer;
class Window;

// Opens the window (the screen of --screen, scaled down to fit a smaller display) and plays in real
// time: the window's pointer and keys are the input, frames are paced to the target frame rate the
// game asks for, and the game's alerts, rumble and web pages go to the desktop. Ends when the window
// is closed or the game quits; with --seconds after that much real time, with --levels after that many
// finished level runs, and with --screenshot (and neither of those) once the picture is written.
// Returns the process exit code.
// With a recorder, the input and every frame's length are recorded.
int RunWindowed(const Options& options, const GameHooks& hooks, InputRecorder* recorder = nullptr);

// The frame whose real time first reaches `at` seconds, written into a PNG file at the screen's size.
class Screenshot {
public:
    Screenshot(std::string file, double at) : file_(std::move(file)), at_(at) {}

    // The draw stage of a frame with this real time should take it.
    bool Due(double realTime) const { return state_ == State::Waiting && realTime + 1e-6 >= at_; }
    // Draws the frame offscreen and writes it; says in the log where it went, or why it did not.
    void Take(GLRenderer& renderer, double realTime);
    bool Done() const { return state_ != State::Waiting; }
    bool Failed() const { return state_ == State::Failed; }
    const std::string& File() const { return file_; }
    double At() const { return at_; }

private:
    enum class State { Waiting, Written, Failed };
    std::string file_;
    double at_;
    State state_ = State::Waiting;
};

// A screenshot in a headless run: a hidden window (SDL's offscreen driver when there is no display)
// lends the drawing its GL context.
class HeadlessScreenshot {
public:
    // Nothing, with the reason, when no GL context can be made.
    static std::unique_ptr<HeadlessScreenshot> Open(const Options& options, std::string& error);
    ~HeadlessScreenshot();

    // Takes the picture at the draw stage of the engine's frames.
    void Attach(Engine& engine);
    const Screenshot& Shot() const { return shot_; }

private:
    HeadlessScreenshot(const Options& options);
    std::unique_ptr<Window> window_;
    std::unique_ptr<GLRenderer> renderer_;
    Screenshot shot_;
};

} // namespace engine
