// A throwaway content root for render tests: write resource files, point Resources at them, and put
// everything back afterwards.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Resources.h"
#include "engine/platform/Screen.h"

namespace render_test {

class TempContent {
public:
    TempContent() : previous_(engine::Resources::ContentRoot()) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart runs of the suite from other checkouts at the same time.
        root_ = std::filesystem::path(testing::TempDir()) / ("vantro-render-" + std::to_string(::getpid())) /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "resources");
        engine::Resources::SetContentRoot(root_);
        engine::Resources::ClearCache();
    }
    ~TempContent() {
        engine::Resources::SetContentRoot(previous_);
        engine::Resources::ClearCache();
        std::filesystem::remove_all(root_);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // Writes content/resources/<name>.json.
    void Resource(std::string_view name, std::string_view text) const {
        const auto file = root_ / "resources" / (std::string(name) + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

// Tests set the screen they need; the next test finds the reference phone screen again.
class ScreenSize {
public:
    ScreenSize(int width, int height) { engine::Screen::SetSize(width, height); }
    ~ScreenSize() { engine::Screen::SetSize(720, 1280); }
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;
};

} // namespace render_test
