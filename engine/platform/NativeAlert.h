#pragma once
#include <functional>
#include <memory>
#include <string>

namespace engine {

// A native alert dialog: title, message, a positive and a neutral button, and a callback for every
// dismissal (after either button, or when the platform closes it). The window layer shows it as a
// message box; without one the alert waits as the pending alert until something presses a button.
class NativeAlert {
public:
    std::string title;
    std::string message;
    std::string positiveButton;
    std::string neutralButton;
    std::function<void()> onPositive;
    std::function<void()> onNeutral;
    std::function<void()> onDismiss;

    static void Show(std::shared_ptr<NativeAlert> alert);
    // The alert on screen, if any.
    static std::shared_ptr<NativeAlert> Pending();
    // Presses a button of the pending alert: its action, then the dismissal.
    static bool PressPositive();
    static bool PressNeutral();
    // How alerts reach the screen; the default keeps them pending.
    static void SetPresenter(std::function<void(std::shared_ptr<NativeAlert>)> presenter);
};

} // namespace engine
