#pragma once
// A save file that holds only a level counter, as a returning player's folder has it.
#include <filesystem>
#include <fstream>

#include "game/core/SaveData.h"

inline void WriteSavedLevel(const std::filesystem::path& file, int level) {
    StandardAssets::SaveData saved;
    saved.level = level;
    const auto bytes = saved.ToBytes();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
