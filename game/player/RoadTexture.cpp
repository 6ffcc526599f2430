/*
 * Turns image bytes into a grid of float colours that can be read and changed by column and row.
 * LoadResource finds a path and hands it to Load, which reads the whole file into memory and
 * passes the bytes to Decode, where the picture is checked, expanded and flipped. A failure at any
 * stage returns nothing and puts the reason in `error`; on success `error` is left untouched.
 */
#include "game/player/RoadTexture.h"

#include <climits>
#include <fstream>

#include "engine/core/Resources.h"

// Our own copy of the decoder, kept private to this file so it cannot clash with another one in the program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

RoadTexture::RoadTexture(int width, int height, const engine::Color& fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width > 0 && height > 0 ? width * height : 0), fill) {
    // A side of zero or less leaves no pixels, so both sizes drop to 0 (5 x 0 becomes 0 x 0) and
    // the bounds checks below then reject every coordinate.
    if (pixels_.empty()) width_ = height_ = 0;
}

engine::Color RoadTexture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows lie one after another: in a map 4 wide, (1, 2) is element 2 * 4 + 1 = 9.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void RoadTexture::SetPixel(int x, int y, const engine::Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        color;
}

std::optional<RoadTexture> RoadTexture::Decode(const unsigned char* bytes, std::size_t size,
                                               const std::string& source, std::string& error) {
    // The decoder takes its length as an int, so a larger size must be turned away before the cast
    // below.
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        error = source + ": not an image";
        return std::nullopt;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // The size is checked before anything is decoded, so a file cannot make us allocate a huge picture.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        error = source + ": not an image (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = source + ": the map is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels; a side must be 1 to " + std::to_string(kMaxSide);
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds, which is why the copy loop steps four
    // bytes per pixel; `channels` still receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!data) {
        error = source + ": cannot decode the image (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    RoadTexture t(w, h, {0, 0, 0, 0});
    for (int row = 0; row < h; ++row) {
        // Image files list their rows from the top; the map counts them from the bottom.
        const unsigned char* p =
            data + static_cast<std::size_t>(h - 1 - row) * static_cast<std::size_t>(w) * 4;
        // Dividing by 255 maps bytes 0 and 255 to exactly 0 and 1. With h = 3, map row 0 is filled
        // from file row 2.
        for (int x = 0; x < w; ++x, p += 4)
            t.SetPixel(x, row, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
    // The decoder allocated this buffer, so it is released here once its pixels are copied; the
    // earlier returns hold none.
    stbi_image_free(data);
    return t;
}

std::optional<RoadTexture> RoadTexture::Load(const std::filesystem::path& file, std::string& error) {
    // Far bigger than any map a designer draws.
    constexpr std::uintmax_t kMaxBytes = 16 * 1024 * 1024;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file.string() + ": cannot read the file (" + ec.message() + ")";
        return std::nullopt;
    }
    // Checked before the vector below is sized from it.
    if (size > kMaxBytes) {
        error = file.string() + ": the file is larger than 16 MB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // A file that yields fewer bytes than its reported size fails here; an empty one passes and is
    // refused by Decode.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = file.string() + ": cannot read the file";
        return std::nullopt;
    }
    return Decode(bytes.data(), bytes.size(), file.string(), error);
}

std::optional<RoadTexture> RoadTexture::LoadResource(std::string_view name, std::string& error) {
    std::string why;
    auto file = engine::Resources::FileOf(name, &why);
    if (!file) {
        error = why;
        return std::nullopt;
    }
    // Replaces whatever extension the found path has, or adds one if it has none.
    file->replace_extension(".png");
    return Load(*file, error);
}
