/*
 * Moves RGBA pictures between disk and memory through stb_image, and maps resource names to files
 * that are not JSON. SpriteFile gives the path that ReadPng can then open; whether a file exists
 * there shows only when it is opened. Failures come back as an empty optional or false, with the
 * reason in the caller's error string.
 */
#include "engine/render/ImageFile.h"

#include <cstdio>
#include <memory>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Resources.h"

namespace engine {
namespace fs = std::filesystem;

glm::vec4 PixelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
    // Rows are packed without padding: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    // The fields are public, so rgba may hold fewer bytes than width and height promise.
    if (i + 3 >= rgba.size()) return glm::vec4(0.0f);
    return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

std::optional<PixelImage> ReadPng(const fs::path& file, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The header first: a huge picture is refused before its pixels are unpacked.
    if (!stbi_info_from_file(f.get(), &w, &h, &channels)) {
        error = file.string() + " is not a picture stb_image can read (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = file.string() + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
                std::to_string(kMaxImageSide) + " on a side";
        return std::nullopt;
    }
    // Reading the header put the file position back, so decoding starts at the same place. The 4
    // asks for RGBA whatever the file holds; channels still receives the file's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_file(f.get(), &w, &h, &channels, 4),
                                                     &stbi_image_free);
    if (!pixels) {
        error = file.string() + " cannot be read: " + stbi_failure_reason();
        return std::nullopt;
    }
    PixelImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
    return image;
}

bool WritePng(const fs::path& file, const PixelImage& image, std::string& error) {
    // Negative sides count as 0 before the cast, which would otherwise turn them into huge sizes.
    const std::size_t need = static_cast<std::size_t>(std::max(image.width, 0)) *
                             static_cast<std::size_t>(std::max(image.height, 0)) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < need) {
        error = "no picture to write to " + file.string();
        return false;
    }
    // The last argument is the bytes from one row to the next. Extra bytes after the last row are
    // ignored.
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::optional<fs::path> ResourceFileWithExtension(std::string_view name, std::string_view extension,
                                                  std::string& error) {
    std::string base(name);
    // "Sprites/Coin.png" and "Sprites/Coin" thus name the same file. A name that is nothing but
    // the extension is left whole for the naming rules to judge.
    if (base.size() > extension.size() &&
        base.compare(base.size() - extension.size(), extension.size(), extension) == 0)
        base.resize(base.size() - extension.size());
    // The resource rules decide which names are allowed; the file sits beside where its JSON would.
    const auto json = Resources::FileOf(base, &error);
    if (!json) return std::nullopt;
    fs::path file = *json;
    file.replace_extension(std::string(extension));
    std::error_code ec;
    // Resolves links on both sides, so that a link inside the folder cannot lead out of it
    // unnoticed. The weak form accepts a file that does not exist yet.
    const fs::path folder = fs::weakly_canonical(Resources::ContentRoot() / "resources", ec);
    // Skipped after a first error, since a successful second call would clear ec and hide it.
    const fs::path real = ec ? fs::path() : fs::weakly_canonical(file, ec);
    if (ec) {
        error = "resource '" + std::string(name) + "': " + ec.message();
        return std::nullopt;
    }
    auto f = real.begin();
    // Compares whole path components, not text: "resources2/a" begins with the letters of
    // "resources" but does not match it.
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;
        if (f == real.end() || *f != *d) {
            error = "resource '" + std::string(name) + "' leads outside the resources";
            return std::nullopt;
        }
    }
    // The path as named is returned; the resolved one served only for the check.
    return file;
}

std::optional<fs::path> SpriteFile(std::string_view name, std::string& error) {
    return ResourceFileWithExtension(name, ".png", error);
}

} // namespace engine
