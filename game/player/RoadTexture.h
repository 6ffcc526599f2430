#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/VectorMath.h"

// A road map image as the level builder reads it: its pixel colours with row 0 at the bottom, so the
// picture lies on the ground as it looks (up in the image is forward, +z, in the level).
class RoadTexture {
public:
    // Larger maps are a mistake in the file, not a level.
    static constexpr int kMaxSide = 512;

    RoadTexture() = default;
    // A width × height image of one colour.
    RoadTexture(int width, int height, const engine::Color& fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour at column x, row y (from the bottom), each channel in 0..1. Outside the image: clear black.
    engine::Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const engine::Color& color);

    // Reads a PNG (or any image stb_image reads) from a file; nothing, with the reason, when it cannot.
    static std::optional<RoadTexture> Load(const std::filesystem::path& file, std::string& error);
    // Reads the image resource `name`: "Maps/Level 1" is content/resources/Maps/Level 1.png.
    static std::optional<RoadTexture> LoadResource(std::string_view name, std::string& error);
    // Decodes image bytes already in memory.
    static std::optional<RoadTexture> Decode(const unsigned char* bytes, std::size_t size,
                                             const std::string& source, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<engine::Color> pixels_; // row by row from the bottom
};
