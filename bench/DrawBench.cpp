// Drawing a typical frame of the game at 720 × 1280: the first level in play with its HUD, drawn
// offscreen and read back (software GL under Xvfb or SDL's offscreen driver), on desktop OpenGL 3.3
// core or OpenGL ES 3.0, without multisampling or with 4 samples.
//
// In the same run and context, after each game frame, a bare GL program draws the same solid
// triangles of the frame in one call (world-space vertices with their colours, the game's lighting,
// no interface, no multisampling) into a picture of the same size and reads it back the same way:
// `ratio` is the game frame's time over the bare one's; `allocs_per_frame` counts the calls of
// operator new while the game's frame is drawn and read back. Every benchmark first draws a number of
// frames unmeasured, then measures a fixed number, so that runs compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "app/GameComponents.h"
#include "bench/stress/CountingAllocator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasProjection.h"
#include "engine/render/GLApi.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GLShader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "game/core/SA.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 60;

const char* kBareVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kBareFragment = R"(
in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uToLight;
uniform float uAmbient;
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    float light = uAmbient * (0.8 + 0.2 * n.y) + (1.0 - uAmbient) * max(dot(n, uToLight), 0.0);
    outColor = vec4(vColor.rgb * light, vColor.a);
}
)";

// The bare program: the frame's solid triangles in one buffer, drawn in one call.
class BareFrame {
public:
    struct Vertex {
        glm::vec3 position, normal;
        glm::vec4 color;
    };

    // The solid parts the main camera sees now, as the game would draw them.
    bool Make(glm::ivec2 size, std::string& error) {
        const engine::Camera* camera = engine::Camera::Main();
        if (!camera) {
            error = "no camera";
            return false;
        }
        viewProjection_ = camera->ProjectionMatrix() * camera->ViewMatrix();
        background_ = camera->backgroundColor;
        std::vector<Vertex> vertices;
        for (const engine::MeshRenderer* r : engine::RenderWorld::Current().Renderers()) {
            if (!r->IsActiveAndEnabled() || !camera->DrawsLayer(r->sceneObject().layer)) continue;
            const auto model = r->GetModel();
            if (!model) continue;
            for (const engine::ModelPart& part : model->parts) {
                const glm::mat4 m = r->transform().LocalToWorld() * part.localMatrix;
                const float determinant = glm::determinant(glm::mat3(m));
                const engine::Color color = r->DrawColor(part);
                if (std::abs(determinant) < 1e-12f || color.a < 0.999f) continue;
                const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m)));
                const auto& v = part.mesh->vertices;
                for (std::size_t i = 0; i + 2 < v.size(); i += 3)
                    for (std::size_t k : {std::size_t{0}, determinant < 0 ? std::size_t{2} : std::size_t{1},
                                          determinant < 0 ? std::size_t{1} : std::size_t{2}})
                        vertices.push_back({glm::vec3(m * glm::vec4(v[i + k].position, 1)),
                                            normals * v[i + k].normal, color});
            }
        }
        vertexCount_ = static_cast<int>(vertices.size());
        if (!program_.Build("bare", kBareVertex, kBareFragment, error)) return false;
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glBindVertexArray(0);

        size_ = size;
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) error = "the bare program's picture cannot be made";
        bottomUp_.resize(static_cast<std::size_t>(size.x) * size.y * 4);
        picture_.resize(bottomUp_.size());
        return complete;
    }

    ~BareFrame() {
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }

    int Triangles() const { return vertexCount_ / 3; }

    // Clears, draws the triangles in one call and reads the picture back as Capture does.
    void Draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, size_.x, size_.y);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(background_.r, background_.g, background_.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        program_.Use();
        glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
        const glm::vec3 toLight = glm::normalize(engine::GLRenderer::kToLight);
        glUniform3f(program_.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
        glUniform1f(program_.Uniform("uAmbient"), engine::GLRenderer::kAmbient);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount_);
        glBindVertexArray(0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp_.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const std::size_t row = static_cast<std::size_t>(size_.x) * 4;
        for (int y = 0; y < size_.y; ++y)
            std::copy_n(bottomUp_.begin() + static_cast<std::ptrdiff_t>((size_.y - 1 - y) * row), row,
                        picture_.begin() + static_cast<std::ptrdiff_t>(y * row));
        benchmark::DoNotOptimize(picture_.data());
    }

private:
    engine::ShaderProgram program_;
    unsigned vao_ = 0, vbo_ = 0, fbo_ = 0, color_ = 0, depth_ = 0;
    int vertexCount_ = 0;
    glm::ivec2 size_{0, 0};
    glm::mat4 viewProjection_{1.0f};
    engine::Color background_{0, 0, 0, 1};
    std::vector<std::uint8_t> bottomUp_, picture_;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the whole process, every thread (the software renderer's own included), in ms.
double ProcessMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Arguments: the GL (0 desktop core, 1 ES) and the samples of multisampling.
void BM_DrawTypicalFrame(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    const auto data = std::filesystem::temp_directory_path() / "vantro-draw-bench";
    std::filesystem::remove_all(data);
    engine::DataDirectory::Set(data);
    engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
    engine::Screen::SetSize(720, 1280);
    // The same game frame in every benchmark and every run: the process-wide state as at the start.
    StandardAssets::SA::ResetProcessState();
    RegisterGameComponents();
    engine::Random::Shared().Seed(0);

    std::string error;
    engine::Window::Settings settings;
    settings.hidden = true;
    settings.gl = state.range(0) == 1 ? engine::GLDialect::ES : engine::GLDialect::Core;
    settings.multisampling = static_cast<int>(state.range(1));
    state.SetLabel(std::string(engine::GLDialectName(settings.gl)) + " msaa " +
                   std::to_string(state.range(1)));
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
    renderer->SetMultisampling(window->Multisampling());
    {
        engine::Engine engine;
        engine.Scenes().SetBuildScenes({"scenes/boot.json", "scenes/game.json"});
        engine::InstallCanvasProjection();
        if (!engine.Scenes().LoadSceneNow(0)) {
            state.SkipWithError("the boot scene cannot be loaded");
            return;
        }
        // Into the first level, with zombies on their way.
        for (int i = 0; i < 60 * 8; ++i) engine.RunFrame(1.0 / 60);

        BareFrame bare;
        if (!bare.Make({720, 1280}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::PixelImage image;
        for (int i = 0; i < kWarmUpFrames; ++i) {
            renderer->Capture(image, error);
            bare.Draw();
        }
        using Clock = std::chrono::steady_clock;
        Clock::duration game{}, reference{};
        double gameWork = 0, referenceWork = 0;
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            const double workStart = ProcessMilliseconds();
            const auto start = Clock::now();
            const std::uint64_t before = bench::AllocationCount();
            renderer->Capture(image, error);
            allocations += bench::AllocationCount() - before;
            benchmark::DoNotOptimize(image.rgba.data());
            const auto drawn = Clock::now();
            const double workDrawn = ProcessMilliseconds();
            bare.Draw();
            const auto bareDrawn = Clock::now();
            referenceWork += ProcessMilliseconds() - workDrawn;
            gameWork += workDrawn - workStart;
            game += drawn - start;
            reference += bareDrawn - drawn;
            state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
        }
        const auto& frame = renderer->LastFrame();
        state.counters["frame_ms"] = Milliseconds(game) / kMeasuredFrames;
        state.counters["bare_ms"] = Milliseconds(reference) / kMeasuredFrames;
        state.counters["ratio"] = Milliseconds(game) / std::max(Milliseconds(reference), 1e-9);
        // The processor time every thread spent on each (the renderer's threads draw in parallel, so
        // on a busy machine this is what the frame asks of it).
        state.counters["work_ms"] = gameWork / kMeasuredFrames;
        state.counters["bare_work_ms"] = referenceWork / kMeasuredFrames;
        state.counters["work_ratio"] = gameWork / std::max(referenceWork, 1e-9);
        state.counters["draw_calls"] = frame.drawCalls;
        state.counters["kept_texts"] = frame.keptTexts;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kMeasuredFrames;
        state.counters["meshes"] = frame.meshes;
        state.counters["triangles"] = static_cast<double>(frame.triangles);
        state.counters["bare_triangles"] = bare.Triangles();
    }
    renderer.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DrawTypicalFrame)
    ->ArgNames({"gl", "msaa"})
    ->Args({0, 0})
    ->Args({0, 4})
    ->Args({1, 0})
    ->Args({1, 4})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
