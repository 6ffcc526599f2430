#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/canvas/BoundEvent.h"
#include "engine/canvas/PointerHandler.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {

enum class ContentType { Standard, IntegerNumber };
constexpr auto EnumEntries(ContentType) {
    return std::array{std::pair{"Standard", ContentType::Standard},
                      std::pair{"IntegerNumber", ContentType::IntegerNumber}};
}

// A one-line text box the player types into. Clicking it starts editing; the characters typed then are
// added at the end (Backspace takes the last one away). Return ends the editing, so does a press
// anywhere else or switching the field off, and Escape ends it with the text it had before; each end
// runs onEndEdit with the text. IntegerNumber takes digits and a leading minus sign only;
// characterLimit (0 for none) caps the number of characters. The text is shown on textComponent, and
// placeholder is active while the text is empty.
class InputField : public Component, public PointerHandler {
public:
    std::string text;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    bool interactable = true;
    Ref<Text> textComponent;
    Ref<SceneObject> placeholder;
    BoundEvent onEndEdit; // operations taking a text get the field's text

    // Replaces the text with what the field would accept of it.
    void SetText(std::string_view value);
    bool IsFocused() const { return editing_; }
    void ActivateInputField();
    void DeactivateInputField();
    // One frame of typing for the field being edited (the event system calls it).
    void ProcessTyping();

    static void Fields(FieldList<InputField>& f);

    void OnCreate() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    // Adds what the field accepts of `typed` at the end of the text.
    void Append(std::string_view typed);
    void EndEdit(bool cancel);
    void Show();

    bool editing_ = false;
    std::string before_; // the text when editing began, for Escape
};

} // namespace engine
