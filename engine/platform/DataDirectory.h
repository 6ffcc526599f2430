#pragma once
#include <filesystem>

namespace engine {

// The application's persistent data directory: save.data, analytics logs. Made on first use.
class DataDirectory {
public:
    static void Set(const std::filesystem::path& dir);
    static const std::filesystem::path& Get();
    // $XDG_DATA_HOME/vantro, else $HOME/.local/share/vantro, else ./vantro-data.
    static std::filesystem::path Default();
};

} // namespace engine
