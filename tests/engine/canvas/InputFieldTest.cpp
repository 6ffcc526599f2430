/*
 * Drives an input field with fed text, keys and touches, and checks what it keeps, shows and
 * reports. The fixture builds a canvas from JSON whose end-of-edit event is bound by name to a
 * probe that records each text it is given. Input is queued first and reaches the field in the
 * frame run after it, and typed text counts only once a tap has focused the field. The last test
 * sets text on a bare field without a scene.
 */
#include "engine/canvas/InputField.h"

#include <gtest/gtest.h>

#include "CanvasTestKit.h"
#include "engine/core/TypeRegistry.h"

using engine::Input;
using engine::InputField;
using engine::Key;

namespace {

// Stands in for the developer panel that reads the level typed.
class LevelProbe : public engine::Component {
public:
    // One entry for each call, in order, so a missing or repeated end of editing shows up as well
    // as a wrong text.
    std::vector<std::string> ends;
    void SetLevel(const std::string& typed) { ends.push_back(typed); }
};

class InputFieldEditing : public canvas_test::CanvasFixture {
protected:
    // Both registrations must come before Load, because the content refers to component types and
    // to the operation by name.
    void SetUp() override {
        CanvasFixture::SetUp();
        engine::TypeRegistry::Get()
            .Register<LevelProbe>("LevelProbe")
            .Operation("SetLevel", &LevelProbe::SetLevel);
        // Level covers y 160 to 240 and Elsewhere -240 to -160 around the screen centre, so a
        // touch at the middle of one cannot hit the other.
        Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "LevelProbe"}],
            "children": [
              {"name": "Level", "components": [
                {"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [300, 80]}},
                {"type": "Image"},
                {"type": "InputField", "fields": {"contentType": "IntegerNumber", "characterLimit": 4,
                  "textComponent": "Canvas/Level/Text", "placeholder": "Canvas/Level/Hint",
                  "onEndEdit": [{"target": "Canvas", "component": "LevelProbe", "operation": "SetLevel"}]}}],
               "children": [{"name": "Text", "components": [{"type": "Text"}]}, {"name": "Hint"}]},
              {"name": "Elsewhere", "components": [
                {"type": "RectTransform", "fields": {"anchoredPosition": [0, -200], "sizeDelta": [300, 80]}},
                {"type": "Image"}]}]}]})");
        root = engine.Scenes().ActiveScene().Find("Canvas");
        field = root->transform().Find("Level")->Owner().GetComponent<InputField>();
        probe = root->GetComponent<LevelProbe>();
    }
    void Type(const std::string& text) {
        Input::FeedText(text);
        Frame();
    }
    // The key is released in a frame of its own, so the press is seen first and nothing stays held
    // for the next stroke.
    void Stroke(engine::Key key) {
        Input::FeedKeyDown(key);
        Frame();
        Input::FeedKeyUp(key);
        Frame();
    }
    // Must also find the hint while it is hidden, since hiding it is what gets checked.
    engine::SceneObject* Hint() { return &root->transform().Find("Level/Hint")->Owner(); }
    const std::string& Shown() {
        return root->transform().Find("Level/Text")->Owner().GetComponent<engine::Text>()->text;
    }

    engine::SceneObject* root = nullptr;
    InputField* field = nullptr;
    LevelProbe* probe = nullptr;
};

TEST_F(InputFieldEditing, TypingANumberAndPressingReturnEndsWithIt) {
    EXPECT_TRUE(Hint()->ActiveSelf());
    Type("4");
    EXPECT_EQ(field->text, ""); // not editing yet
    TapAt(AtCanvas({0, 200}));
    EXPECT_TRUE(field->IsFocused());
    // Unfit characters are dropped one by one instead of refusing the whole text: the a and the
    // full stop go, -42 stays.
    Type("-4a2.");
    EXPECT_EQ(field->text, "-42");
    EXPECT_EQ(Shown(), "-42");
    EXPECT_FALSE(Hint()->ActiveSelf());
    Type("-7777"); // a minus only leads; the limit is four characters
    EXPECT_EQ(field->text, "-427");
    Stroke(Key::Backspace);
    EXPECT_EQ(field->text, "-42");
    // Typing and deleting report nothing; only the end of the editing does.
    EXPECT_TRUE(probe->ends.empty());
    Stroke(Key::Return);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(probe->ends, std::vector<std::string>{"-42"});
    Type("9");
    EXPECT_EQ(field->text, "-42");
}

TEST_F(InputFieldEditing, APressElsewhereEndsTheEditing) {
    TapAt(AtCanvas({0, 200}));
    Type("12");
    // The press alone is enough; no release follows.
    Press(AtCanvas({0, -200}));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(probe->ends, std::vector<std::string>{"12"});
}

TEST_F(InputFieldEditing, EscapeGivesBackTheTextFromBefore) {
    field->SetText("3");
    TapAt(AtCanvas({0, 200}));
    Type("45");
    Stroke(Key::Escape);
    EXPECT_EQ(field->text, "3");
    // Escape still counts as an end and reports the restored text. The single entry also shows
    // that SetText reported nothing.
    EXPECT_EQ(probe->ends, std::vector<std::string>{"3"});
}

TEST_F(InputFieldEditing, SwitchingTheFieldOffEndsTheEditing) {
    TapAt(AtCanvas({0, 200}));
    Type("8");
    field->sceneObject().SetActive(false);
    // No frame runs after the switch, so the end has to be reported within SetActive itself.
    EXPECT_EQ(probe->ends, std::vector<std::string>{"8"});
    EXPECT_EQ(engine::EventSystem::Get().FocusedField(), nullptr);
}

TEST(InputFieldText, StandardTextTakesAnyCharacterOnOneLineUpToTheLimit) {
    InputField field;
    field.characterLimit = 5;
    field.SetText("Zo\xC3\xABy\n!?"); // "Zoëy" and a line feed: the ë is one character
    // The limit counts characters, not bytes: Z, o, ë, y and ! make five in six bytes. The line
    // feed is dropped without using up a place, and the ? is one too many.
    EXPECT_EQ(field.text, "Zo\xC3\xABy!");
    // A limit of 0 means no limit.
    field.characterLimit = 0;
    field.SetText(std::string(300, 'a'));
    EXPECT_EQ(field.text.size(), 300u);
}

} // namespace
