/*
 * Holds one process-wide directory path, taken from the environment unless Set replaces it;
 * nothing is created on disk here.
 */
#include "engine/platform/DataDirectory.h"

#include <cstdlib>

namespace engine {
namespace {
std::filesystem::path& Current() {
    // Default runs once, at first use, so later changes to the environment have no effect.
    static std::filesystem::path dir = DataDirectory::Default();
    return dir;
}
} // namespace

void DataDirectory::Set(const std::filesystem::path& dir) { Current() = dir; }
const std::filesystem::path& DataDirectory::Get() { return Current(); }

std::filesystem::path DataDirectory::Default() {
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vantro";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vantro";
    return "vantro-data";
}

} // namespace engine
