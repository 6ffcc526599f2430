/*
 * Checks how a button's click reaches game code. Scenes are loaded from JSON whose bindings name a
 * target object, a component type and an operation; the type registry turns those names into calls
 * on a probe that records them in a string. Taps then go through the canvas as a player's would,
 * and the tests compare the recorded calls and the log.
 */
#include "engine/canvas/Button.h"

#include <gtest/gtest.h>

#include "CanvasTestKit.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace {

// Stands in for a game component whose operations buttons call.
class PanelProbe : public engine::Component {
public:
    // Each call is appended with a trailing space, so one comparison checks which calls ran, how
    // often and in what order.
    std::string calls;
    void StartGame() { calls += "StartGame "; }
    void ReloadScene(const std::string& s) { calls += "ReloadScene(" + s + ") "; }
};

class ButtonBinding : public canvas_test::CanvasFixture {
protected:
    // The probe's type and operations must be registered before a menu is loaded, because the JSON
    // refers to them by name alone.
    void SetUp() override {
        CanvasFixture::SetUp();
        engine::TypeRegistry::Get()
            .Register<PanelProbe>("PanelProbe")
            .Operation("StartGame", &PanelProbe::StartGame)
            .Operation("ReloadScene", &PanelProbe::ReloadScene);
    }

    // A menu canvas with the probe on its root and a full-screen button bound by `onClick`.
    engine::SceneObject& Menu(const std::string& onClick) {
        // The argument is pasted into the JSON as it stands, so it has to be a complete array;
        // "[]" gives a button with no bindings.
        return Load(
            R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "PanelProbe"}],
            "children": [{"name": "Start", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                {"type": "Image"}, {"type": "Button", "fields": {"onClick": )" +
            onClick + R"(}}]}]}]})");
    }
    // The button is stretched over its whole canvas, so this point falls on it.
    void Click() { TapAt({360, 640}); }
};

TEST_F(ButtonBinding, ABoundOperationRunsOnClickInTheOrderBound) {
    auto& menu = Menu(R"([{"target": "Canvas", "component": "PanelProbe", "operation": "StartGame"},
        {"target": "Canvas", "component": "PanelProbe", "operation": "ReloadScene", "text": "game"}])");
    auto& probe = *menu.GetComponent<PanelProbe>();
    // Press and release are sent separately here to show that the click comes with the release.
    Press({360, 640});
    EXPECT_EQ(probe.calls, ""); // a press alone is no click
    Release({360, 640});
    EXPECT_EQ(probe.calls, "StartGame ReloadScene(game) ");
}

TEST_F(ButtonBinding, AButtonThatIsNotInteractableDoesNothing) {
    auto& menu = Menu(R"([{"target": "Canvas", "component": "PanelProbe", "operation": "StartGame"}])");
    auto* button = menu.transform().Find("Start")->Owner().GetComponent<engine::Button>();
    button->interactable = false;
    Click();
    EXPECT_EQ(menu.GetComponent<PanelProbe>()->calls, "");
    // The flag is read at each click, and the refused click is not kept for later: the operation
    // runs once, not twice.
    button->interactable = true;
    Click();
    EXPECT_EQ(menu.GetComponent<PanelProbe>()->calls, "StartGame ");
}

TEST_F(ButtonBinding, CodeListenersRunAfterTheBoundOperations) {
    auto& menu = Menu(R"([{"target": "Canvas", "component": "PanelProbe", "operation": "StartGame"}])");
    auto& probe = *menu.GetComponent<PanelProbe>();
    menu.transform().Find("Start")->Owner().GetComponent<engine::Button>()->onClick.AddListener(
        [&probe] { probe.calls += "listener "; });
    Click();
    EXPECT_EQ(probe.calls, "StartGame listener ");
}

// A listener that changes the event's listeners while a click runs changes the next click, not this one.
TEST_F(ButtonBinding, ListenersChangedDuringAClickCountFromTheNextClick) {
    auto& menu = Menu("[]");
    auto& onClick = menu.transform().Find("Start")->Owner().GetComponent<engine::Button>()->onClick;
    std::string calls;
    // The first click runs both listeners it began with, though this one clears the list midway;
    // the second click finds only the added one. The closure goes on using its captures after
    // removing itself, so the event must keep it alive until the call returns.
    onClick.AddListener([&] {
        calls += "first ";
        onClick.RemoveAllListeners();
        onClick.AddListener([&] { calls += "added "; });
    });
    onClick.AddListener([&] { calls += "second "; });
    Click();
    EXPECT_EQ(calls, "first second ");
    Click();
    EXPECT_EQ(calls, "first second added ");
}

// Each binding that cannot be found is named in the log and left out; the others still run.
TEST_F(ButtonBinding, AnUnresolvableBindingIsReportedAndSkipped) {
    struct Case {
        const char* binding;
        const char* message;
    };
    // The four ways a binding can fail: a misspelt operation, an unknown component type, a known
    // type that the target lacks, and no target at all. Each message gives the button's path and
    // the binding's index.
    const Case cases[] = {
        {R"({"target": "Canvas", "component": "PanelProbe", "operation": "StartGaem"})",
         "Canvas/Start: Button.onClick[0]: cannot call PanelProbe.StartGaem: PanelProbe has no operation "
         "'StartGaem'"},
        {R"({"target": "Canvas", "component": "PanelManagr", "operation": "StartGame"})",
         "Canvas/Start: Button.onClick[0]: cannot call PanelManagr.StartGame: unknown component type "
         "'PanelManagr'"},
        {R"({"target": "Canvas/Start", "component": "PanelProbe", "operation": "StartGame"})",
         "Canvas/Start: Button.onClick[0]: cannot call PanelProbe.StartGame: no PanelProbe on "
         "'Canvas/Start'"},
        {R"({"target": null, "component": "PanelProbe", "operation": "StartGame"})",
         "Canvas/Start: Button.onClick[0]: cannot call PanelProbe.StartGame: no target object"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        // The broken binding comes first and a good one second, so the click below shows that a
        // failure does not stop the rest. The error is expected from loading alone, before any
        // click.
        auto& menu = Menu(
            std::string("[") + c.binding +
            R"(, {"target": "Canvas", "component": "PanelProbe", "operation": "ReloadScene", "text": "x"}])");
        EXPECT_TRUE(log.Contains(std::string("[error] ") + c.message)) << log.Text();
        EXPECT_EQ(log.Count("[error]"), 1) << log.Text();
        Click();
        EXPECT_EQ(menu.GetComponent<PanelProbe>()->calls, "ReloadScene(x) ") << c.message;
        // The next case loads another full-screen menu with the same names, so this one is
        // destroyed and a frame is run first. Otherwise a tap could land on the old button.
        engine.Destroy(menu);
        Frame();
    }
}

TEST_F(ButtonBinding, ABindingWhoseTargetIsDestroyedIsSkippedQuietly) {
    auto& menu = Menu(R"([{"target": "Canvas", "component": "PanelProbe", "operation": "StartGame"}])");
    // Unlike the cases above, this binding was found at load and loses its component later. The
    // object and the button remain, and the log is captured only from here on, so it covers just
    // the click.
    engine::Destroy(*menu.GetComponent<PanelProbe>());
    Frame();
    engine::LogCapture log;
    Click();
    EXPECT_EQ(log.Text(), "");
}

} // namespace
