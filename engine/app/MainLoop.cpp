/*
 * Sets up the engine's shared state from the options and runs the game, in a window or headless.
 * RunProgram lets a replay override the options first, then sets directories, screen, random seed
 * and reachability before any scene is loaded, and starts the recorder last, so that its header
 * holds the values in force. RunHeadless steps the engine frame by frame, with input fed before
 * each frame. Exit status 2 means a file or screenshot could not be set up, 1 a failed boot scene
 * or screenshot.
 */
#include "engine/app/MainLoop.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/app/InputRecording.h"
#include "engine/app/InputScript.h"
#include "engine/audio/AudioMixer.h"
#include "engine/app/WindowLoop.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/CanvasProjection.h"

namespace engine {
namespace {

int RunHeadless(const Options& options, const GameHooks& hooks, InputRecording* replay, InputRecorder* recorder) {
    std::optional<InputScript> script;
    if (!options.input.empty()) {
        std::string error;
        script = InputScript::Load(options.input, error);
        if (!script) {
            std::fprintf(stderr, "vantro: %s\n", error.c_str());
            return 2;
        }
    }
    Engine engine;
    InstallCanvasProjection();
    // Declared after the engine it attaches to, so it is destroyed before it.
    std::unique_ptr<HeadlessScreenshot> shot;
    if (!options.screenshot.empty()) {
        std::string error;
        shot = HeadlessScreenshot::Open(options, error);
        if (!shot) {
            std::fprintf(stderr, "vantro: %s\n", error.c_str());
            return 2;
        }
        shot->Attach(engine);
    }
    engine.Scenes().SetBuildScenes(hooks.buildScenes);
    if (!engine.Scenes().LoadSceneNow(0)) {
        std::fprintf(stderr, "vantro: cannot load the boot scene from %s\n",
                     Resources::ContentRoot().c_str());
        return 1;
    }
    // Without a limit a headless run plays one minute; with a screenshot, until it is written.
    const double seconds = options.seconds ? *options.seconds : (options.levels ? 1e9 : 60.0);
    // Counted in doubles: a run of 1e308 seconds plays until stopped instead of overflowing the count.
    double frames = std::round(seconds / options.dt);
    // A replay runs the recorded frames, each of its recorded length, unless a limit ends it sooner.
    if (replay && !options.seconds) frames = static_cast<double>(replay->lastFrame);
    // The order within a pass matters: input and beforeFrame come before RunFrame so that the
    // frame sees them, and afterFrame and the stop tests look at its result. For 2.5 seconds at
    // 1/60 s a frame the loop makes 150 passes.
    for (double f = 0; f < frames && !Application::QuitRequested(); ++f) {
        // The clock still shows the last finished frame; the recorder's observer uses the same
        // sum, so both agree on an event's frame.
        const long long frame = engine.clock().frame + 1;
        const double dt = replay ? replay->FrameLength(frame) : options.dt;
        if (replay) replay->FeedFrame(frame);
        // Input due by the coming frame's real time reaches that frame.
        if (script) script->FeedDue(engine.clock().realTime + dt, hooks.locate);
        if (hooks.beforeFrame) hooks.beforeFrame(engine.clock().realTime + dt);
        // Told before the frame runs, so the frame's events stand ahead of its length in the file;
        // the parser accepts them in either order.
        if (recorder) recorder->Frame(frame, dt);
        engine.RunFrame(dt);
        if (hooks.afterFrame) hooks.afterFrame();
        if (options.levels && hooks.finishedLevels && hooks.finishedLevels() >= *options.levels) break;
        // A finished screenshot ends the run only when neither a time nor a level count was asked
        // for; those limits are played out in full.
        if (shot && shot->Shot().Done() && !options.seconds && !options.levels) break;
    }
    if (!options.dump.empty()) WriteDump(options.dump);
    if (hooks.summary) std::cout << hooks.summary() << std::endl;
    if (shot && !shot->Shot().Done()) Log::Error("No screenshot: the run ended before its frame");
    // A run without a screenshot gives 0; otherwise the picture must have been both finished and
    // written without failure.
    return shot && (!shot->Shot().Done() || shot->Shot().Failed()) ? 1 : 0;
}

} // namespace

void WriteDump(const std::string& file) {
    std::ofstream out(file);
    if (!out) {
        Log::Error("Cannot write the dump to " + file);
        return;
    }
    nlohmann::json dump = DumpScenes();
    dump["layout"] = DumpLayout();
    out << dump.dump(1) << '\n';
    // Closed by hand because buffered output may reach the disk only now; testing the stream
    // before this would miss a late write error.
    out.close();
    if (!out) Log::Error("Cannot write the dump to " + file + ": the write failed (a full disk?)");
}

int RunProgram(const Options& given, const GameHooks& hooks, const std::string& defaultContentDir) {
    // A replay plays headless on the recorded run's screen, seed, reachability and frame lengths.
    Options options = given;
    std::optional<InputRecording> replay;
    if (!options.replay.empty()) {
        std::string error;
        replay = InputRecording::Load(options.replay, error);
        if (!replay) {
            std::fprintf(stderr, "vantro: %s\n", error.c_str());
            return 2;
        }
        // Replaces what the caller gave, as a different screen, seed or frame length would make
        // the run take another course. Limits such as seconds and levels stay the caller's.
        options.headless = true;
        options.dt = replay->dt;
        options.seed = replay->seed;
        options.screenWidth = replay->screenWidth;
        options.screenHeight = replay->screenHeight;
        options.safeArea = replay->safeArea;
        // A recording without this line leaves the caller's choice in place.
        if (!replay->reachability.empty()) options.reachability = replay->reachability;
    }
    Resources::SetContentRoot(options.contentDir.empty() ? defaultContentDir : options.contentDir);
    DataDirectory::Set(options.dataDir.empty() ? DataDirectory::Default()
                                               : std::filesystem::path(options.dataDir));
    Screen::SetSize(options.screenWidth, options.screenHeight);
    if (options.safeArea) {
        const auto& a = *options.safeArea;
        Screen::SetSafeArea({a[0], a[1], a[2], a[3]});
    }
    // Without a seed it is 0, not a random one, so repeated runs draw the same numbers; the
    // recording's header below states the same value.
    Random::Shared().Seed(options.seed ? *options.seed : 0);
    // Must come before the recorder's header is filled, which asks for the current reachability.
    if (!options.reachability.empty()) Reachability::Override(*Reachability::Parse(options.reachability));
    Log::SetTracing(options.trace);
    Log::SetTimePrefix(options.logTime);
    if (hooks.registerComponents) hooks.registerComponents();
    // A headless run is silent unless asked; then the mixer keeps step with its frames.
    AudioMixer::Configure(!options.headless || options.audio, options.headless);

    // Lives here and not in the run functions: it is destroyed after they return, when the last
    // frame is known and RunHeadless has already torn down its engine.
    std::unique_ptr<InputRecorder> recorder;
    if (!options.record.empty()) {
        InputRecorder::Header header;
        header.seed = options.seed ? *options.seed : 0;
        header.screenWidth = options.screenWidth;
        header.screenHeight = options.screenHeight;
        header.safeArea = options.safeArea;
        header.reachability = Reachability::Name(Reachability::Current());
        if (options.headless) header.dt = options.dt; // a window's frames each have their own length
        std::string error;
        recorder = InputRecorder::Start(options.record, header, error);
        if (!recorder) {
            std::fprintf(stderr, "vantro: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options.headless) return RunWindowed(options, hooks, recorder.get());
    return RunHeadless(options, hooks, replay ? &*replay : nullptr, recorder.get());
}

} // namespace engine
