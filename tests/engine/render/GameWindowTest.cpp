// The game itself in its window under a virtual display: the menu of the game scene, photographed
// with --screenshot, shows its buttons in their colours where the layout put them.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "VirtualDisplay.h"
#include "tests/support/TestGL.h"
#include "engine/render/ImageFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const nlohmann::json* FindByPath(const nlohmann::json& j, const std::string& path) {
    if (j.is_object()) {
        if (auto it = j.find("path"); it != j.end() && *it == path && j.contains("components")) return &j;
        for (const auto& [key, value] : j.items())
            if (const auto* found = FindByPath(value, path)) return found;
    } else if (j.is_array()) {
        for (const auto& value : j)
            if (const auto* found = FindByPath(value, path)) return found;
    }
    return nullptr;
}

// The screen rectangle (x, y, width, height; origin lower left) and image colour of an interface
// object, from a run's scene dump.
struct Shown {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec4 color{0.0f};
};
std::optional<Shown> FromDump(const nlohmann::json& dump, const std::string& path) {
    std::optional<Shown> out;
    if (!dump.contains("layout") || !dump.contains("scenes")) return out;
    for (const auto& o : dump["layout"]["objects"])
        if (o["path"] == path) {
            const auto& r = o["rect"];
            out = Shown{r[0], r[1], r[2], r[3], {}};
        }
    const auto* object = FindByPath(dump["scenes"], path);
    if (!out || !object) return std::nullopt;
    for (const auto& c : (*object)["components"])
        if (c["type"] == "Image") {
            const auto& k = c["fields"]["color"];
            out->color = {k[0], k[1], k[2], k[3]};
        }
    return out;
}

class GameWindow : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart runs of the suite from other checkouts at the same time.
        dir = fs::path(testing::TempDir()) / ("vantro-game-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Program() const {
        return std::string("'") + VANTRO_BINARY + "' --content '" + VANTRO_CONTENT_DIR + "' --data-dir '" +
               (dir / "data").string() + "'" + test_gl::Option();
    }
    fs::path dir;
};

} // namespace

TEST_F(GameWindow, TheMenuShowsItsButtonsInTheWindow) {
    if (!fs::exists(VANTRO_BINARY)) GTEST_SKIP() << "the game is not built: " << VANTRO_BINARY;
    if (!display_test::HasDisplay() && !display_test::HaveXvfbRun())
        GTEST_SKIP() << "no display, and no xvfb-run to make one";
    std::string output;
    // A first level won headless: the next start waits in the menu.
    std::ofstream(dir / "win.txt")
        << "1.5 tap Canvas/Game/pan_safeArea/Dev Button\n2.0 tap Canvas/Dev/pan_safeArea/Win Button\n";
    ASSERT_EQ(display_test::Shell(
                  Program() + " --headless --development --seconds 4 --input '" + (dir / "win.txt").string() + "'", output),
              0)
        << output;

    // Then the window, stepped by frames (--dt) so that a busy machine shows the same frame.
    const std::string windowed = Program() + " --dt 0.016666666666666666 --screenshot '" +
                                 (dir / "menu.png").string() + "' --at 2.5 --dump '" +
                                 (dir / "dump.json").string() + "'";
    const int status = display_test::HasDisplay() ? display_test::Shell(windowed, output)
                                                  : display_test::ShellInXvfb(windowed, output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Screenshot of the frame at 2.5"), std::string::npos) << output;

    std::string error;
    const auto picture = ReadPng(dir / "menu.png", error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 720) << "the screen's size, whatever the window's";
    EXPECT_EQ(picture->height, 1280);

    const nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    for (const char* path :
         {"Canvas/Menu/pan_safeArea/Start Button", "Canvas/Menu/pan_safeArea/Settings Button"}) {
        const auto button = FromDump(dump, path);
        ASSERT_TRUE(button) << path << " is not in the layout";
        ASSERT_GT(button->color.a, 0.99f) << path;
        // Beside its label, halfway up.
        const int x = static_cast<int>(button->x + button->width * 0.08f);
        const int y = static_cast<int>(button->y + button->height * 0.5f);
        const glm::vec4 drawn = picture->At(x, picture->height - 1 - y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(drawn[i], button->color[i], 0.02f)
                << path << " at " << x << "," << y << " channel " << i;
    }
}
