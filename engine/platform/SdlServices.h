// The platform plug-ins a desktop window brings: the alert dialog as SDL's message box, haptic
// pulses as rumble on the game controllers that are plugged in, and web pages in the desktop's browser.
#pragma once
#include <memory>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace engine {

class NativeAlert;

// How a haptic kind feels on a controller: the strength of the two motors (0..1) and how long.
struct Rumble {
    float low = 0;  // the large, slow motor
    float high = 0; // the small, quick one
    int milliseconds = 0;
};
// Selection, success, warning, failure, light, medium and heavy impact (kinds 0..6); nothing for others.
Rumble RumbleFor(int kind);

// Installs the plug-ins while it lives and takes them away again at the end.
class SdlServices {
public:
    SdlServices();
    ~SdlServices();
    SdlServices(const SdlServices&) = delete;
    SdlServices& operator=(const SdlServices&) = delete;

    // Controllers plugged in or pulled out.
    void HandleEvent(const SDL_Event& event);
    // Shows the alerts raised during the last frame, one message box each, and presses the button the
    // player chose. Called between frames: a box waits for the player, and the game waits with it.
    // True when a box was shown (the time it stood open is no frame time).
    bool ShowQueuedAlerts(SDL_Window* parent);
    int ControllerCount() const { return static_cast<int>(controllers_.size()); }

private:
    void Open(int deviceIndex);
    void Close(int instanceId);
    void InstallHaptics();
    void Play(int kind);

    std::vector<_SDL_GameController*> controllers_;
    std::vector<std::shared_ptr<NativeAlert>> queued_;
    bool controllersStarted_ = false;
    bool boxFailed_ = false;
};

} // namespace engine
