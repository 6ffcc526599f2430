#pragma once
// A small interface in code: a canvas on a screen of a chosen size, boxes placed by their rectangles,
// and a pointer that taps where a test says.
#include <string>

#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/PointerHandler.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace canvas_test {

// Writes what the pointer told it: "down up click ".
class Recorder : public engine::Component, public engine::PointerHandler {
public:
    std::string log;
    void OnPointerDown(const engine::PointerEvent&) override { log += "down "; }
    void OnPointerUp(const engine::PointerEvent&) override { log += "up "; }
    void OnPointerClick(const engine::PointerEvent&) override { log += "click "; }
};

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        engine::Input::Reset();
        engine::RegisterCanvasComponents();
    }
    void TearDown() override {
        engine::Screen::SetSize(720, 1280);
        engine::Screen::ClearSafeArea();
        engine::Input::Reset();
    }

    engine::SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        engine::SceneObject& o = engine.CreateObject(name);
        auto& canvas = o.AddComponent<engine::Canvas>();
        canvas.sortOrder = sortOrder;
        o.AddComponent<engine::CanvasScaler>();
        return o;
    }

    // A box with its rectangle; anchors and pivot default to the parent's centre.
    engine::SceneObject& Box(engine::SceneObject& parent, const std::string& name, glm::vec2 position,
                             glm::vec2 size, glm::vec2 anchorMin = {0.5f, 0.5f},
                             glm::vec2 anchorMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::SceneObject& o = engine.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }

    // A box that takes touches and records what reaches it.
    Recorder& Control(engine::SceneObject& parent, const std::string& name, glm::vec2 position,
                      glm::vec2 size) {
        engine::SceneObject& o = Box(parent, name, position, size);
        o.AddComponent<engine::Image>();
        return o.AddComponent<Recorder>();
    }

    // Builds objects from content JSON ({"objects": [...]}) into the active scene; the first root.
    engine::SceneObject& Load(const std::string& document) {
        auto built = engine::TemplateBuilder::Build(nlohmann::json::parse(document), "test");
        for (const auto& e : built.errors) ADD_FAILURE() << e;
        engine::SceneObject* first = built.roots.empty() ? nullptr : built.roots.front().get();
        for (auto& root : built.roots) engine.Place(std::move(root));
        if (!first) {
            ADD_FAILURE() << "nothing built";
            return engine.CreateObject("empty");
        }
        return *first;
    }

    void Frame() { engine.RunFrame(1.0 / 60); }

    // Pixels on a 720 x 1280 screen with no scaling are canvas units + the screen centre.
    static glm::vec2 AtCanvas(glm::vec2 units) { return units + glm::vec2(360, 640); }

    void Press(glm::vec2 pixels) {
        engine::Input::FeedPointerDown(pixels);
        Frame();
    }
    void Release(glm::vec2 pixels) {
        engine::Input::FeedPointerUp(pixels);
        Frame();
    }
    void TapAt(glm::vec2 pixels) {
        Press(pixels);
        Release(pixels);
    }

    engine::Engine engine;
};

inline ::testing::AssertionResult RectNear(const engine::ScreenRect& r, float x, float y, float w, float h,
                                           float tolerance = 1e-3f) {
    if (std::abs(r.x - x) <= tolerance && std::abs(r.y - y) <= tolerance &&
        std::abs(r.width - w) <= tolerance && std::abs(r.height - h) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rect (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "), expected (" << x
           << ", " << y << ", " << w << ", " << h << ")";
}

} // namespace canvas_test
