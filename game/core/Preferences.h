#pragma once
#include <filesystem>
#include <string>

// What a player chose for this device that is not progress: sound effects and music on or off. Kept in
// preferences.json beside save.data (whose layout stays as it is), written whole by temp file and rename.
struct Preferences {
    bool sound = true; // sound effects
    bool music = true;

    static std::filesystem::path File(); // <data directory>/preferences.json

    // The file's choices; no file gives the defaults quietly. A damaged file gives the defaults and a
    // warning, and is set aside as preferences.json.bad so the next write does not wipe it.
    static Preferences Load(const std::filesystem::path& file);
    bool Save(const std::filesystem::path& file, std::string& error) const;
};
