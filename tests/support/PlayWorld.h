#pragma once
// A game manager in play in a world made in code: the shipped content, a private data directory (a won
// level saves and reports), fresh progress, a seeded generator and no haptic pulses played yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"

class PlayWorld : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    PlayWorld(std::string label, std::uint64_t seed) : label_(std::move(label)), seed_(seed) {}

    void SetUp() override {
        RegisterGameComponents();
        engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
        data = std::filesystem::temp_directory_path() /
               ("vantro-" + label_ + "-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::DataDirectory::Set(data);
        engine::Random::Shared().Seed(seed_);
        engine::Haptics::ClearPlayed();
        StandardAssets::SA::SaveData = std::make_shared<StandardAssets::SaveData>();
        StandardAssets::SA::SetIsGame(true);
        manager = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        manager->StartGame();
    }
    void TearDown() override {
        StandardAssets::SA::SetIsGame(false);
        StandardAssets::SA::SaveData.reset();
        std::filesystem::remove_all(data);
    }

    std::filesystem::path data;
    engine::Engine engine;
    GameManager* manager = nullptr;

private:
    std::string label_;
    std::uint64_t seed_;
};
