#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Frame pacing the main loop follows, and the request to stop it.
class Application {
public:
    static void SetTargetFrameRate(int fps); // -1: as fast as possible
    static int TargetFrameRate();
    static void SetVSyncCount(int count);    // 0: vertical sync off
    static int VSyncCount();
    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();
    // Opens a web page in the platform's browser; only http and https addresses are accepted.
    static bool OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedURLs(); // every page opened, for headless runs
    static void SetBrowser(std::function<void(const std::string&)> browser);
};

} // namespace engine
