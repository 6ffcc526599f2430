// PNG pictures on disk: sprites read for the interface, screenshots written from the screen.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

// Pixels in rows from the top, four bytes (red, green, blue, alpha) each.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The colour at a pixel counted from the top left, each channel 0..1; transparent black off the image.
    glm::vec4 At(int x, int y) const;
};

// The largest picture read: anything bigger is refused rather than filling the memory.
inline constexpr int kMaxImageSide = 8192;

// Reads a PNG file. Nothing, with the reason in `error`, when it is missing, damaged, not a PNG or
// larger than kMaxImageSide on a side.
std::optional<PixelImage> ReadPng(const std::filesystem::path& file, std::string& error);
// Writes a PNG file (the folder must exist); false with the reason when it cannot.
bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string& error);

// The file of a resource that is no JSON document: <content>/resources/<name><extension>, under the
// same naming rules as every resource (no way out of the resources, links included). A name that
// already ends in the extension keeps it. Nothing, with the reason, for a name that is not allowed.
std::optional<std::filesystem::path>
ResourceFileWithExtension(std::string_view name, std::string_view extension, std::string& error);

// The PNG of a sprite resource: "Sprites/Coin" is <content>/resources/Sprites/Coin.png (a name may also
// end in ".png"). Nothing, with the reason, for a name that is not allowed or leads outside the resources.
std::optional<std::filesystem::path> SpriteFile(std::string_view name, std::string& error);

} // namespace engine
