// Drawing a typical frame of the game at 720 × 1280: the first level in play with its HUD, drawn
// offscreen and read back (software GL under Xvfb or SDL's offscreen driver), on desktop OpenGL 3.3
// core (argument 0) and on OpenGL ES 3.0 (argument 1): the two times are comparable as a ratio.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/CanvasProjection.h"
#include "engine/render/GLRenderer.h"

namespace {

void BM_DrawTypicalFrame(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    const auto data = std::filesystem::temp_directory_path() / "vantro-draw-bench";
    std::filesystem::remove_all(data);
    engine::DataDirectory::Set(data);
    engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
    engine::Screen::SetSize(720, 1280);
    RegisterGameComponents();

    std::string error;
    engine::Window::Settings settings;
    settings.hidden = true;
    settings.gl = state.range(0) == 1 ? engine::GLDialect::ES : engine::GLDialect::Core;
    state.SetLabel(engine::GLDialectName(settings.gl));
    auto window = engine::Window::Open(settings, error);
    if (!window) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    auto renderer = engine::GLRenderer::Create(error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine;
    engine.Scenes().SetBuildScenes({"scenes/boot.json", "scenes/game.json"});
    engine::InstallCanvasProjection();
    if (!engine.Scenes().LoadSceneNow(0)) {
        state.SkipWithError("the boot scene cannot be loaded");
        return;
    }
    // Into the first level, with zombies on their way.
    for (int i = 0; i < 60 * 8; ++i) engine.RunFrame(1.0 / 60);

    for (auto _ : state) {
        auto image = renderer->Capture(error);
        benchmark::DoNotOptimize(image);
    }
    state.counters["triangles"] = static_cast<double>(renderer->LastFrame().triangles);
    state.counters["meshes"] = renderer->LastFrame().meshes;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DrawTypicalFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
