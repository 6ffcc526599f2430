// The real program, headless, on a fixture grid: a scripted swipe drives the car to its stop.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "tests/game/player/FixtureLevels.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture_levels;

class SwipeScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-swipe-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
        RegisterGameComponents();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program for `seconds` with the input script; returns its output, the scenes dumped at the end.
    std::string Play(const std::string& input, double seconds) {
        const ProgramOutput run = PlayHeadless(dir, input, seconds, "--dump '" + (dir / "dump.json").string() + "'");
        const std::string out = run.text;
        EXPECT_EQ(run.code, 0) << out;
        std::ifstream in(dir / "dump.json");
        dump = nlohmann::json::parse(in, nullptr, false);
        return out;
    }
    // The dumped entry of the object at `path` in the game scene.
    const nlohmann::json* Object(const std::string& path) const {
        if (!dump.is_object()) return nullptr;
        for (const auto& scene : dump["scenes"])
            for (const auto& o : scene["objects"])
                if (o["path"] == path) return &o;
        return nullptr;
    }
    static glm::vec3 Position(const nlohmann::json& o) {
        return {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
    }
    static const nlohmann::json* Fields(const nlohmann::json& o, const std::string& type) {
        for (const auto& c : o["components"])
            if (c["type"] == type) return &c["fields"];
        return nullptr;
    }

    fs::path dir;
    nlohmann::json dump;
};

TEST_F(SwipeScenario, ASwipeUpDrivesTheCarToStopDistanceBeforeTheFirstWallAndItStaysThere) {
    // A long road up: the first wall ahead is on row 7; the car starts on row 1.
    WriteLevel(dir / "content", 1, {"WWW", "W#W", "W#W", "W#W", "W#W", "W#W", "W#W", "WWW"}, {1, 1});
    // A new player: the first level starts at once when the game scene is shown (about 0.63 s).
    const std::string out = Play("1.0 swipe up\n", 3.0);
    const nlohmann::json* car = Object("Player");
    ASSERT_NE(car, nullptr) << out;
    const glm::vec3 wall = CellAt(1, 7);
    const glm::vec3 at = Position(*car);
    EXPECT_NEAR(at.x, wall.x, 1e-4f);
    EXPECT_NEAR(at.z, wall.z - 2 /* stopDistance */, 1e-4f) << out;
    const nlohmann::json* move = Fields(*car, "GridMovement");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ((*move)["moving"], false);
    EXPECT_EQ((*move)["swipeCheck"], true);
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

TEST_F(SwipeScenario, WithoutASwipeTheCarWaitsOnTheStartPoint) {
    WriteLevel(dir / "content", 1, kLoop, {1, 1});
    const std::string out = Play("", 2.0);
    const nlohmann::json* car = Object("Player");
    ASSERT_NE(car, nullptr) << out;
    EXPECT_TRUE(engine::VectorEquals(Position(*car), CellAt(1, 1)));
}

} // namespace
