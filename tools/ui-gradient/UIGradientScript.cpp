/*
 * Bakes a gradient into a one-pixel-wide PNG and points the Image component of a scene object at
 * it. Create and Refresh both lead to Init, which checks the settings, loads the scene and finds
 * the Image; SetColor then writes the PNG and edits the Image inside the loaded document, and Init
 * saves that document. The PNG is named after uniqueID, so the ID decides whether a run overwrites
 * a texture or adds one. Failures return false or nothing, with the reason in the error text.
 */
#include "UIGradientScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <stb_image_write.h>

namespace StandardAssets {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxIDLength = 32;

// The ordered JSON type keeps the keys in file order, so a scene that is saved again does not have
// its fields reshuffled.
std::optional<ojson> ReadJsonFile(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception.
    ojson doc = ojson::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        error = file.string() + " is not valid JSON";
        return std::nullopt;
    }
    return doc;
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves the old file whole. The inner block closes the stream before the rename.
bool WriteTextFile(const fs::path& file, const std::string& text, std::string& error) {
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // This also catches a file that could not be opened, because the stream is then already in
        // a failed state.
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The object at a "/"-separated path of names from a root of a scene document; null when absent.
ojson* FindObject(ojson& scene, std::string_view path) {
    // The contains check matters: operator[] on a missing key would add a null "objects" to the
    // scene.
    ojson* list = scene.contains("objects") ? &scene["objects"] : nullptr;
    ojson* found = nullptr;
    // Each round handles one name. "Canvas/Win" looks for Canvas among the roots, then for Win
    // among its children. The first object of a given name is taken, and later ones of the same
    // name are not searched.
    while (list && list->is_array()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        for (auto& o : *list)
            if (o.is_object() && o.value("name", "") == name) {
                found = &o;
                break;
            }
        if (!found || slash == std::string_view::npos) return found;
        path.remove_prefix(slash + 1);
        list = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return nullptr;
}

// Returns the first Image component as a pointer into the document, so changes made through it are
// part of what Init saves.
ojson* FindImage(ojson& object) {
    if (!object.contains("components") || !object["components"].is_array()) return nullptr;
    for (auto& c : object["components"])
        if (c.is_object() && c.value("type", "") == "Image") return &c;
    return nullptr;
}

} // namespace

std::string UIGradientScript::GenerateRandom::Key(std::mt19937& random) {
    // Both bounds are inclusive, hence the - 1. The generator comes from the caller, so its state
    // decides the key.
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string key;
    for (int i = 0; i < keyLength; ++i) key += characters[pick(random)];
    return key;
}

bool UIGradientScript::IsValidID(std::string_view id) {
    if (id.empty() || id.size() > kMaxIDLength) return false;
    for (const char c : id)
        if (GenerateRandom::characters.find(c) == std::string_view::npos) return false;
    return true;
}

// Turns a relative name into a full path in two steps: the text is checked for parts that could
// climb out of the root, then links are resolved and the result is compared with the root. The
// file itself need not exist, so this also serves for files about to be written.
std::optional<fs::path> ContentFile(const fs::path& root, std::string_view relative, std::string& error) {
    const std::string name(relative);
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        error = "'" + name + "' must be a plain path inside the content, like scenes/game.json";
        return std::nullopt;
    }
    std::string_view rest = relative;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // An empty part comes from a double or trailing slash, as in "scenes//game.json".
        if (part.empty() || part == "." || part == "..") {
            error = "'" + name + "' must be a plain path inside the content, like scenes/game.json";
            return std::nullopt;
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    const fs::path file = fs::weakly_canonical(root / fs::path(name), ec);
    // Compares whole path parts, not text: /data/content-old does not count as inside
    // /data/content, though the strings share a beginning. Reaching base.end() means every part of
    // the root matched.
    const auto [end, ignored] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (ec || end != base.end()) {
        error = "'" + name + "' leads outside the content";
        return std::nullopt;
    }
    return file;
}

// Dropping the ID makes Init draw a new one, so the gradient goes to a new file name and the
// earlier PNG stays in the folder.
bool UIGradientScript::Refresh(Context& context, std::string& error) {
    if (!uniqueID.empty()) uniqueID.clear();
    return Init(context, error);
}

// Keeps an ID that is already set, so a second Create writes over the same PNG.
bool UIGradientScript::Create(Context& context, std::string& error) {
    if (context.log) *context.log << "Create\n";
    return Init(context, error);
}

// All checks and lookups come before the first write, so bad settings or a missing Image leave the
// disk untouched. A newly drawn uniqueID stays set even if a later step fails.
bool UIGradientScript::Init(Context& context, std::string& error) {
    if (uniqueID.empty()) uniqueID = GenerateRandom::Key(context.random);
    // The name becomes a file name: nothing but the key's own characters may reach the path.
    if (!IsValidID(uniqueID)) {
        error = "uniqueID '" + uniqueID + "' may only hold the characters a-z and 0-9 (at most 32)";
        return false;
    }
    // Must pass before SetColor, which divides by quality and sizes its buffer with it.
    if (quality < 1 || quality > kMaxQuality) {
        error = "quality must be from 1 to " + std::to_string(kMaxQuality) + " pixels";
        return false;
    }
    const auto sceneFile = ContentFile(context.contentRoot, img.file, error);
    if (!sceneFile) return false;
    auto scene = ReadJsonFile(*sceneFile, error);
    if (!scene) return false;
    ojson* object = FindObject(*scene, img.object);
    ojson* image = object ? FindImage(*object) : nullptr;
    if (!image) {
        if (context.errors) *context.errors << "SA: UIGradientScript: No image found\n";
        error = "no Image on '" + img.object + "' in " + img.file;
        return false;
    }
    // The PNG is written before the scene, so a failure here leaves the scene file without a
    // reference to a texture that was not made.
    if (!SetColor(context, *image, error)) return false;
    return WriteTextFile(*sceneFile, scene->dump(1) + "\n", error);
}

bool UIGradientScript::SetColor(Context& context, ojson& image, std::string& error) {
    if (context.log) *context.log << "SetColor\n";
    // One pixel wide: pixel i is the gradient at i / quality, so the last lies just before its end.
    backgroundTexture.assign(static_cast<std::size_t>(quality) * 4, 0);
    // With quality 4 the gradient is read at 0, 0.25, 0.5 and 0.75, and pixel 0 goes to row 3, the
    // last in the buffer.
    for (int i = 0; i < quality; ++i) {
        const Gradient::Color c = gradient.Evaluate(static_cast<float>(i) / static_cast<float>(quality));
        // PNG rows run from the top; the texture's first row is its bottom.
        std::uint8_t* px = &backgroundTexture[static_cast<std::size_t>(quality - 1 - i) * 4];
        const float channels[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
            px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255.0f));
    }
    LoadTexture();

    const fs::path folder = context.contentRoot / "resources" / fs::path(std::string(kTextureFolder));
    std::error_code ec;
    // A folder that already exists is not an error here.
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const fs::path png = folder / (uniqueID + ".png");
    // A folder linked away from the content would take the file elsewhere; refuse that too.
    if (!ContentFile(context.contentRoot, "resources/" + std::string(kTextureFolder) + uniqueID + ".png",
                     error))
        return false;
    // One pixel wide, `quality` rows high, four channels, and so four bytes from one row to the
    // next. The function returns 0 on failure.
    if (!stbi_write_png(png.c_str(), 1, quality, 4, backgroundTexture.data(), 4)) {
        error = "cannot write " + png.string();
        return false;
    }
    // The reference leaves out "resources/" and the extension. Folder and ID are simply joined, so
    // kTextureFolder has to bring its own closing slash to match the path of the PNG.
    sprite = std::string(kTextureFolder) + uniqueID;
    // Only missing or malformed fields are replaced; otherwise the Image's other fields are kept.
    if (!image.contains("fields") || !image["fields"].is_object()) image["fields"] = ojson::object();
    image["fields"]["sprite"] = sprite;
    return true;
}

// Checks types only. Whether the ID's characters and the quality are acceptable is decided in
// Init. Only img is required.
std::optional<UIGradientScript> UIGradientScript::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object with img, gradient, uniqueID and quality";
        return std::nullopt;
    }
    UIGradientScript s;
    const auto img = j.find("img");
    // A missing key yields a null default, which is not a string, so it takes the same error path
    // as a wrong type.
    if (img == j.end() || !img->is_object() || !img->value("file", nlohmann::json()).is_string() ||
        !img->value("object", nlohmann::json()).is_string()) {
        error = "img: expected {\"file\": \"scenes/game.json\", \"object\": \"Canvas/Win\"}";
        return std::nullopt;
    }
    s.img = {(*img)["file"].get<std::string>(), (*img)["object"].get<std::string>()};
    if (const auto g = j.find("gradient"); g != j.end()) {
        auto gradient = Gradient::FromJson(*g, error);
        if (!gradient) return std::nullopt;
        s.gradient = *gradient;
    }
    // A missing or null ID stays empty, which tells Init to draw one.
    if (const auto id = j.find("uniqueID"); id != j.end() && !id->is_null()) {
        if (!id->is_string()) {
            error = "uniqueID: expected a text";
            return std::nullopt;
        }
        s.uniqueID = id->get<std::string>();
    }
    if (const auto q = j.find("quality"); q != j.end()) {
        if (!q->is_number_integer()) {
            error = "quality: expected a whole number";
            return std::nullopt;
        }
        const auto v = q->get<long long>();
        // Values out of range become -1 or kMaxQuality + 1 before the cast, so a number such as
        // 5000000000 cannot wrap into a valid int and Init still refuses it.
        s.quality = v < 0 ? -1 : (v > kMaxQuality ? kMaxQuality + 1 : static_cast<int>(v));
    }
    if (const auto sp = j.find("sprite"); sp != j.end() && sp->is_string()) s.sprite = sp->get<std::string>();
    return s;
}

// Writes the keys that FromJson reads, including a drawn uniqueID, so a script that is saved and
// loaded again keeps using the same PNG.
nlohmann::ordered_json UIGradientScript::ToJson() const {
    ojson out;
    out["img"] = {{"file", img.file}, {"object", img.object}};
    out["gradient"] = gradient.ToJson();
    out["uniqueID"] = uniqueID;
    out["quality"] = quality;
    out["sprite"] = sprite;
    return out;
}

} // namespace StandardAssets
