#pragma once
// A game started the way the program starts it, on a private copy of the shipped content and a private
// data directory, advanced frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SocialEvents.h"
#include "engine/render/CanvasProjection.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base = std::filesystem::temp_directory_path() / ("vantro-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(base);
        content = base / "content";
        data = base / "data";
        std::filesystem::create_directories(data);
        std::filesystem::copy(VANTRO_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
        engine::Resources::SetContentRoot(content);
        engine::DataDirectory::Set(data);
        StandardAssets::SA::ResetProcessState();
        RegisterGameComponents();
    }

    void TearDown() override {
        StandardAssets::SA::Hide::forceDevelopment = false;
        eng.reset();
        std::filesystem::remove_all(base);
    }

    // Writes the settings asset; `fields` is the JSON of its "fields" object.
    void WriteSettings(const std::string& fields) {
        std::ofstream(content / "resources" / "SettingsData.json")
            << R"({"asset": "SettingsData", "fields": )" << fields << "}";
    }
    void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The shipped settings are a release build; this starts the development build, as --development does.
    void UseDevelopmentBuild() { StandardAssets::SA::Hide::forceDevelopment = true; }
    std::filesystem::path SavePath() const { return data / "save.data"; }

    // Starts the program in scene `sceneIndex` (0: the boot scene).
    void Boot(int sceneIndex = 0) {
        eng = std::make_unique<engine::Engine>();
        eng->Scenes().SetBuildScenes({"scenes/boot.json", "scenes/game.json"});
        engine::InstallCanvasProjection(); // world-space canvases take taps, as in the program
        ASSERT_TRUE(eng->Scenes().LoadSceneNow(sceneIndex));
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) eng->RunFrame(kDt);
    }
    // Runs until scene `index` is active; returns the frame in which it was loaded, or -1.
    long long RunUntilScene(int index, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->RunFrame(kDt);
            if (eng->Scenes().ActiveBuildIndex() == index) return eng->clock().frame;
        }
        return -1;
    }

    std::filesystem::path base, content, data;
    std::unique_ptr<engine::Engine> eng;
};
