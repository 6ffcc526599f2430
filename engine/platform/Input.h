#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// The keys the program can be fed. Names are those of scripted input files ("Space", "A", "Alpha4").
// clang-format off
enum class Key {
    None,
    Space, Return, KeypadEnter, Escape, Backspace, Tab, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

constexpr auto EnumEntries(Key) {
    using P = std::pair<const char*, Key>;
    return std::array{
        P{"None", Key::None}, P{"Space", Key::Space}, P{"Return", Key::Return}, P{"KeypadEnter", Key::KeypadEnter},
        P{"Escape", Key::Escape}, P{"Backspace", Key::Backspace}, P{"Tab", Key::Tab}, P{"Delete", Key::Delete},
        P{"LeftArrow", Key::LeftArrow}, P{"RightArrow", Key::RightArrow}, P{"UpArrow", Key::UpArrow},
        P{"DownArrow", Key::DownArrow}, P{"LeftShift", Key::LeftShift}, P{"RightShift", Key::RightShift},
        P{"LeftControl", Key::LeftControl}, P{"RightControl", Key::RightControl},
        P{"A", Key::A}, P{"B", Key::B}, P{"C", Key::C}, P{"D", Key::D}, P{"E", Key::E}, P{"F", Key::F},
        P{"G", Key::G}, P{"H", Key::H}, P{"I", Key::I}, P{"J", Key::J}, P{"K", Key::K}, P{"L", Key::L},
        P{"M", Key::M}, P{"N", Key::N}, P{"O", Key::O}, P{"P", Key::P}, P{"Q", Key::Q}, P{"R", Key::R},
        P{"S", Key::S}, P{"T", Key::T}, P{"U", Key::U}, P{"V", Key::V}, P{"W", Key::W}, P{"X", Key::X},
        P{"Y", Key::Y}, P{"Z", Key::Z},
        P{"Alpha0", Key::Alpha0}, P{"Alpha1", Key::Alpha1}, P{"Alpha2", Key::Alpha2}, P{"Alpha3", Key::Alpha3},
        P{"Alpha4", Key::Alpha4}, P{"Alpha5", Key::Alpha5}, P{"Alpha6", Key::Alpha6}, P{"Alpha7", Key::Alpha7},
        P{"Alpha8", Key::Alpha8}, P{"Alpha9", Key::Alpha9},
        P{"F1", Key::F1}, P{"F2", Key::F2}, P{"F3", Key::F3}, P{"F4", Key::F4}, P{"F5", Key::F5},
        P{"F6", Key::F6}, P{"F7", Key::F7}, P{"F8", Key::F8}, P{"F9", Key::F9}, P{"F10", Key::F10},
        P{"F11", Key::F11}, P{"F12", Key::F12},
    };
}
// clang-format on
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key key);

// The player's input as every part of one frame sees it: the primary pointer (mouse button 0 or the
// first touch; buttons 1 and 2 for a mouse's others), its position in pixels with the origin at the
// lower left and y upwards, the keys, and the text typed.
//
// Whoever drives the program (a window, a scripted input file, a test) feeds events between frames.
// BeginFrame, run at the engine's input stage, takes them in order into this frame's state. A frame
// takes at most one change of each button and key, so a press and a release fed together are seen as
// a press in one frame and a release in the next: code that reads "pressed this frame" and "released
// this frame" never has to handle both at once, and no tap is lost. Moves fed after a press or release
// wait for the next frame, and a release fed after moves waits for the frame after them: a drag fed
// all at once (a slow frame) is seen pressed where it began, held where it went, then released, as
// over frames.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    // ---- feeding, between frames ----
    static void FeedPointerDown(glm::vec2 position, int button = 0);
    static void FeedPointerUp(glm::vec2 position, int button = 0);
    static void FeedPointerMove(glm::vec2 position);
    static void FeedKeyDown(Key key);
    static void FeedKeyUp(Key key);
    static void FeedText(std::string_view utf8); // characters typed, for input fields
    // Hears every event fed, as it is fed, in order (a recording of the run listens). One at a time.
    enum class FedKind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Text };
    using FeedObserver =
        std::function<void(FedKind kind, int code, glm::vec2 position, std::string_view text)>;
    static void SetFeedObserver(FeedObserver observer);
    // Events fed and not yet taken into a frame.
    static bool HasPendingEvents();

    // ---- the frame ----
    // Takes the fed events into this frame's state. Feeding makes the current engine call it at its
    // input stage; tests without frames may call it themselves.
    static void BeginFrame();
    // Has the current engine latch input at the start of each of its frames (once per engine; feeding
    // does it by itself). Input is cleared when that engine goes.
    static void AttachToEngine();
    // Forgets every state and pending event.
    static void Reset();

    // ---- reading ----
    static bool GetMouseButtonDown(int button); // pressed in this frame
    static bool GetMouseButton(int button);     // held down
    static bool GetMouseButtonUp(int button);   // released in this frame
    // Pixels, origin lower left, z = 0; the last position fed (the press or release point included).
    static glm::vec3 MousePosition();
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    // The text typed in this frame (UTF-8).
    static const std::string& InputString();
};

} // namespace engine
