/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into the game's pointer, key
 * and text input. Open starts the video subsystem shared by all windows, creates window and
 * context and checks the context's version; a failure on the way undoes what was done. PumpEvents
 * hands each event to HandleEvent, which sends mouse and finger positions through the same Press,
 * Release and Move. These convert to screen pixels and track the held buttons, so a release is
 * passed on only after an accepted press.
 */
#include "engine/platform/Window.h"

#include <cstdlib>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"

namespace engine {
namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// SDL's video subsystem, started by the first window and stopped with the last.
int& VideoUsers() {
    static int users = 0;
    return users;
}

bool DriverChosen() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen && *chosen;
}

// SDL falls back on drivers that show nothing; a window the player is meant to see needs a desktop.
bool ShowsNothing() {
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string driver = d ? d : "";
    return !DriverChosen() && (driver == "offscreen" || driver == "dummy");
}

bool StartVideo(bool hidden, std::string& error) {
    // The driver was settled when the subsystem started. If a hidden window started it offscreen,
    // a shown window can't join and is refused; the count then stays as it was.
    if (VideoUsers() > 0) {
        if (!hidden && ShowsNothing()) {
            error = "no display to show the window on";
            return false;
        }
        ++VideoUsers();
        return true;
    }
    // Touches are the pointer themselves; SDL must not also turn them into mouse clicks (or the
    // mouse into touches), or one tap would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The click that brings the window to the front is a press in the game too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Keeps SDL from asking an X11 compositor to switch off its effects while the window is open.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A hidden window needs no desktop: without a display (or when the display fails) it draws
    // through the offscreen driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, hidden && !DriverChosen() && !HasDisplay() ? "offscreen" : "");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        if (!hidden && !HasDisplay()) error = "no display (" + error + ")";
        // A second try makes sense only for a hidden window that had a display and no driver
        // chosen by the environment. Without a display the offscreen driver was already the first
        // try, and a chosen driver is not replaced.
        if (!hidden || DriverChosen() || !HasDisplay()) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error += std::string("; offscreen: ") + SDL_GetError();
            return false;
        }
    }
    // Initialisation can succeed on a driver without a visible desktop, so success alone is not
    // enough for a shown window. The count is not raised yet, so the subsystem is stopped directly
    // rather than through StopVideo.
    if (!hidden && ShowsNothing()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to show the window on";
        return false;
    }
    ++VideoUsers();
    return true;
}

void StopVideo() {
    // The test for 0 comes first so that the count never drops below it; otherwise only the call
    // that brings it to 0 goes on to stop the subsystem.
    if (VideoUsers() == 0 || --VideoUsers() > 0) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Key KeyOf(SDL_Keycode k) {
    // SDL's codes for letters, digits and F1 to F12 run in unbroken rows, so the distance from the
    // first is added to the game's first: SDLK_c is 2 past SDLK_a and gives Key::A + 2. This needs
    // the same unbroken order in Key.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_KP_ENTER:
        return Key::KeypadEnter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::LeftArrow;
    case SDLK_RIGHT:
        return Key::RightArrow;
    case SDLK_UP:
        return Key::UpArrow;
    case SDLK_DOWN:
        return Key::DownArrow;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftControl;
    case SDLK_RCTRL:
        return Key::RightControl;
    // HandleEvent drops keys that map to None.
    default:
        return Key::None;
    }
}

// The game's button numbers: 0 the primary (left), 1 the secondary (right), 2 the middle.
int ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        // HandleEvent drops negative numbers before they could index buttonHeld_.
        return -1;
    }
}

} // namespace

// Returns null with the reason in error when video, window or context can't be had. Each early
// exit after StartVideo goes through fail, which gives back the use of the subsystem.
std::unique_ptr<Window> Window::Open(const Settings& settings, std::string& error) {
    if (!StartVideo(settings.hidden, error)) return nullptr;
    std::unique_ptr<Window> w(new Window());
    w->screen_ = {std::max(settings.screenWidth, 1), std::max(settings.screenHeight, 1)};

    glm::ivec2 size = w->screen_;
    if (!settings.hidden) {
        // Only a shown window has to fit a desktop. If the usable area can't be read, the window
        // opens at the screen's full size.
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            size = StartingWindowSize(size, {usable.w, usable.h});
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;

    const GLDialect gl = settings.gl;
    // SDL reads these attributes when it creates a window and context, so they are set before make
    // runs. They ask for ES 3.0 or for core profile 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl == GLDialect::ES ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gl == GLDialect::ES ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // A window with that many samples, or without them when the driver has none to give.
    auto make = [&](int samples, Uint32 windowFlags) {
        // With 4 samples this tries 4 and then 0; with 0 the first failure is the last.
        for (int s : {samples, 0}) {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s);
            w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, size.x, size.y, windowFlags);
            if (w->window_) {
                w->context_ = SDL_GL_CreateContext(w->window_);
                if (w->context_) return;
                // The window goes too when only the context fails, because its pixel format,
                // samples included, is fixed at creation and the next try needs another.
                SDL_DestroyWindow(w->window_);
                w->window_ = nullptr;
            }
            if (s == 0) return;
        }
    };
    auto unmake = [&] {
        // The context belongs to the window, so it is deleted first. Both pointers are cleared so
        // that neither a later make nor the destructor meets the old ones.
        if (w->context_) SDL_GL_DeleteContext(w->context_);
        if (w->window_) SDL_DestroyWindow(w->window_);
        w->context_ = nullptr;
        w->window_ = nullptr;
    };
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kVersion = 0x1F02, kRenderer = 0x1F01; // GL_VERSION, GL_RENDERER
    auto rendererName = [&] {
        // glGetString answers only while a context is current, so MakeCurrent has to come before
        // this is called.
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name = getString ? reinterpret_cast<const char*>(getString(kRenderer)) : nullptr;
        return std::string(name ? name : "");
    };
    // A hidden window draws its pictures offscreen: its own surface needs no samples. A shown one
    // whose samples depend on the renderer is first made hidden without them to ask which it is.
    const bool choose = settings.multisampling < 0;
    // A shown window set to 4 samples is made with 4 and visible at once; set to -1 it is made
    // with 0 and hidden. For a hidden window the added flag changes nothing.
    make(settings.hidden || choose ? 0 : settings.multisampling, flags | (choose ? SDL_WINDOW_HIDDEN : 0));
    int samples = settings.multisampling;
    if (w->window_ && w->context_ && choose) {
        SDL_GL_MakeCurrent(w->window_, w->context_);
        const std::string renderer = rendererName();
        samples = MultisamplingFor(settings.multisampling, renderer);
        Log::Trace("multisampling " + (samples ? std::to_string(samples) + " samples" : std::string("off")) +
                   " on " + (renderer.empty() ? std::string("this renderer") : renderer));
        // More samples need a new window, made without the hidden flag. If the renderer is to go
        // without, the trial window itself is kept and shown.
        if (!settings.hidden && samples > 0) {
            unmake();
            make(samples, flags);
        } else if (!settings.hidden) {
            SDL_ShowWindow(w->window_);
        }
    }
    // Clears window_ through unmake, so the destructor of the half-built object returns early and
    // StopVideo is not called twice. Callers build the message first, while SDL_GetError still
    // holds the cause.
    auto fail = [&](const std::string& why) {
        error = why;
        unmake();
        StopVideo();
        return nullptr;
    };
    if (!w->window_ || !w->context_)
        return fail(GLDialectRequirement(gl) + " is not available: " + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (settings.hidden) {
        // The window's surface has none here; the number kept is the one wanted for the offscreen
        // pictures.
        w->multisampling_ = std::max(samples, 0);
    } else {
        // Asks what the context really has, since make may have fallen back to 0 and a driver may
        // give another number than asked for.
        int buffers = 0, got = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
        w->multisampling_ = buffers > 0 ? got : 0;
        if (samples > 0 && w->multisampling_ == 0)
            Log::Trace("multisampling of " + std::to_string(samples) +
                       " samples is not available: drawing without");
    }
    // The driver may answer with another kind of context than asked for; the game draws with the one
    // the player chose or not at all.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* version = getString ? reinterpret_cast<const char*>(getString(kVersion)) : nullptr;
    const auto got = GLContextVersion::Parse(version ? version : "");
    if (!got)
        return fail(GLDialectRequirement(gl) + " is not available: the driver's context names no version (" +
                    (version ? version : "none") + ")");
    // On a mismatch ContextServes is given error to explain itself in, and fail hands that text
    // on.
    if (!ContextServes(gl, *got, error)) return fail(error);
    w->contextVersion_ = *got;
    const std::string renderer = rendererName();
    Log::Info(got->Describe() + (renderer.empty() ? std::string() : " (" + renderer + ")"));
    // An eighth of 720 × 1280 each way, so a shown window can't be dragged down to nothing.
    if (!settings.hidden) SDL_SetWindowMinimumSize(w->window_, 90, 160);
    return w;
}

Window::~Window() {
    // No window means Open failed and has already released its use of the video subsystem.
    if (!window_) return;
    if (context_) SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    StopVideo();
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

std::string Window::VideoDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// Computed from the present drawable size at each call, so a resized window needs no event to
// update it.
PixelRect Window::Picture() const {
    const glm::ivec2 d = DrawableSize();
    return FitScreenInside(d.x, d.y, screen_.x, screen_.y);
}

PointerMap Window::CurrentPointerMap() const {
    return PointerMap(DrawableSize(), Picture(), screen_);
}

glm::vec2 Window::WindowToScreen(glm::vec2 windowPoint) const {
    // Window points and drawable pixels differ on high-density displays.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::ivec2 d = DrawableSize();
    // A window of 360 × 640 points with 720 × 1280 pixels has a scale of 2, so the point (100, 50)
    // becomes pixel (200, 100) before ToScreen places it on the screen. A window size of 0 uses 1
    // to avoid dividing by zero.
    const glm::vec2 scale(ww > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.0f,
                          wh > 0 ? static_cast<float>(d.y) / static_cast<float>(wh) : 1.0f);
    return CurrentPointerMap().ToScreen(windowPoint * scale);
}

void Window::SetVSync(int count) {
    // Any count above 0 asks for an interval of 1.
    const int wanted = count > 0 ? 1 : 0;
    if (wanted == vsync_) return;
    // Remembered even if the driver refuses, so repeating the same request does not ask again.
    // vsyncActive_ holds what the driver reports afterwards.
    vsync_ = wanted;
    if (SDL_GL_SetSwapInterval(wanted) != 0)
        Log::Trace(std::string("vertical sync stays as the driver has it: ") + SDL_GetError());
    vsyncActive_ = SDL_GL_GetSwapInterval() != 0;
}

int Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    // Used when the window's display is unknown or reports no rate.
    return 60;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::Press(glm::vec2 windowPoint, int button) {
    const PointerMap map = CurrentPointerMap();
    const glm::vec2 s = WindowToScreen(windowPoint);
    // A press on the black bands beside the picture is no press on the screen.
    if (!map.OnScreen(s)) return;
    // Set only for an accepted press. Release relies on it, and so does HandleEvent to learn
    // whether a finger was taken as the pointer.
    buttonHeld_[button] = true;
    last_ = s;
    Input::FeedPointerDown(s, button);
}

void Window::Release(glm::vec2 windowPoint, int button) {
    // A release whose press was not accepted is dropped, so the game gets no pointer-up without a
    // pointer-down.
    if (!buttonHeld_[button]) return;
    buttonHeld_[button] = false;
    // Unlike a press, a release off the picture counts, at the nearest edge; otherwise a drag that
    // ends on the bands would leave the button held.
    last_ = CurrentPointerMap().ClampToScreen(WindowToScreen(windowPoint));
    Input::FeedPointerUp(last_, button);
}

void Window::Move(glm::vec2 windowPoint) {
    // Also runs with no button held, so a mouse hovering over the bands is reported at the
    // screen's edge.
    last_ = CurrentPointerMap().ClampToScreen(WindowToScreen(windowPoint));
    Input::FeedPointerMove(last_);
}

void Window::ReleaseAll() {
    // Covers the numbers 0 to 2 that ButtonOf gives. No position comes with a loss of focus, so
    // each button is let go at the last known point.
    for (int b = 0; b < 3; ++b)
        if (buttonHeld_[b]) {
            buttonHeld_[b] = false;
            Input::FeedPointerUp(last_, b);
        }
    // With the finger forgotten, its later motion and lift are ignored instead of releasing a
    // second time.
    fingerHeld_ = false;
    finger_ = -1;
}

void Window::HandleEvent(const SDL_Event& e) {
    // SDL gives finger positions as fractions of the window: 0.5 across 360 points is 180. Turning
    // them into window points lets fingers use the same Press, Move and Release as the mouse.
    auto fingerPoint = [this](const SDL_TouchFingerEvent& f) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        return glm::vec2(f.x * static_cast<float>(ww), f.y * static_cast<float>(wh));
    };
    switch (e.type) {
    case SDL_QUIT:
        // Only noted here; the window stays usable until its owner destroys it.
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        // A pointer held when the window loses the player's attention would stay pressed for ever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Mouse events made from touches are skipped here as well as by the hint, since the finger
        // events already carry the tap.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int b = ButtonOf(e.button.button);
        // While a finger is the pointer, the mouse's primary button waits.
        if (b < 0 || (b == 0 && fingerHeld_)) break;
        const glm::vec2 p(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN)
            Press(p, b);
        else
            Release(p, b);
        break;
    }
    case SDL_MOUSEMOTION:
        // While a finger is down the mouse must not pull the shared pointer away from it.
        if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) break;
        Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
    case SDL_FINGERDOWN:
        // The first finger down is the pointer until it lifts; other fingers are not seen.
        if (fingerHeld_ || buttonHeld_[0]) break;
        // Recorded so that motion and lifting of other fingers can be told apart from this one's.
        finger_ = static_cast<long long>(e.tfinger.fingerId);
        Press(fingerPoint(e.tfinger), 0);
        // Press refuses a finger on the bands. It is then forgotten, and sliding onto the picture
        // does not turn it into a press; the next finger down may become the pointer.
        fingerHeld_ = buttonHeld_[0];
        if (!fingerHeld_) finger_ = -1;
        break;
    case SDL_FINGERMOTION:
        if (fingerHeld_ && static_cast<long long>(e.tfinger.fingerId) == finger_)
            Move(fingerPoint(e.tfinger));
        break;
    case SDL_FINGERUP:
        if (fingerHeld_ && static_cast<long long>(e.tfinger.fingerId) == finger_) {
            // Released before the flag is cleared, at the place where the finger lifted.
            Release(fingerPoint(e.tfinger), 0);
            fingerHeld_ = false;
            finger_ = -1;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Key k = KeyOf(e.key.keysym.sym);
        if (k == Key::None) break;
        if (e.type == SDL_KEYDOWN) {
            // Repeats sent while a key is held are dropped, so holding it gives one key-down until
            // it is let go.
            if (!e.key.repeat) Input::FeedKeyDown(k);
        } else {
            Input::FeedKeyUp(k);
        }
        break;
    }
    case SDL_TEXTINPUT:
        // Typed characters come separately from key presses, with the keyboard layout already
        // applied, so one keystroke can feed both.
        Input::FeedText(e.text.text);
        break;
    default:
        break;
    }
}

void Window::PumpEvents(const std::function<void(const SDL_Event&)>& observer) {
    SDL_Event e;
    // Empties SDL's queue in one go. The observer, if given, sees each event after the window has
    // handled it, including those HandleEvent ignores.
    while (SDL_PollEvent(&e)) {
        HandleEvent(e);
        if (observer) observer(e);
    }
}

} // namespace engine
