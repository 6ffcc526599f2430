#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Whole-file reads and writes for small files (the save file, settings).
class Files {
public:
    static bool Exists(const std::filesystem::path& file);
    // The file's bytes; empty optional with the reason in `error` when it cannot be read.
    // Files above `maxBytes` are refused rather than read. Only regular files are read: a folder, a
    // device or a FIFO is refused at once, never waited on, unless `streams` allows FIFOs and devices
    // (a pipe given as scripted input), which are then read up to `maxBytes` too.
    static std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& file,
                                                            std::string& error,
                                                            std::uintmax_t maxBytes = 16u << 20,
                                                            bool streams = false);
    // Writes a new file beside the old one, flushes it to disk and renames it over the old one, so an
    // interrupted write never leaves a short file. On failure the old file is untouched.
    static bool WriteAtomic(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::string& error);
    // Moves a file aside as <file><suffix>, or <file><suffix>.1, .2, ... so that no earlier one is
    // overwritten. Returns the new name, or nothing when the move failed.
    // Removes the temporary files WriteAtomic leaves beside `file` when the process is killed during a
    // write (".<name>.XXXXXX"). Returns how many were removed.
    static int RemoveStaleTemporaries(const std::filesystem::path& file);
    static std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file,
                                                         const std::string& suffix, std::string& error);
};

} // namespace engine
