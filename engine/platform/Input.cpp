#include "engine/platform/Input.h"

#include <deque>

#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr int kKeys = static_cast<int>(Key::Count);
// A program that feeds events but runs no frames must not grow without end: beyond this the oldest
// events are dropped.
constexpr std::size_t kMaxPending = 1 << 16;

struct Pending {
    enum Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Text } kind;
    int code = 0; // button or key
    glm::vec2 position{0.0f};
    std::string text;
};

struct State {
    std::deque<Pending> pending;
    std::array<bool, Input::kMouseButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    glm::vec2 position{0.0f};
    std::string typed;
};

State& S() {
    static State s;
    return s;
}

Input::FeedObserver& Observer() {
    static Input::FeedObserver observer;
    return observer;
}

void Push(Pending p) {
    Input::AttachToEngine();
    if (const auto& observer = Observer())
        observer(static_cast<Input::FedKind>(p.kind), p.code, p.position, p.text);
    auto& q = S().pending;
    if (q.size() >= kMaxPending) q.pop_front();
    q.push_back(std::move(p));
}

bool ValidKey(Key key) {
    return key > Key::None && key < Key::Count;
}

// Latches input at the start of every frame of the engine it belongs to; clears it when that engine goes.
class InputLatch : public Service {
public:
    InputLatch() {
        Engine::Current().AddStageHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
    }
    ~InputLatch() override { Input::Reset(); }
};

} // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (const auto& [n, k] : EnumEntries(Key{}))
        if (name == n) return k;
    return std::nullopt;
}

const char* KeyName(Key key) {
    for (const auto& [n, k] : EnumEntries(Key{}))
        if (k == key) return n;
    return "None";
}

void Input::FeedPointerDown(glm::vec2 position, int button) {
    if (button < 0 || button >= kMouseButtons) return;
    Push({Pending::PointerDown, button, position, {}});
}

void Input::FeedPointerUp(glm::vec2 position, int button) {
    if (button < 0 || button >= kMouseButtons) return;
    Push({Pending::PointerUp, button, position, {}});
}

void Input::FeedPointerMove(glm::vec2 position) {
    Push({Pending::PointerMove, 0, position, {}});
}

void Input::FeedKeyDown(Key key) {
    if (ValidKey(key)) Push({Pending::KeyDown, static_cast<int>(key), {}, {}});
}

void Input::FeedKeyUp(Key key) {
    if (ValidKey(key)) Push({Pending::KeyUp, static_cast<int>(key), {}, {}});
}

void Input::FeedText(std::string_view utf8) {
    if (!utf8.empty()) Push({Pending::Text, 0, {}, std::string(utf8)});
}

void Input::SetFeedObserver(FeedObserver observer) {
    Observer() = std::move(observer);
}

bool Input::HasPendingEvents() {
    return !S().pending.empty();
}

void Input::BeginFrame() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.typed.clear();

    std::array<bool, kMouseButtons> buttonChanged{};
    std::array<bool, kKeys> keyChanged{};
    bool anyButtonChanged = false, moved = false;
    while (!s.pending.empty()) {
        const Pending& e = s.pending.front();
        switch (e.kind) {
        case Pending::PointerDown:
        case Pending::PointerUp: {
            const bool press = e.kind == Pending::PointerDown;
            if (s.held[e.code] != press) {
                // A second change of this button waits for the next frame, and everything after it too;
                // so does a release after moves, so that one frame sees the pointer held where it went.
                if (buttonChanged[e.code] || (!press && moved)) return;
                buttonChanged[e.code] = true;
                anyButtonChanged = true;
                s.held[e.code] = press;
                (press ? s.down : s.up)[e.code] = true;
            }
            s.position = e.position;
            break;
        }
        case Pending::PointerMove:
            // The frame of a press or release reads the pointer where it was pressed or released.
            if (anyButtonChanged) return;
            moved = true;
            s.position = e.position;
            break;
        case Pending::KeyDown:
        case Pending::KeyUp: {
            const bool press = e.kind == Pending::KeyDown;
            if (s.keyHeld[e.code] != press) { // a repeated key-down of a held key is no new press
                if (keyChanged[e.code]) return;
                keyChanged[e.code] = true;
                s.keyHeld[e.code] = press;
                (press ? s.keyDown : s.keyUp)[e.code] = true;
            }
            break;
        }
        case Pending::Text:
            s.typed += e.text;
            break;
        }
        s.pending.pop_front();
    }
}

void Input::AttachToEngine() {
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    if (!engine.FindService<InputLatch>()) engine.GetService<InputLatch>();
}

void Input::Reset() {
    S() = State{};
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtons && S().down[button];
}
bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kMouseButtons && S().held[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtons && S().up[button];
}
glm::vec3 Input::MousePosition() {
    return {S().position.x, S().position.y, 0.0f};
}
bool Input::GetKeyDown(Key key) {
    return ValidKey(key) && S().keyDown[static_cast<int>(key)];
}
bool Input::GetKey(Key key) {
    return ValidKey(key) && S().keyHeld[static_cast<int>(key)];
}
bool Input::GetKeyUp(Key key) {
    return ValidKey(key) && S().keyUp[static_cast<int>(key)];
}
const std::string& Input::InputString() {
    return S().typed;
}

} // namespace engine
