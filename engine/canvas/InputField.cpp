/*
 * Edits a single line of UTF-8 text, adding and removing characters at its end. A click takes the
 * focus through the EventSystem and saves the text for Escape; ProcessTyping then changes it frame
 * by frame until EndEdit gives up the focus and runs onEndEdit. Typed text, loaded text and text
 * given to SetText all pass through the filter in Append.
 */
#include "engine/canvas/InputField.h"

#include "engine/canvas/EventSystem.h"
#include "engine/platform/Input.h"

namespace engine {
namespace {

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts code points, not bytes: "né" with a two-byte "é" is three bytes and gives 2.
std::size_t CharacterCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!Continuation(c)) ++n;
    return n;
}

} // namespace

void InputField::Append(std::string_view typed) {
    std::size_t count = CharacterCount(text);
    std::size_t i = 0;
    while (i < typed.size()) {
        std::size_t n = 1;
        while (i + n < typed.size() && Continuation(typed[i + n])) ++n;
        const std::string_view ch = typed.substr(i, n);
        i += n;
        if (Continuation(ch[0])) continue; // a stray byte in the middle of a sequence
        const auto c = static_cast<unsigned char>(ch[0]);
        if (c < 0x20 || c == 0x7F) continue; // one line: no line feeds, tabs or other control characters
        if (contentType == ContentType::IntegerNumber) {
            const bool digit = c >= '0' && c <= '9';
            // A minus sign is accepted only into an empty text, so typing "-5-3" leaves "-53".
            const bool sign = c == '-' && text.empty();
            if (!digit && !sign) continue;
        }
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        text += ch;
        ++count;
    }
}

void InputField::SetText(std::string_view value) {
    text.clear();
    Append(value);
    Show();
}

void InputField::ActivateInputField() {
    if (editing_ || !interactable || !IsActiveAndEnabled()) return;
    editing_ = true;
    before_ = text;
    EventSystem::Get().Focus(this);
}

void InputField::DeactivateInputField() {
    EndEdit(false);
}

void InputField::EndEdit(bool cancel) {
    if (!editing_) return;
    // Cleared first so that a nested call, made while the focus is released or by a listener,
    // stops at the guard above.
    editing_ = false;
    if (Engine::HasCurrent())
        if (auto* events = Engine::Current().FindService<EventSystem>();
            events && events->FocusedField() == this)
            events->Focus(nullptr);
    // The old text is back before the event runs, so after Escape listeners receive that one.
    if (cancel) SetText(before_);
    onEndEdit.Invoke(text);
}

void InputField::ProcessTyping() {
    if (!editing_) return;
    const std::string before = text;
    Append(Input::InputString());
    // Acts on the text after this frame's typing was added. For "né" the loop steps back from the
    // last byte to the first byte of "é", and erasing from there leaves "n".
    if (Input::GetKeyDown(Key::Backspace) && !text.empty()) {
        std::size_t end = text.size() - 1;
        while (end > 0 && Continuation(text[end])) --end;
        text.erase(end);
    }
    if (text != before) Show();
    if (Input::GetKeyDown(Key::Escape))
        EndEdit(true);
    else if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter))
        EndEdit(false);
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) t->text = text;
    if (SceneObject* p = placeholder.Get()) p->SetActive(text.empty());
}

void InputField::OnCreate() {
    onEndEdit.Resolve(*this, "onEndEdit");
    // The copy is needed because SetText clears text before reading its argument. This pass also
    // filters the loaded value: "12a" becomes "12" in an IntegerNumber field.
    SetText(std::string(text));
}

void InputField::OnDisable() {
    EndEdit(false);
}

void InputField::OnPointerClick(const PointerEvent&) {
    ActivateInputField();
}

void InputField::Fields(FieldList<InputField>& f) {
    f.Add("text", &InputField::text)
        .Add("characterLimit", &InputField::characterLimit)
        .Add("contentType", &InputField::contentType)
        .Add("interactable", &InputField::interactable)
        .Add("textComponent", &InputField::textComponent)
        .Add("placeholder", &InputField::placeholder)
        .Add("onEndEdit", &InputField::onEndEdit);
}

} // namespace engine
