#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Named resources: JSON files under <content>/resources ("Levels/Level 3" is
// resources/Levels/Level 3.json). A name can never reach outside that folder.
class Resources {
public:
    static void SetContentRoot(const std::filesystem::path& root);
    static const std::filesystem::path& ContentRoot();

    // The file of a named resource; empty (with the reason in *error) for a name that is not allowed.
    static std::optional<std::filesystem::path> FileOf(std::string_view name, std::string* error = nullptr);
    // The same for a resource that is not JSON: `extension` (".wav") takes the place of ".json".
    static std::optional<std::filesystem::path> FileOf(std::string_view name, std::string_view extension,
                                                       std::string* error);
    static bool Exists(std::string_view name);
    // The named JSON resource has been read (LoadJson) and is kept: it exists, without asking the disk.
    static bool IsLoaded(std::string_view name);

    // Limits of every content file, refused with a message past them: the file's size, and how deep
    // objects and lists may nest (the loaders walk the tree recursively).
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
    static constexpr int kMaxNesting = 64;

    // Parses content text within the limits above; null with the reason in *error otherwise.
    static std::shared_ptr<const nlohmann::json> ParseJson(std::string_view text, const std::string& label,
                                                           std::string* error);
    // The class a data file says it holds: its "asset" text, or empty when it has none (or not a text).
    static std::string AssetClass(const nlohmann::json& doc);

    // The parsed resource, kept for the process. Null when missing or not valid JSON; *error says which.
    static std::shared_ptr<const nlohmann::json> LoadJson(std::string_view name,
                                                          std::string* error = nullptr);
    // A content file by its path relative to the content root ("scenes/game.json"), confined to it.
    static std::shared_ptr<const nlohmann::json> LoadContentFile(std::string_view relativePath,
                                                                 std::string* error = nullptr);
    static void ClearCache();
};

} // namespace engine
