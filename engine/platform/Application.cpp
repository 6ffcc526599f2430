/*
 * Keeps the process-wide frame pacing values, the quit request and the opened pages in one shared
 * state behind static methods. The setters only store, so a main loop has to poll the getters, and
 * a quit request stays set until ResetQuit.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
struct AppState {
    int targetFrameRate = -1;
    int vSyncCount = 1;
    bool quit = false;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> browser;
};
AppState& State() {
    static AppState s;
    return s;
}
} // namespace

void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetVSyncCount(int count) { State().vSyncCount = count; }
int Application::VSyncCount() { return State().vSyncCount; }
void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ResetQuit() { State().quit = false; }

bool Application::OpenURL(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::Warning("Not opened: '" + url + "' is not an http or https address");
        return false;
    }
    // Recorded before the browser runs, so without one the call still succeeds.
    State().opened.push_back(url);
    Log::Trace("open url " + url);
    if (State().browser) State().browser(url);
    return true;
}

const std::vector<std::string>& Application::OpenedURLs() { return State().opened; }
void Application::SetBrowser(std::function<void(const std::string&)> browser) { State().browser = std::move(browser); }

} // namespace engine
