// Drawing tests: one hidden window's GL context for the whole test program (SDL's offscreen driver
// with software GL when there is no display; OpenGL ES 3.0 with VANTRO_TEST_GL=es), a small portrait
// screen, and helpers that build a scene in code and read the drawn picture back.
#pragma once
#include <memory>
#include <string>

#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/TestGL.h"

namespace drawing_test {

// The context and renderer every drawing test shares; made on first use.
struct SharedDrawing {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GLRenderer> renderer;
    std::string why; // why there is none
    bool tried = false;

    static SharedDrawing& Get() {
        static SharedDrawing d;
        if (!d.tried) {
            d.tried = true;
            engine::Window::Settings settings;
            settings.hidden = true;
            settings.gl = test_gl::Dialect();
            d.window = engine::Window::Open(settings, d.why);
            if (d.window) d.renderer = engine::GLRenderer::Create(d.why);
        }
        return d;
    }
};

// A colour of the picture is near another within `tolerance` per channel (0..1).
inline testing::AssertionResult Near(const glm::vec4& actual, const glm::vec4& expected,
                                     float tolerance = 0.02f) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return testing::AssertionFailure() << glm::to_string(glm::vec3(actual)) << " instead of "
                                               << glm::to_string(glm::vec3(expected));
    return testing::AssertionSuccess();
}

class DrawingFixture : public testing::Test {
protected:
    static constexpr int kWidth = 180, kHeight = 320;

    void SetUp() override {
        auto& shared = SharedDrawing::Get();
        if (!shared.renderer) GTEST_SKIP() << "no GL context: " << shared.why;
        renderer = shared.renderer.get();
        engine::Screen::SetSize(kWidth, kHeight);
        engine::Input::Reset();
    }
    void TearDown() override {
        engine::Screen::SetSize(720, 1280);
        engine::Input::Reset();
    }

    // The frame as the screen shows it now.
    engine::PixelImage Draw() {
        std::string error;
        auto picture = renderer->Capture(error);
        EXPECT_TRUE(picture) << error;
        return picture ? *picture : engine::PixelImage{};
    }
    // The colour at a screen point (pixels, origin lower left, as the game counts them).
    static glm::vec4 At(const engine::PixelImage& picture, int x, int y) {
        return picture.At(x, picture.height - 1 - y);
    }

    // A camera at `position` looking along +z (turned by `euler` degrees).
    engine::Camera& MakeCamera(const std::string& name, engine::Color background, float depth = 0,
                               glm::vec3 position = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
        engine::SceneObject& o = engine::Engine::Current().CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetRotation(engine::FromEulerDegrees(euler));
        auto& camera = o.AddComponent<engine::Camera>();
        camera.backgroundColor = background;
        camera.depth = depth;
        return camera;
    }
    engine::MeshRenderer& MakeMesh(const std::string& name, const std::string& mesh, glm::vec3 position,
                                   glm::vec3 scale, engine::Color color) {
        engine::SceneObject& o = engine::Engine::Current().CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = mesh;
        r.sharedMaterial = engine::RenderWorld::Current().Materials().Add(name, color);
        return r;
    }
    // A screen-space canvas over the whole screen (its units are pixels here).
    engine::SceneObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
        engine::SceneObject& o = engine::Engine::Current().CreateObject(name);
        o.AddComponent<engine::Canvas>().sortOrder = sortOrder;
        return o;
    }
    // A rectangle below `parent`: lower-left corner and size, from the parent's lower left.
    engine::SceneObject& MakeBox(engine::SceneObject& parent, const std::string& name, glm::vec2 corner,
                                 glm::vec2 size) {
        engine::SceneObject& o = engine::Engine::Current().CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = corner;
        rt.sizeDelta = size;
        return o;
    }
    engine::Image& MakeImage(engine::SceneObject& parent, const std::string& name, glm::vec2 corner,
                             glm::vec2 size, engine::Color color) {
        auto& image = MakeBox(parent, name, corner, size).AddComponent<engine::Image>();
        image.color = color;
        return image;
    }

    // How the sun lights a face with this normal, as the mesh shader does it.
    static float Light(glm::vec3 normal) {
        const glm::vec3 toLight = glm::normalize(engine::GLRenderer::kToLight);
        const float a = engine::GLRenderer::kAmbient;
        return a * (0.8f + 0.2f * normal.y) + (1 - a) * std::max(glm::dot(normal, toLight), 0.0f);
    }

    engine::Engine engine;
    engine::GLRenderer* renderer = nullptr;
};

} // namespace drawing_test
