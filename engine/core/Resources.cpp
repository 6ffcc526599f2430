#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;
namespace {

struct ResourceState {
    fs::path root = "content";
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> cache;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

// A name is a "/"-separated list of plain parts: no empty part, no "." or "..", no backslash,
// no drive or NUL. This keeps every name inside its folder before the file system is asked.
bool PlainRelativeName(std::string_view name, std::string& why) {
    if (name.empty()) {
        why = "the name is empty";
        return false;
    }
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos) {
        why = "the name holds a character that is not allowed";
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            why = "the name leaves its folder or has an empty part";
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// The file must still lie inside `folder` once links are followed.
bool Inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue; // trailing separator
        if (fi == f.end() || *fi != *di) return false;
    }
    return true;
}

std::shared_ptr<const nlohmann::json> ReadJsonFile(const fs::path& file, const std::string& label,
                                                   std::string* error) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        if (error) *error = "Resource not found: " + label + " (" + file.string() + ")";
        return nullptr;
    }
    if (!fs::is_regular_file(status)) {
        if (error) *error = "Resource " + label + " is not a regular file (" + file.string() + ")";
        return nullptr;
    }
    const auto size = fs::file_size(file, ec);
    if (!ec && size > Resources::kMaxFileBytes) {
        if (error)
            *error = "Resource " + label + " is larger than " + std::to_string(Resources::kMaxFileBytes) +
                     " bytes";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "Resource " + label + " cannot be read (" + file.string() + ")";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Resources::ParseJson(text.str(), label, error);
}

// Copies a JSON text into `out` without the whitespace between its tokens, and gives the most brackets
// ('[' or '{') open at once outside strings, counting every opening and closing one: at least as deep
// as the parser goes in a valid text. A designer's pretty-printed file is about three quarters
// indentation, which the parser reads a character at a time; here it is passed over in a plain loop.
// The parser sees the same tokens: strings are copied as they are, and a run of whitespace between two
// characters that could run into one token (letters, digits, signs: "1 2", "tr ue") stays one space,
// as does one at the very start (where a byte order mark would otherwise become the first character).
int CompactJson(std::string_view text, std::string& out) {
    out.resize(text.size());
    char* w = out.data();
    int open = 0, most = 0;
    auto joins = [](char c) {
        return c != '{' && c != '}' && c != '[' && c != ']' && c != ',' && c != ':' && c != '"';
    };
    auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (space(c)) {
            std::size_t j = i + 1;
            while (j < n && space(text[j])) ++j;
            if (w == out.data() || (j < n && joins(w[-1]) && joins(text[j]))) *w++ = ' ';
            i = j;
            continue;
        }
        *w++ = c;
        ++i;
        if (c == '"') {
            while (i < n) {
                const char s = text[i++];
                *w++ = s;
                if (s == '\\') {
                    if (i < n) *w++ = text[i++];
                } else if (s == '"') {
                    break;
                }
            }
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++open);
        } else if ((c == ']' || c == '}') && open > 0) {
            --open;
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return most;
}

} // namespace

std::shared_ptr<const nlohmann::json> Resources::ParseJson(std::string_view text, const std::string& label,
                                                           std::string* error) {
    if (text.size() > kMaxFileBytes) {
        if (error)
            *error = "Resource " + label + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return nullptr;
    }
    // A first look counts how deep the brackets outside strings go: a file that stays well inside the
    // limit (every shipped one) is parsed without a callback and without its whitespace, which is
    // faster; any other goes through the parse that checks the depth at every object and list as it goes.
    std::string compact;
    if (CompactJson(text, compact) < kMaxNesting) {
        try {
            return std::make_shared<const nlohmann::json>(
                nlohmann::json::parse(compact.data(), compact.data() + compact.size()));
        } catch (const nlohmann::json::exception&) {
            // The text as it was written is refused the same way, and its message says where.
        }
        try {
            return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
        } catch (const nlohmann::json::exception& e) {
            if (error) *error = "Resource " + label + " is not valid JSON: " + e.what();
            return nullptr;
        }
    }
    // The parser itself keeps its own stack; the depth is checked as it goes so that a file nested too
    // deep is refused before any loader walks it.
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limit = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                               nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxNesting)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        auto doc = nlohmann::json::parse(text.begin(), text.end(), limit);
        if (tooDeep) {
            if (error)
                *error = "Resource " + label + " nests objects and lists more than " +
                         std::to_string(kMaxNesting) + " deep";
            return nullptr;
        }
        return std::make_shared<const nlohmann::json>(std::move(doc));
    } catch (const nlohmann::json::exception& e) {
        // Every error of the parser, also a number too large for a double (out_of_range).
        if (error) *error = "Resource " + label + " is not valid JSON: " + e.what();
        return nullptr;
    }
}

std::string Resources::AssetClass(const nlohmann::json& doc) {
    if (!doc.is_object()) return {};
    const auto asset = doc.find("asset");
    return asset != doc.end() && asset->is_string() ? asset->get<std::string>() : std::string();
}

void Resources::SetContentRoot(const fs::path& root) {
    State().root = root;
    State().cache.clear();
}

const fs::path& Resources::ContentRoot() {
    return State().root;
}

std::optional<fs::path> Resources::FileOf(std::string_view name, std::string* error) {
    return FileOf(name, ".json", error);
}

std::optional<fs::path> Resources::FileOf(std::string_view name, std::string_view extension,
                                          std::string* error) {
    std::string why;
    if (!PlainRelativeName(name, why)) {
        if (error) *error = "Resource name '" + std::string(name) + "' refused: " + why;
        return std::nullopt;
    }
    const fs::path folder = State().root / "resources";
    fs::path file = folder / fs::path(std::string(name) + std::string(extension));
    if (!Inside(file, folder)) {
        if (error)
            *error = "Resource name '" + std::string(name) + "' refused: it leads outside the resources";
        return std::nullopt;
    }
    return file;
}

bool Resources::Exists(std::string_view name) {
    auto file = FileOf(name);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

namespace {
// The cache's key of a named resource, made in a kept string: a document already read is found
// without allocating.
const std::string& ResourceKey(std::string_view name) {
    static thread_local std::string key;
    key.assign("resources/").append(name);
    return key;
}
} // namespace

bool Resources::IsLoaded(std::string_view name) {
    const auto& cache = State().cache;
    return cache.find(ResourceKey(name)) != cache.end();
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(std::string_view name, std::string* error) {
    auto& cache = State().cache;
    const std::string& key = ResourceKey(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string stored = key;
    auto file = FileOf(name, error);
    if (!file) return nullptr;
    auto doc = ReadJsonFile(*file, "'" + std::string(name) + "'", error);
    if (doc) cache.emplace(std::move(stored), doc);
    return doc;
}

std::shared_ptr<const nlohmann::json> Resources::LoadContentFile(std::string_view relativePath,
                                                                 std::string* error) {
    auto& cache = State().cache;
    const std::string key = "content/" + std::string(relativePath);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string why;
    if (!PlainRelativeName(relativePath, why)) {
        if (error) *error = "Content file '" + std::string(relativePath) + "' refused: " + why;
        return nullptr;
    }
    const fs::path file = State().root / fs::path(std::string(relativePath));
    if (!Inside(file, State().root)) {
        if (error)
            *error = "Content file '" + std::string(relativePath) + "' refused: it leads outside the content";
        return nullptr;
    }
    auto doc = ReadJsonFile(file, std::string(relativePath), error);
    if (doc) cache.emplace(key, doc);
    return doc;
}

void Resources::ClearCache() {
    State().cache.clear();
}

} // namespace engine
