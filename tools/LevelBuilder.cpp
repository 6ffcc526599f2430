// vantro-level-builder: lays out a level's map from a road map image (or a rectangular grid) and writes
// it into the level template, keeping everything else the designer put there. See docs/level-builder.md.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "game/player/GridManager.h"
#include "game/player/MapBuilder.h"
#include "game/player/RoadTexture.h"
#include "game/player/TextureLevel.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Shown by main on standard error when Parse gives no arguments. A new option has to be added both
// here and in Parse.
constexpr const char* kUsage =
    "usage: vantro-level-builder [--content DIR] [--dry-run] SETTINGS LEVEL\n"
    "  SETTINGS  a settings asset: {\"asset\": \"TextureLevel\" or \"GridManager\", \"fields\": {...}},\n"
    "            by resource name (\"Map/Level 4\")\n"
    "  LEVEL     the level template to write or update (\"Levels/Level 4\"); its object \"Map\" is\n"
    "            replaced (a plot on the pixel of an old one keeps its soldier), everything else\n"
    "            in it is kept\n"
    "  --content DIR  the content root (default: the content shipped with the build)\n"
    "  --dry-run      build and report, write nothing\n";

// What Parse hands to Run. settings and level are resource names, looked up under content, and not
// file paths.
struct Args {
    std::string content = VANTRO_CONTENT_DIR;
    std::string settings, level;
    bool dryRun = false;
};

// Reads options and names in whichever order they come and gives nullopt for anything it can't
// use. "--content" as the last word has no value, so it falls through to the test for a leading
// "--" and is refused like an unknown option. A repeated "--content" takes the last value.
std::optional<Args> Parse(int argc, char** argv) {
    Args a;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--content" && i + 1 < argc)
            a.content = argv[++i];
        else if (arg == "--dry-run")
            a.dryRun = true;
        else if (arg.starts_with("--"))
            return std::nullopt;
        else
            plain.emplace_back(arg);
    }
    // Exactly two names must be left over, and their order tells them apart: the settings first,
    // then the level.
    if (plain.size() != 2) return std::nullopt;
    a.settings = plain[0];
    a.level = plain[1];
    return a;
}

// The settings record; errors name the asset and the field.
template <class Settings> bool ReadSettings(const json& asset, Settings& out, const std::string& source) {
    // A record without "fields" is read as an empty object. The errors are collected and printed
    // together, so one run shows every problem ReadRecord reported.
    std::vector<std::string> errors;
    engine::ReadRecord(asset.contains("fields") ? asset["fields"] : json::object(), out, source, errors);
    for (const auto& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    return errors.empty();
}

// The last part of a resource name: "Levels/Level 4" names its root "Level 4".
std::string LastPart(const std::string& name) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name comes back:
    // "Level 4" stays "Level 4".
    return name.substr(name.rfind('/') + 1);
}

// Writes the text to a ".tmp" file beside the target and renames it over the old one, so a failed
// write leaves the existing level as it was. It returns false with the reason in error.
bool WriteAtomically(const fs::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    // The result isn't tested here: if the folder is still missing, opening the temporary file
    // below fails and reports it.
    fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush belongs to the test because a full disk may show only when the buffered text
        // is really written. The block around the stream closes the file before it is renamed.
        if (!out || !(out << text) || !out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Goes from settings to map to level and returns the exit code, 1 for any failure. Nothing is
// written until the map is built, merged and given a file name. The content root is set first
// because every resource name below is resolved against it.
int Run(const Args& args) {
    engine::Resources::SetContentRoot(args.content);
    RegisterGameComponents();
    engine::Engine engine; // the templates' materials live in an engine

    std::string error;
    const auto asset = engine::Resources::LoadJson(args.settings, &error);
    if (!asset) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    // Settings that aren't an object get an empty kind, which ends in the last branch below with
    // an error instead of a failed lookup.
    const std::string kind = asset->is_object() ? asset->value("asset", std::string()) : std::string();

    // An existing level keeps its root's name, which the map's reference paths start at.
    std::shared_ptr<const json> existing;
    // The name for a new level. A template that exists replaces it with the name of its first
    // object, if that has one, so a "Levels/Level 4" whose root was renamed "Arena" is built with
    // "Arena".
    std::string root = LastPart(args.level);
    if (engine::Resources::Exists(args.level)) {
        existing = engine::Resources::LoadJson(args.level, &error);
        if (!existing) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 1;
        }
        if (existing->is_object() && existing->contains("objects") && (*existing)["objects"].is_array() &&
            !(*existing)["objects"].empty() && (*existing)["objects"][0].is_object())
            root = (*existing)["objects"][0].value("name", root);
    }

    MapBuilder::Result result;
    if (kind == "TextureLevel") {
        TextureLevel settings;
        if (!ReadSettings(*asset, settings, args.settings)) return 1;
        auto image = RoadTexture::LoadResource(settings.texture, error);
        if (!image) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 1;
        }
        // FromTexture and the road check both take only the settings, so the image has to be put
        // into them first.
        settings.SetTexture(std::move(*image));
        result = MapBuilder::FromTexture(settings, root);
        // Roads that fail this check count as warnings: they are printed, but the level is still
        // built.
        for (auto& w : MapBuilder::CheckRoadsReachTheBase(settings)) result.warnings.push_back(std::move(w));
    } else if (kind == "GridManager") {
        GridManager settings;
        if (!ReadSettings(*asset, settings, args.settings)) return 1;
        result = MapBuilder::FromGrid(settings, root);
    } else {
        std::fprintf(stderr, "error: %s: the asset must be a TextureLevel or a GridManager, not '%s'\n",
                     args.settings.c_str(), kind.c_str());
        return 1;
    }
    // Warnings come before the error test, so they are seen even when the build stops there.
    for (const auto& w : result.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (!result.errors.empty()) {
        for (const auto& e : result.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
        return 1;
    }

    std::vector<std::string> kept;
    // existing is null for a new level. The notes in kept are printed before the result is tested,
    // and a null result means that the merge failed with its reason in error.
    const json level = MapBuilder::PutIntoLevel(existing.get(), root, result.map, error, &kept);
    for (const auto& w : kept) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (level.is_null()) {
        std::fprintf(stderr, "error: %s: %s\n", args.level.c_str(), error.c_str());
        return 1;
    }
    const auto file = engine::Resources::FileOf(args.level, &error);
    if (!file) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d road cells, %d walls, %d towers%s\n", args.level.c_str(), result.cells, result.walls,
                result.towers, args.dryRun ? " (dry run, nothing written)" : "");
    // A dry run stops only here, after the merge and the file lookup, so it finds the same errors
    // as a real run up to the writing.
    if (args.dryRun) return 0;
    if (!WriteAtomically(*file, level.dump(2) + "\n", error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Exit code 2 means a wrong command line; 0 and 1 come from Run.
int main(int argc, char** argv) {
    const auto args = Parse(argc, argv);
    if (!args) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return Run(*args);
}
