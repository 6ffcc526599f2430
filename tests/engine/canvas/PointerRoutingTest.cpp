/*
 * Checks which control a touch reaches and which calls it hears. Controls that log their calls are
 * placed on canvases, pointer events are fed in screen pixels, and the frame run after each event
 * routes it. Routing picks the topmost graphic that takes touches, by canvas order and then
 * hierarchy, and hands the touch to the nearest object upwards with a handler. Taps by object
 * path, world-space canvases and the sorted canvas list are covered too. Logs are never cleared,
 * so a later expectation includes the earlier calls.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CanvasTestKit.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/Text.h"

using canvas_test::Recorder;
using engine::EventSystem;
using engine::Image;

namespace {

using PointerRouting = canvas_test::CanvasFixture;

// Below spans x -100 to 100 and Above -50 to 150, so 20 lies in both and -80 in Below alone.
TEST_F(PointerRouting, TheLaterOfOverlappingControlsTakesTheTouch) {
    auto& canvas = MakeCanvas();
    auto& below = Control(canvas, "Below", {0, 0}, {200, 200});
    auto& above = Control(canvas, "Above", {50, 0}, {200, 200});
    TapAt(AtCanvas({20, 0})); // inside both
    EXPECT_EQ(above.log, "down up click ");
    EXPECT_EQ(below.log, "");
    TapAt(AtCanvas({-80, 0})); // inside the lower one only
    EXPECT_EQ(below.log, "down up click ");
}

TEST_F(PointerRouting, AHigherSortOrderWinsOverHierarchyOrder) {
    // Both controls cover the same pixels, so the canvas order alone decides. Hierarchy order
    // would favour Hud.
    auto& popup = MakeCanvas("Popup", 10);
    auto& hud = MakeCanvas("Hud", 0); // later in the hierarchy, but sorted below
    auto& onPopup = Control(popup, "Ok", {0, 0}, {100, 100});
    auto& onHud = Control(hud, "Play", {0, 0}, {100, 100});
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(onPopup.log, "down up click ");
    EXPECT_EQ(onHud.log, "");
}

// A button's label takes the touch; the button above it in the hierarchy handles it.
TEST_F(PointerRouting, ATouchOnAChildGoesToTheNearestHandlerAbove) {
    auto& canvas = MakeCanvas();
    auto& button = Control(canvas, "Button", {0, 0}, {300, 100});
    // Anchors from (0, 0) to (1, 1) with zero size stretch the label over the whole button.
    auto& label = Box(button.sceneObject(), "Label", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    label.AddComponent<engine::Text>().text = "PLAY";
    // Raycast returns the graphic that was hit, the label's text, and not the handler. Finding the
    // button is a separate step up the hierarchy.
    EXPECT_EQ(EventSystem::Get().Raycast(AtCanvas({0, 0})), label.GetComponent<engine::Graphic>());
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(button.log, "down up click ");
}

TEST_F(PointerRouting, AClickNeedsPressAndReleaseOnTheSameControl) {
    auto& canvas = MakeCanvas();
    auto& left = Control(canvas, "Left", {-200, 0}, {100, 100});
    auto& right = Control(canvas, "Right", {200, 0}, {100, 100});
    Press(AtCanvas({-200, 0}));
    Release(AtCanvas({200, 0}));
    EXPECT_EQ(left.log, "down up "); // the release still goes to the pressed control
    EXPECT_EQ(right.log, "");
    // A press that hits nothing leaves no pressed control, so the release over Right has nobody to
    // go to.
    Press(AtCanvas({0, 300})); // on nothing
    Release(AtCanvas({200, 0}));
    EXPECT_EQ(right.log, "");
    Press(AtCanvas({200, 0}));
    // Moving away with the pointer down does not cancel the click: what counts is that press and
    // release land on the same control. The return point (10, 10) from its middle is well inside
    // its 100 x 100.
    engine::Input::FeedPointerMove(AtCanvas({0, 300}));
    Frame();
    Release(AtCanvas({210, 10})); // wandered off and came back
    EXPECT_EQ(right.log, "down up click ");
}

TEST_F(PointerRouting, AFadeImageBlocksTheButtonBelowUntilItStopsTakingTouches) {
    auto& canvas = MakeCanvas();
    auto& button = Control(canvas, "Start", {0, 0}, {300, 100});
    // Fade comes after Start and covers the canvas, but neither it nor the canvas has a handler,
    // so a touch it takes is lost and does not fall through.
    auto& fade = Box(canvas, "Fade", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& image = fade.AddComponent<Image>();
    image.color = {0, 0, 0, 0}; // invisible, and still in the way

    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(button.log, "");
    engine::Input::FeedPointerMove(AtCanvas({0, 0}));
    Frame();
    // A graphic that takes touches counts as a control here even when no handler would hear it.
    EXPECT_TRUE(EventSystem::IsPointerOverControl());

    image.raycastTarget = false;
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(button.log, "down up click ");
}

TEST_F(PointerRouting, SwitchedOffGraphicsAndHiddenObjectsDoNotBlock) {
    auto& canvas = MakeCanvas();
    auto& button = Control(canvas, "Button", {0, 0}, {300, 100});
    // Each of the three boxes covers the button and comes after it, and each is out of play in its
    // own way: component disabled, object inactive, or not a touch target. If one still counted,
    // the button's log would stay empty.
    auto& disabledImage = Box(canvas, "DisabledImage", {0, 0}, {400, 400});
    disabledImage.AddComponent<Image>().SetEnabled(false);
    auto& hidden = Box(canvas, "Hidden", {0, 0}, {400, 400});
    hidden.AddComponent<Image>();
    hidden.SetActive(false);
    auto& noTarget = Box(canvas, "Label", {0, 0}, {400, 400});
    noTarget.AddComponent<engine::Text>().raycastTarget = false;
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(button.log, "down up click ");
}

TEST_F(PointerRouting, OnlyTheHandlersOnTheTouchedObjectThatAreEnabledHearIt) {
    auto& canvas = MakeCanvas();
    auto& first = Control(canvas, "Button", {0, 0}, {100, 100});
    // Several handlers on one object all hear the same touch; it does not stop at the first. Being
    // disabled takes out one component, not the object.
    auto& second = first.sceneObject().AddComponent<Recorder>();
    auto& off = first.sceneObject().AddComponent<Recorder>();
    off.SetEnabled(false);
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(first.log, "down up click ");
    EXPECT_EQ(second.log, "down up click ");
    EXPECT_EQ(off.log, "");
}

TEST_F(PointerRouting, PointerOverControlOnlyOverTouchTargets) {
    auto& canvas = MakeCanvas();
    Control(canvas, "Button", {0, 0}, {100, 100});
    // This point is on the screen and within the canvas, but outside the button, which reaches 50
    // units from the centre. The canvas's own area does not count as a control.
    engine::Input::FeedPointerMove(AtCanvas({300, 500}));
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverControl());
    engine::Input::FeedPointerMove(AtCanvas({10, 10}));
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverControl());
}

TEST_F(PointerRouting, TapByPathPressesAndReleasesAtTheCentre) {
    engine::Screen::SetSize(1080, 2340);
    auto& canvas = MakeCanvas();
    auto& panel = Box(canvas, "Menu", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& start = Control(panel, "Start", {0, -300}, {400, 120});
    std::string error;
    // Tap only queues the touch. The press arrives in the first frame and the release in the
    // second, so a caller has to run two frames before the click is heard.
    ASSERT_TRUE(EventSystem::Tap("Canvas/Menu/Start", &error)) << error;
    Frame();
    EXPECT_EQ(start.log, "down ");
    Frame();
    EXPECT_EQ(start.log, "down up click ");
    const auto centre = EventSystem::ScreenCentreOf("Canvas/Menu/Start");
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 540, 1e-3f);
    // The screen is 1080 wide against 720 canvas units, so a unit is 1.5 pixels: 300 units below
    // the middle at 1170 gives 720.
    EXPECT_NEAR(centre->y, 1170 - 300 * 1.5f, 1e-3f);
}

TEST_F(PointerRouting, TapByPathSaysWhyItCannot) {
    auto& canvas = MakeCanvas();
    Box(canvas, "Hidden", {0, 0}, {100, 100}).SetActive(false);
    Box(canvas, "Flat", {0, 0}, {100, 0});
    Box(canvas, "Away", {2000, 0}, {100, 100});
    engine.CreateObject("World");
    // Each object fails for one reason. Away, for instance, has its centre at x 360 + 2000 = 2360
    // on a screen 720 wide.
    const std::pair<const char*, const char*> cases[] = {
        {"Canvas/Missing", "cannot tap 'Canvas/Missing': no such object"},
        {"Canvas/Hidden", "cannot tap 'Canvas/Hidden': it is not active"},
        {"World", "cannot tap 'World': it is not on a canvas"},
        {"Canvas/Flat", "cannot tap 'Canvas/Flat': it has no area on the screen"},
        {"Canvas/Away", "cannot tap 'Canvas/Away': its centre is off the screen"},
    };
    for (const auto& [path, message] : cases) {
        std::string error;
        EXPECT_FALSE(EventSystem::Tap(path, &error)) << path;
        EXPECT_EQ(error, message);
    }
    // A refused tap must leave nothing queued, or the next frame would act on half a touch.
    EXPECT_FALSE(engine::Input::HasPendingEvents());
}

// A world-space canvas (a bar above a tower) takes touches once the drawing layer can project it.
TEST_F(PointerRouting, WorldSpaceCanvasesTakeTouchesThroughTheProjection) {
    auto& world = engine.CreateObject("TowerCanvas");
    world.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
    world.AddComponent<engine::RectTransform>().sizeDelta = {4, 2};
    world.transform().SetLocalPosition({10, 3, 0});
    auto& button = Control(world, "Market", {0, 0}, {2, 1});
    // Without a projection the canvas has no place on the screen, so the same pixel that hits
    // later finds nothing.
    TapAt({100, 30});
    EXPECT_EQ(button.log, "");
    // A camera looking along +z: ten pixels per world unit.
    EventSystem::Get().SetWorldToScreen([](const engine::Canvas&, const glm::vec3& p, glm::vec2& screen) {
        screen = glm::vec2(p) * 10.0f;
        return true;
    });
    // The button is 2 x 1 world units around (10, 3), so x 9 to 11 and y 2.5 to 3.5. Ten pixels a
    // unit makes that 90 to 110 and 25 to 35, with the tap at its middle.
    EXPECT_TRUE(canvas_test::RectNear(engine::ScreenRectOf(button.sceneObject()), 90, 25, 20, 10));
    TapAt({100, 30});
    EXPECT_EQ(button.log, "down up click ");
}

TEST_F(PointerRouting, AControlThatHidesItselfOnPressGetsNoClick) {
    auto& canvas = MakeCanvas();
    auto& button = Control(canvas, "Button", {0, 0}, {100, 100});
    Press(AtCanvas({0, 0}));
    // Hidden between press and release, the control hears neither the up nor the click, and the
    // event system must not keep it as the pressed object.
    button.sceneObject().SetActive(false);
    Release(AtCanvas({0, 0}));
    EXPECT_EQ(button.log, "down ");
    EXPECT_EQ(EventSystem::Get().PressedObject(), nullptr);
}

// A popup inside the menu canvas, sorted on its own above the later HUD canvas; a nested canvas without
// its own sorting stays part of its parent's order.
TEST_F(PointerRouting, ANestedCanvasWithItsOwnSortingIsSortedApart) {
    auto& menu = MakeCanvas("Menu", 0);
    auto& popup = Box(menu, "Popup", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& popupCanvas = popup.AddComponent<engine::Canvas>();
    popupCanvas.overrideSorting = true;
    // With its own sorting the popup's 10 beats the HUD's 5. Without it, the popup goes by its
    // menu's 0 and falls below.
    popupCanvas.sortOrder = 10;
    auto& ok = Control(popup, "Ok", {0, 0}, {100, 100});
    auto& hud = MakeCanvas("Hud", 5);
    auto& play = Control(hud, "Play", {0, 0}, {100, 100});

    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(ok.log, "down up click ");
    EXPECT_EQ(play.log, "");

    popupCanvas.overrideSorting = false; // now below the HUD with its menu
    TapAt(AtCanvas({0, 0}));
    EXPECT_EQ(play.log, "down up click ");

    const auto dump = engine::DumpLayout();
    // The popup no longer sorts on its own, so it is not listed as a canvas; its objects follow
    // Menu's, which puts Ok third.
    ASSERT_EQ(dump["canvases"].size(), 2u);
    EXPECT_EQ(dump["objects"][2]["path"], "Menu/Popup/Ok");
}

// The sorted list is kept between calls; every kind of change made between two calls shows in the next.
TEST_F(PointerRouting, TheCanvasOrderFollowsEveryChangeMadeBetweenTwoLooks) {
    auto& a = MakeCanvas("A", 0);
    auto& b = MakeCanvas("B", 0);
    auto& c = MakeCanvas("C", 5);
    auto& spare = engine.CreateObject("Spare");
    auto& canvasA = *a.GetComponent<engine::Canvas>();
    auto& canvasB = *b.GetComponent<engine::Canvas>();
    auto& canvasC = *c.GetComponent<engine::Canvas>();
    // Joins the names from bottom to top: lower sort orders first, equal ones in hierarchy order.
    auto order = [&] {
        std::string names;
        for (const engine::Canvas* k : engine::EventSystem::Get().SortedCanvases())
            names += k->sceneObject().name;
        return names;
    };
    // The steps build on each other, so moving or removing one changes what the later ones should
    // give.
    struct Step {
        const char* change;
        std::function<void()> make;
        const char* expected;
    };
    const Step steps[] = {
        {"nothing", [] {}, "ABC"},
        {"a sort order rises", [&] { canvasA.sortOrder = 10; }, "BCA"},
        {"and falls back", [&] { canvasA.sortOrder = 0; }, "ABC"},
        {"a root moves behind the others",
         [&] {
             // Going under Spare and back makes A the last root, so it now follows B, which has
             // the same sort order.
             a.transform().SetParent(&spare.transform());
             a.transform().SetParent(nullptr);
         },
         "BAC"},
        {"an object is hidden", [&] { c.SetActive(false); }, "BA"},
        {"and shown", [&] { c.SetActive(true); }, "BAC"},
        {"a canvas goes below another", [&] { c.transform().SetParent(&b.transform()); }, "BA"},
        {"which then sorts on its own", [&] { canvasC.overrideSorting = true; }, "BAC"},
        {"the canvas above it is switched off", [&] { canvasB.SetEnabled(false); }, "AC"},
        {"and on again", [&] { canvasB.SetEnabled(true); }, "BAC"},
        {"one is kept across loads", [&] { engine.KeepAcrossLoads(b); }, "ABC"},
    };
    for (const Step& s : steps) {
        s.make();
        // Asked before a frame has run, so the change must show at once; the second look makes
        // sure the frame does not undo it.
        EXPECT_EQ(order(), s.expected) << "after: " << s.change;
        Frame();
        EXPECT_EQ(order(), s.expected) << "a frame after: " << s.change;
    }
}

} // namespace
