// Market buttons kept over their plots: a button placed over the same spot as one placed before it in
// the same frame steps out of its way; the buttons of an engine that ran before do not count.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/towers/FollowOnScreen.h"

namespace {

// An engine with the main camera looking down the road and a screen canvas with `buttons` buttons
// that all follow one plot in view; the buttons' places after one frame.
std::vector<glm::vec2> PlacedButtons(int buttons) {
    engine::Engine engine;
    engine::Screen::SetSize(720, 1280);
    engine::SceneObject& cam = engine.CreateObject("Game Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 14, -4});
    cam.transform().SetRotation(engine::FromEulerDegrees({60, 0, 0}));
    cam.AddComponent<engine::Camera>().fieldOfView = 50;
    engine::SceneObject& plot = engine.CreateObject("Plot");
    plot.transform().SetPosition({0, 0, 8});
    engine::SceneObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    std::vector<engine::SceneObject*> made;
    for (int i = 0; i < buttons; ++i) {
        engine::SceneObject& button = engine.CreateObject("Button", &canvas.transform());
        button.AddComponent<engine::RectTransform>().sizeDelta = {120, 80};
        auto& follow = button.AddComponent<FollowOnScreen>();
        follow.target = &plot.transform();
        follow.keepInside = true;
        made.push_back(&button);
    }
    engine.RunFrame(1.0 / 60.0);
    std::vector<glm::vec2> at;
    for (const engine::SceneObject* b : made) at.emplace_back(b->transform().Position());
    return at;
}

TEST(FollowOnScreen, AButtonStepsAsideOnlyForTheButtonsOfItsOwnEngineAndFrame) {
    // Two over one plot: the second goes above or below the first, clear of it.
    const std::vector<glm::vec2> two = PlacedButtons(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[1].x, two[0].x);
    EXPECT_GE(std::abs(two[1].y - two[0].y), 80.0f - 1e-3f);
    // Alone in an engine that runs after that one, in a frame of the same number: it stays over its plot,
    // where the first button of the other engine went.
    const std::vector<glm::vec2> one = PlacedButtons(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], two[0]);
}

} // namespace
