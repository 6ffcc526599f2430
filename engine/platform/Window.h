// The game's window: an SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0 context, showing the
// game's screen in portrait, and the player's mouse, touches and keys fed to Input as the game's
// primary pointer.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/GLDialect.h"
#include "engine/platform/Letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Window {
public:
    struct Settings {
        int screenWidth = 720; // the game's screen in pixels; the window shows it whole at any size
        int screenHeight = 1280;
        std::string title = "Vantro";
        // No window on the desktop, only its drawing context: screenshots of headless runs. Without a
        // display it draws through SDL's offscreen driver (software GL through EGL).
        bool hidden = false;
        // The OpenGL asked for; a driver that cannot give it is an error, never another one instead.
        GLDialect gl = GLDialect::Core;
        // Samples of multisampling for the window and its pictures: 0 off; below 0, 4 where a GPU
        // draws and off on a software renderer, where it costs about as much as the rest of a frame.
        int multisampling = -1;
    };

    // Opens the window and makes its GL context current, and names the context in the log
    // ("OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)"). Null, with the reason in `error`, when there is no
    // display or the driver cannot give the dialect asked for.
    static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes the window's waiting events: pointer, keys and typed text go to Input; closing the window
    // marks it closed. `observer` also sees every event (game controllers coming and going).
    void PumpEvents(const std::function<void(const SDL_Event&)>& observer = {});
    bool CloseRequested() const { return closeRequested_; }

    // The drawing area in pixels (larger than the window's size on high-density displays).
    glm::ivec2 DrawableSize() const;
    // Where the game's screen is drawn in the drawing area, from its lower left.
    PixelRect Picture() const;
    // Window points (origin upper left, as the window's events give them) to screen pixels.
    glm::vec2 WindowToScreen(glm::vec2 windowPoint) const;

    // 0: vertical sync off; 1 or more: on. Quietly stays as it is where the driver has no say.
    void SetVSync(int count);
    // Whether swapping waits for the display now (on, and the driver took it).
    bool VSyncActive() const { return vsyncActive_; }
    // The display's refresh rate in frames per second; 60 when it does not say.
    int RefreshRate() const;
    void Swap();
    SDL_Window* Handle() const { return window_; }
    // The samples drawing uses: the window's own (what the driver gave), or for a hidden window those
    // its offscreen pictures should have. 0: none.
    int Multisampling() const { return multisampling_; }
    // The context the driver made, as it describes itself.
    const GLContextVersion& Context() const { return contextVersion_; }
    // Makes this window's context the current one again (a test that draws in two windows).
    void MakeCurrent();
    // The video driver in use ("x11", "wayland", "offscreen").
    static std::string VideoDriver();

    // Handles one event as PumpEvents would (tests inject their own).
    void HandleEvent(const SDL_Event& event);

private:
    Window() = default;
    PointerMap CurrentPointerMap() const;
    void Press(glm::vec2 windowPoint, int button);
    void Release(glm::vec2 windowPoint, int button);
    void Move(glm::vec2 windowPoint);
    void ReleaseAll();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    GLContextVersion contextVersion_;
    int multisampling_ = 0;
    glm::ivec2 screen_{720, 1280};
    bool closeRequested_ = false;
    int vsync_ = -2; // not set yet
    bool vsyncActive_ = false;
    bool buttonHeld_[3] = {false, false, false}; // pressed on the picture, not yet released
    long long finger_ = -1;                      // the touch that is the primary pointer
    bool fingerHeld_ = false;
    glm::vec2 last_{0.0f}; // the last screen point fed
};

} // namespace engine
