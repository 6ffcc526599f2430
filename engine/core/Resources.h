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

    // The parsed resource, kept for the process. Null when missing or not valid JSON; *error says which.
    static std::shared_ptr<const nlohmann::json> LoadJson(std::string_view name, std::string* error = nullptr);
    // A content file by its path relative to the content root ("scenes/game.json"), confined to it.
    static std::shared_ptr<const nlohmann::json> LoadContentFile(std::string_view relativePath,
                                                                 std::string* error = nullptr);
    static void ClearCache();
};

} // namespace engine
