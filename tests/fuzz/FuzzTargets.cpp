#include "tests/fuzz/FuzzTargets.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/GameComponents.h"
#include "engine/app/InputScript.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/core/SA.h"
#include "game/core/SaveData.h"

namespace fuzz {
namespace fs = std::filesystem;
namespace {

// One engine and a private copy of the shipped content for the whole run; the log is kept quiet.
struct World {
    World() {
        engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
        content = fs::temp_directory_path() / ("vantro-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(content);
        fs::copy(VANTRO_CONTENT_DIR, content, fs::copy_options::recursive);
        engine::Resources::SetContentRoot(content);
        RegisterGameComponents();
        eng = std::make_unique<engine::Engine>();
    }
    ~World() {
        eng.reset();
        std::error_code ec;
        fs::remove_all(content, ec);
    }
    fs::path content;
    std::unique_ptr<engine::Engine> eng;
};

World& TheWorld() {
    static World world;
    return world;
}

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace

int SaveFile(const std::uint8_t* data, std::size_t size) {
    const auto read = StandardAssets::SaveData::FromBytes({data, size});
    // What was read writes back to the one layout, and reads back the same.
    if (read.data) {
        const auto again = StandardAssets::SaveData::FromBytes(read.data->ToBytes());
        if (!again.data || !(*again.data == *read.data)) __builtin_trap();
    }
    return 0;
}

int Content(const std::uint8_t* data, std::size_t size) {
    TheWorld();
    std::string error;
    const auto doc = engine::Resources::ParseJson(Text(data, size), "fuzz", &error);
    if (!doc) return 0;
    // Builds the tree with every field read and reference resolved; nothing is placed in a scene.
    auto built = engine::TemplateBuilder::Build(*doc, "fuzz");
    built.roots.clear();
    return 0;
}

int Settings(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    {
        std::ofstream out(world.content / "resources" / "SettingsData.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Resources::ClearCache();
    StandardAssets::SA::Hide::LoadSettings();
    return 0;
}

int InputScript(const std::uint8_t* data, std::size_t size) {
    std::string error;
    engine::InputScript::Parse(std::string(Text(data, size)), "fuzz", error);
    return 0;
}

} // namespace fuzz
