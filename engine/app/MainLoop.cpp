#include "engine/app/MainLoop.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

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

int RunHeadless(const Options& options, const GameHooks& hooks) {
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
        std::fprintf(stderr, "vantro: cannot load the boot scene from %s\n", Resources::ContentRoot().c_str());
        return 1;
    }
    // Without a limit a headless run plays one minute; with a screenshot, until it is written.
    const double seconds = options.seconds ? *options.seconds : (options.levels ? 1e9 : 60.0);
    const long long frames = static_cast<long long>(std::llround(seconds / options.dt));
    for (long long f = 0; f < frames && !Application::QuitRequested(); ++f) {
        // Input due by the coming frame's real time reaches that frame.
        if (script) script->FeedDue(engine.clock().realTime + options.dt, hooks.locate);
        if (hooks.beforeFrame) hooks.beforeFrame(engine.clock().realTime + options.dt);
        engine.RunFrame(options.dt);
        if (hooks.afterFrame) hooks.afterFrame();
        if (options.levels && hooks.finishedLevels && hooks.finishedLevels() >= *options.levels) break;
        if (shot && shot->Shot().Done() && !options.seconds && !options.levels) break;
    }
    if (!options.dump.empty()) WriteDump(options.dump);
    if (hooks.summary) std::cout << hooks.summary() << std::endl;
    if (shot && !shot->Shot().Done()) Log::Error("No screenshot: the run ended before its frame");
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
}

int RunProgram(const Options& options, const GameHooks& hooks, const std::string& defaultContentDir) {
    Resources::SetContentRoot(options.contentDir.empty() ? defaultContentDir : options.contentDir);
    DataDirectory::Set(options.dataDir.empty() ? DataDirectory::Default() : std::filesystem::path(options.dataDir));
    Screen::SetSize(options.screenWidth, options.screenHeight);
    if (options.safeArea) {
        const auto& a = *options.safeArea;
        Screen::SetSafeArea({a[0], a[1], a[2], a[3]});
    }
    Random::Shared().Seed(options.seed ? *options.seed : 0);
    if (!options.reachability.empty()) Reachability::Override(*Reachability::Parse(options.reachability));
    Log::SetTracing(options.trace);
    Log::SetTimePrefix(options.logTime);
    if (hooks.registerComponents) hooks.registerComponents();
    // A headless run is silent unless asked; then the mixer keeps step with its frames.
    AudioMixer::Configure(!options.headless || options.audio, options.headless);

    if (!options.headless) return RunWindowed(options, hooks);
    return RunHeadless(options, hooks);
}

} // namespace engine
