// A live engine and a scratch content folder for the animation tests: clips and state machines are
// written as resource files, as designers would.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace animtest {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;

class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::Resources::ContentRoot();
        root_ = fs::temp_directory_path() / ("vantro-animation-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "resources");
        engine::Resources::SetContentRoot(root_);
    }
    void TearDown() override {
        engine::Resources::SetContentRoot(previousRoot_);
        fs::remove_all(root_);
    }

    void WriteResource(const std::string& name, const json& document) {
        const fs::path file = root_ / "resources" / (name + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << document.dump(2);
    }

    void RunFrames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) engine.RunFrame(dt);
    }

    engine::Engine engine;

private:
    fs::path root_;
    fs::path previousRoot_;
};

// Counts and orders the animation events raised on its object, as a game's event receiver would.
class EventRecorder : public engine::Component {
public:
    std::vector<std::string> names; // every event handled, in order
    std::vector<double> times;      // game time at each

    void Listen(const std::string& event) {
        engine::AnimationEvents::On(*this, event, [this, event] {
            names.push_back(event);
            times.push_back(engine::Engine::Current().clock().gameTime);
        });
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : names) n += e == event;
        return n;
    }
};

// A clip of `length` seconds that raises the named events at the given times.
inline json EventClip(double length, bool loop, const std::vector<std::pair<double, std::string>>& events) {
    json list = json::array();
    for (const auto& [time, name] : events) list.push_back({{"time", time}, {"name", name}});
    return {{"length", length}, {"loop", loop}, {"curves", json::array()}, {"events", list}};
}

} // namespace animtest
