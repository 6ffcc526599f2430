#include "engine/app/WindowLoop.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include <SDL.h>

#include "engine/app/InputRecording.h"
#include "engine/app/InputScript.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlServices.h"
#include "engine/platform/Window.h"
#include "engine/render/CanvasProjection.h"
#include "engine/render/GLRenderer.h"

namespace engine {
namespace {

using Steady = std::chrono::steady_clock;

// Sleeps most of the way and waits out the last moment, so frames start on time.
void SleepUntil(Steady::time_point when) {
    while (true) {
        const auto left = when - Steady::now();
        if (left <= Steady::duration::zero()) return;
        if (left > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

// The window's frame rate as the player sees it, by the wall clock: with --trace, a line about every
// second with the frames shown, how long each took to work out and draw (the rest of the frame is
// waiting for its turn), and what the last frame drew.
class FrameRateLine {
public:
    void Frame(Steady::duration busy, const GLRenderer& renderer) {
        if (!Log::Tracing()) return;
        const auto now = Steady::now();
        if (frames_ == 0 && busyTotal_ == Steady::duration::zero()) since_ = now - busy;
        ++frames_;
        busyTotal_ += busy;
        longest_ = std::max(longest_, busy);
        const double span = std::chrono::duration<double>(now - since_).count();
        if (span < 1.0) return;
        char text[160];
        std::snprintf(text, sizeof text,
                      "frames: %d in %.3f s (%.1f fps), %.2f ms of work a frame (longest %.2f); ", frames_,
                      span, frames_ / span,
                      std::chrono::duration<double, std::milli>(busyTotal_).count() / frames_,
                      std::chrono::duration<double, std::milli>(longest_).count());
        Log::Trace(text + renderer.LastFrame().Describe());
        frames_ = 0;
        busyTotal_ = longest_ = Steady::duration::zero();
        since_ = now;
    }

private:
    Steady::time_point since_;
    int frames_ = 0;
    Steady::duration busyTotal_{}, longest_{};
};

} // namespace

void Screenshot::Take(GLRenderer& renderer, double realTime) {
    std::string error;
    auto picture = renderer.Capture(error);
    if (picture && WritePng(file_, *picture, error)) {
        state_ = State::Written;
        Log::Info("Screenshot of the frame at " + Seconds(realTime) + " s written to " + file_);
        Log::Trace("screenshot drawn with " + renderer.LastFrame().Describe());
        return;
    }
    state_ = State::Failed;
    Log::Error("No screenshot: " + error);
}

HeadlessScreenshot::HeadlessScreenshot(const Options& options)
    : shot_(options.screenshot, options.screenshotAt.value_or(0)) {}

HeadlessScreenshot::~HeadlessScreenshot() {
    renderer_.reset(); // its GL objects go while the window's context is still there
}

std::unique_ptr<HeadlessScreenshot> HeadlessScreenshot::Open(const Options& options, std::string& error) {
    std::unique_ptr<HeadlessScreenshot> s(new HeadlessScreenshot(options));
    Window::Settings settings;
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    settings.hidden = true;
    settings.gl = options.gl;
    settings.multisampling = options.msaa.value_or(-1);
    s->window_ = Window::Open(settings, error);
    if (!s->window_) {
        const std::string gl = GLDialectRequirement(options.gl);
        error = error.rfind(gl, 0) == 0
                    ? "--screenshot: " + error
                    : "--screenshot needs " + gl + " (a display, Xvfb or software GL): " + error;
        return nullptr;
    }
    s->renderer_ = GLRenderer::Create(error);
    if (!s->renderer_) return nullptr;
    s->renderer_->SetMultisampling(s->window_->Multisampling());
    return s;
}

void HeadlessScreenshot::Attach(Engine& engine) {
    engine.AddStageHook(Engine::Stage::Draw, [this, &engine] {
        const double t = engine.clock().realTime;
        if (shot_.Due(t)) shot_.Take(*renderer_, t);
    });
}

int RunWindowed(const Options& options, const GameHooks& hooks, InputRecorder* recorder) {
    std::optional<InputScript> script;
    std::string error;
    if (!options.input.empty()) {
        script = InputScript::Load(options.input, error);
        if (!script) {
            std::fprintf(stderr, "vantro: %s\n", error.c_str());
            return 2;
        }
    }
    Window::Settings settings;
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    settings.gl = options.gl;
    settings.multisampling = options.msaa.value_or(-1);
    auto window = Window::Open(settings, error);
    if (!window) {
        std::fprintf(stderr, "vantro: cannot open the game window: %s\n", error.c_str());
        // A window the desktop cannot make has a way out; a GL the driver lacks does not.
        if (error.rfind(GLDialectRequirement(options.gl), 0) != 0)
            std::fprintf(stderr,
                         "Without a display, play it with --headless (or in a virtual one: xvfb-run -a).\n");
        return 1;
    }
    auto renderer = GLRenderer::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "vantro: cannot draw in the window: %s\n", error.c_str());
        return 1;
    }
    // Screenshots are as smooth as the window.
    renderer->SetMultisampling(window->Multisampling());
    SdlServices services;
    std::optional<Screenshot> shot;
    if (!options.screenshot.empty()) shot.emplace(options.screenshot, options.screenshotAt.value_or(0));

    int code = 0;
    {
        Engine engine;
        InstallCanvasProjection();
        engine.AddStageHook(Engine::Stage::Draw, [&] {
            const double t = engine.clock().realTime;
            if (shot && shot->Due(t)) shot->Take(*renderer, t);
            renderer->DrawFrame(0, window->DrawableSize(), window->Picture());
        });
        engine.Scenes().SetBuildScenes(hooks.buildScenes);
        if (!engine.Scenes().LoadSceneNow(0)) {
            std::fprintf(stderr, "vantro: cannot load the boot scene from %s\n",
                         Resources::ContentRoot().c_str());
            return 1;
        }

        auto last = Steady::now();
        auto next = last;
        FrameRateLine rate;
        while (!Application::QuitRequested()) {
            window->PumpEvents([&services](const SDL_Event& e) { services.HandleEvent(e); });
            if (window->CloseRequested()) break;
            window->SetVSync(Application::VSyncCount());

            const auto now = Steady::now();
            // With --dt every frame is one fixed step, so timed input and screenshots land on the same
            // frames however busy the machine is.
            const double delta =
                options.fixedStep ? options.dt : std::chrono::duration<double>(now - last).count();
            last = now;
            if (script) script->FeedDue(engine.clock().realTime + delta, hooks.locate);
            if (hooks.beforeFrame) hooks.beforeFrame(engine.clock().realTime + delta);
            if (recorder) recorder->Frame(engine.clock().frame + 1, delta);
            engine.RunFrame(delta);
            window->Swap();
            if (hooks.afterFrame) hooks.afterFrame();
            rate.Frame(Steady::now() - now, *renderer);
            // The time a message box stood open is not the game's: the next frame starts afresh.
            if (services.ShowQueuedAlerts(window->Handle())) last = next = Steady::now();

            if (options.seconds && engine.clock().realTime + 1e-9 >= *options.seconds) break;
            if (options.levels && hooks.finishedLevels && hooks.finishedLevels() >= *options.levels) break;
            if (shot && shot->Done() && !options.seconds && !options.levels) break;

            // With vertical sync on, the swap keeps the pace; otherwise the target frame rate does, or
            // the display's rate where sync was asked for and the driver could not give it.
            int fps = Application::VSyncCount() > 0 ? 0 : Application::TargetFrameRate();
            if (Application::VSyncCount() > 0 && !window->VSyncActive()) fps = window->RefreshRate();
            if (fps > 0) {
                const auto period =
                    std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / fps));
                next += period;
                const auto after = Steady::now();
                if (next + period < after) next = after; // far behind: no rush to catch up
                SleepUntil(next);
            } else {
                next = Steady::now();
            }
        }
        if (!options.dump.empty()) WriteDump(options.dump);
        if (shot && !shot->Done()) {
            Log::Error("No screenshot: the run ended before " + Seconds(shot->At()) + " s");
            code = 1;
        }
        if (shot && shot->Failed()) code = 1;
    }
    return code;
}

} // namespace engine
