/*
 * Turns the argument list into options and engine hooks, then hands control to engine::RunProgram,
 * whose result becomes the exit code. Asking for help ends with 0, while bad options or an
 * unwritable report end with 2, all before the engine runs. The hooks hold references to the
 * tally, the auto player and the caller's probes, so these must outlive the RunProgram call.
 */
#include "app/Program.h"

#include <cstdio>

#include "app/AutoPlayer.h"
#include "app/GameComponents.h"
#include "app/RunTally.h"
#include "engine/app/MainLoop.h"
#include "engine/app/Options.h"
#include "engine/canvas/EventSystem.h"
#include "game/core/SA.h"

int RunVantro(const std::vector<std::string>& args, const FrameProbes& probes) {
    std::string error;
    auto options = engine::Options::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "vantro: %s\n%s", error.c_str(), engine::Options::Usage());
        return 2;
    }
    if (options->help) {
        std::printf("%s", engine::Options::Usage());
        return 0;
    }
    StandardAssets::SA::Hide::forceDevelopment = options->development;
    engine::GameHooks hooks;
    hooks.registerComponents = RegisterGameComponents;
    hooks.buildScenes = {"scenes/boot.json", "scenes/game.json"};
    // Must come before the tally's options are filled, because progressLines copies headless.
    if (!options->replay.empty()) options->headless = true; // a replay always plays headless
    RunTally::Options books;
    books.progressLines = options->headless;
    books.reportFile = options->report;
    books.seed = options->seed;
    RunTally tally(books);
    // Writes a report with no runs yet, so that an unwritable path stops the program before play
    // rather than after the first level.
    if (!tally.WriteReport()) {
        std::fprintf(stderr, "vantro: %s\n", tally.ReportError().c_str());
        return 2;
    }
    // The probe fires before the tally works, which keeps building records and writing the file
    // out of the measured frame.
    hooks.afterFrame = [&tally, &probes] {
        if (probes.frameEnd) probes.frameEnd();
        tally.AfterFrame();
    };
    hooks.finishedLevels = [&tally] { return tally.Finished(); };
    hooks.summary = [&tally] { return tally.Summary(); };
    hooks.locate = [](const std::string& path) { return engine::EventSystem::ScreenCentreOf(path); };
    AutoPlayer autoPlayer;
    const bool autoplay = options->autoplay;
    if (autoplay || probes.frameStart || probes.frameRun)
        hooks.beforeFrame = [&autoPlayer, &probes, autoplay](double realTime) {
            if (probes.frameStart) probes.frameStart();
            if (autoplay) autoPlayer.BeforeFrame(realTime);
            if (probes.frameRun) probes.frameRun();
        };
    return engine::RunProgram(*options, hooks, VANTRO_CONTENT_DIR);
}
