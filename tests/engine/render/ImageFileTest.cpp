// PNG files: screenshots written and read back, sprites found among the resources and nowhere else.
#include "engine/render/ImageFile.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "RenderTestContent.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(ImageFile, APictureWrittenReadsBackTheSame) {
    render_test::TempContent content;
    PixelImage picture{3, 2, {}};
    // Red rises by 40 per pixel, from 0 to 200, so swapped rows or columns cannot read back equal.
    for (int i = 0; i < 6; ++i)
        picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(40 * i), 200, 7, 255});
    std::string error;
    const fs::path file = content.Root() / "shot.png";
    ASSERT_TRUE(WritePng(file, picture, error)) << error;
    const auto back = ReadPng(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, picture.rgba);
    // Pixel (2, 1) is index 1 * 3 + 2 = 5, whose red is 5 * 40 = 200.
    EXPECT_FLOAT_EQ(back->At(2, 1).r, 200.0f / 255) << "the last pixel of the second row";
    // x = 3 equals the width; read as a plain offset it would wrap to the second row's first
    // pixel, red 120.
    EXPECT_EQ(back->At(3, 0), glm::vec4(0)) << "off the picture";
}

TEST(ImageFile, WhatCannotBeReadOrWrittenSaysWhy) {
    render_test::TempContent content;
    std::string error;
    EXPECT_FALSE(ReadPng(content.Root() / "none.png", error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // ReadPng opens the file.
    std::ofstream(content.Root() / "fake.png") << "not a picture";
    EXPECT_FALSE(ReadPng(content.Root() / "fake.png", error));
    EXPECT_NE(error.find("fake.png"), std::string::npos);
    EXPECT_FALSE(WritePng(content.Root() / "empty.png", PixelImage{}, error));
    EXPECT_FALSE(WritePng(content.Root() / "no/such/folder/x.png", PixelImage{1, 1, {0, 0, 0, 255}}, error));
    // A 4 by 4 picture at four bytes a pixel needs 64 bytes.
    PixelImage truncated{4, 4, {1, 2, 3}}; // fewer bytes than its size says
    EXPECT_FALSE(WritePng(content.Root() / "short.png", truncated, error));
}

TEST(SpriteFile, SpritesLieBesideTheResourcesAndNeverOutside) {
    render_test::TempContent content;
    const fs::path resources = content.Root() / "resources";
    std::string error;
    EXPECT_EQ(SpriteFile("Sprites/Coin", error), resources / "Sprites/Coin.png");
    EXPECT_EQ(SpriteFile("Sprites/Coin.png", error), resources / "Sprites/Coin.png");
    // The dot in v1.2 belongs to the name: .png is appended, where replacing the extension would
    // give v1.png.
    EXPECT_EQ(SpriteFile("Icons/v1.2", error), resources / "Icons/v1.2.png");
    for (const char* bad : {"../secret", "Sprites/../../x", "/etc/passwd", "a\\b", ""}) {
        // Emptied each time so that a message left by the previous name cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(SpriteFile(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // A link inside the resources that leads out of them.
    fs::create_directories(resources / "Sprites");
    std::ofstream(content.Root() / "outside.png") << "x";
    std::error_code ec;
    fs::create_symlink(content.Root() / "outside.png", resources / "Sprites/Link.png", ec);
    // Some systems refuse to create links; the case is then skipped.
    if (!ec) {
        error.clear();
        EXPECT_FALSE(SpriteFile("Sprites/Link", error));
        EXPECT_NE(error.find("outside"), std::string::npos) << error;
    }
}
