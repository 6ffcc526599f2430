/*
 * Connects alerts, web pages and haptic pulses to SDL for as long as the object lives. The
 * constructor installs callbacks that hold its address, and the destructor removes them before it
 * closes the controllers. Alerts only enter a queue when raised, and ShowQueuedAlerts empties it
 * between frames. Opening or closing a controller reinstalls the haptics device, which is there
 * only while a controller is open.
 */
#include "engine/platform/SdlServices.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/NativeAlert.h"

namespace engine {
namespace {

// rfind with position 0 can match only at the start, so this is a prefix test; it is
// case-sensitive.
bool WebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Maps 0..1 onto SDL's 16-bit motor range, dropping the fraction: 0.5 gives 32767. Clamping comes
// first because converting a float outside the target's range is undefined.
Uint16 Motor(float strength) {
    return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
}

} // namespace

Rumble RumbleFor(int kind) {
    switch (kind) {
    case 0:
        return {0.10f, 0.25f, 30}; // selection: a tick
    case 1:
        return {0.30f, 0.60f, 120}; // success
    case 2:
        return {0.50f, 0.50f, 150}; // warning
    case 3:
        return {0.80f, 0.60f, 250}; // failure
    case 4:
        return {0.15f, 0.30f, 40}; // light impact
    case 5:
        return {0.40f, 0.50f, 60}; // medium impact
    case 6:
        return {0.90f, 0.90f, 90}; // heavy impact
    default:
        return {};
    }
}

SdlServices::SdlServices() {
    NativeAlert::SetPresenter([this](std::shared_ptr<NativeAlert> alert) {
        // Shown between frames: the game's code that raised it finishes its frame first.
        if (alert) queued_.push_back(std::move(alert));
    });
    Application::SetBrowser([](const std::string& url) {
        if (!WebAddress(url)) return; // only web pages ever reach the desktop
        if (SDL_OpenURL(url.c_str()) != 0)
            Log::Warning("Cannot open " + url + " in the browser: " + SDL_GetError());
    });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        controllersStarted_ = true;
        // The loop variable is a device index, which Open expects; Close takes an instance id
        // instead.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
    } else {
        Log::Trace(std::string("no game controllers: ") + SDL_GetError());
    }
}

SdlServices::~SdlServices() {
    // These callbacks capture this object, so they must be gone before its members are.
    NativeAlert::SetPresenter({});
    Application::SetBrowser({});
    Haptics::SetDevice({});
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlServices::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Device indices shift when controllers come and go; the instance id stays with a controller
    // while it is plugged in, so it is what identifies one already open.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces controllers that were there at the start, which the constructor has
    // opened already; without this test they would be listed and rumble twice.
    for (SDL_GameController* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    controllers_.push_back(c);
    InstallHaptics();
}

void SdlServices::Close(int instanceId) {
    std::erase_if(controllers_, [instanceId](SDL_GameController* c) {
        // The id is read from the open handle, so the handle must be closed after the comparison
        // and leave the list in the same step.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
        SDL_GameControllerClose(c);
        return true;
    });
    InstallHaptics();
}

void SdlServices::InstallHaptics() {
    // Without a controller the pulses are only recorded, as in a headless run.
    if (controllers_.empty())
        Haptics::SetDevice({});
    else
        Haptics::SetDevice([this](int kind) { Play(kind); });
}

void SdlServices::Play(int kind) {
    const Rumble r = RumbleFor(kind);
    // Unknown kinds give an empty Rumble with 0 milliseconds and end here.
    if (r.milliseconds <= 0) return;
    for (SDL_GameController* c : controllers_)
        SDL_GameControllerRumble(c, Motor(r.low), Motor(r.high), static_cast<Uint32>(r.milliseconds));
}

void SdlServices::HandleEvent(const SDL_Event& e) {
    if (!controllersStarted_) return;
    // SDL puts a device index in this field for an added controller but an instance id for a
    // removed one, hence the two different parameters.
    if (e.type == SDL_CONTROLLERDEVICEADDED) Open(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) Close(e.cdevice.which);
}

bool SdlServices::ShowQueuedAlerts(SDL_Window* parent) {
    if (queued_.empty()) return false;
    std::vector<std::shared_ptr<NativeAlert>> alerts;
    // Working on a swapped-out list lets a button's action raise a new alert: it lands in queued_
    // and waits for the next call, without disturbing this loop.
    alerts.swap(queued_);
    bool shown = false;
    for (const auto& alert : alerts) {
        // Pressed from elsewhere meanwhile, or replaced by a newer one: nothing to show.
        if (NativeAlert::Pending() != alert) continue;
        if (boxFailed_) continue; // stays pending, as without a window
        std::vector<SDL_MessageBoxButtonData> buttons;
        const std::string positive = alert->positiveButton.empty() ? "OK" : alert->positiveButton;
        // The button ids 0 and 1 are what SDL writes into chosen. The text pointers belong to
        // strings that outlive the box; a missing positive label becomes "OK" so there is a button
        // to press.
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, positive.c_str()});
        if (!alert->neutralButton.empty()) buttons.push_back({0, 1, alert->neutralButton.c_str()});
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                     parent,
                                     alert->title.c_str(),
                                     alert->message.c_str(),
                                     static_cast<int>(buttons.size()),
                                     buttons.data(),
                                     nullptr};
        // Stays -1 when the box is closed without a button.
        int chosen = -1;
        if (SDL_ShowMessageBox(&box, &chosen) != 0) {
            Log::Warning(std::string("Cannot show the alert '") + alert->title + "': " + SDL_GetError());
            // One failure stops further attempts for the life of this object, so the warning is
            // not repeated for each alert.
            boxFailed_ = true;
            continue;
        }
        shown = true;
        if (chosen == 0)
            NativeAlert::PressPositive();
        else if (chosen == 1)
            NativeAlert::PressNeutral();
        else
            queued_.push_back(alert); // closed without an answer: the dialog comes back
    }
    return shown;
}

} // namespace engine
