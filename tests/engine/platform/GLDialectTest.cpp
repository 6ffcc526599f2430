/*
 * Checks the decisions about OpenGL that can be made from text alone, so no context or window is
 * needed. A driver's version string is parsed into a dialect and numbers, and that result is
 * weighed against the dialect asked for, giving either acceptance or a refusal message.
 * Separately, the renderer's name tells software drawing from a GPU, which settles the default
 * number of samples. Most tests walk a table and print the failing entry's text.
 */
#include "engine/platform/GLDialect.h"

#include <gtest/gtest.h>

using namespace engine;

// A version needs both a major and a minor number, so "4 (Core Profile)" and "4.x" are rejected.
// In rejected rows the dialect and numbers are only fillers, since the loop moves on before
// comparing them. A null described means that the description is not checked.
TEST(GLDialect, VersionStringsOfDesktopAndPhoneDriversAreRead) {
    struct Case {
        const char* text;
        bool parses;
        GLDialect dialect;
        int major, minor;
        const char* described;
    };
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", true, GLDialect::Core, 4, 5,
         "OpenGL 4.5 (Core Profile) Mesa 22.3.6"},
        {"3.3.0 NVIDIA 535.54", true, GLDialect::Core, 3, 3, "OpenGL 3.3.0 NVIDIA 535.54"},
        {"OpenGL ES 3.2 Mesa 22.3.6", true, GLDialect::ES, 3, 2, "OpenGL ES 3.2 Mesa 22.3.6"},
        {"OpenGL ES 3.0 V@415.0 (GIT@, I0ab7ec0b2d)", true, GLDialect::ES, 3, 0, nullptr},
        {"OpenGL ES-CM 1.1 Mesa", true, GLDialect::ES, 1, 1, nullptr},
        {"OpenGL ES 2.0", true, GLDialect::ES, 2, 0, nullptr},
        {"", false, GLDialect::Core, 0, 0, nullptr},
        {"OpenGL ES", false, GLDialect::Core, 0, 0, nullptr},
        {"Mesa 22.3.6", false, GLDialect::Core, 0, 0, nullptr},
        {"4 (Core Profile)", false, GLDialect::Core, 0, 0, nullptr},
        {"4.x", false, GLDialect::Core, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto v = GLContextVersion::Parse(c.text);
        ASSERT_EQ(v.has_value(), c.parses) << c.text;
        if (!v) continue;
        EXPECT_EQ(v->dialect, c.dialect) << c.text;
        EXPECT_EQ(v->major, c.major) << c.text;
        EXPECT_EQ(v->minor, c.minor) << c.text;
        if (c.described) {
            // Desktop strings get "OpenGL " put in front, while ES strings already begin with it
            // and stay as they are.
            EXPECT_EQ(v->Describe(), c.described);
        }
    }
}

// A driver that answers with another kind of context, or too old a one, is refused with what it made:
// the game never draws with something the player did not choose.
TEST(GLDialect, OnlyAContextOfTheDialectAskedForAndItsVersionServes) {
    // The minimum is 3.3 for Core and 3.0 for ES. A higher number does not make up for the wrong
    // dialect: desktop 4.5 is refused when ES was asked for.
    struct Case {
        GLDialect wanted;
        const char* got;
        const char* refusal; // nullptr: it serves
    };
    const Case cases[] = {
        {GLDialect::Core, "3.3 (Core Profile) Mesa", nullptr},
        {GLDialect::Core, "4.6 (Core Profile) Mesa", nullptr},
        {GLDialect::Core, "3.1 Mesa 22.3.6",
         "OpenGL 3.3 core is not available: the driver made OpenGL 3.1 Mesa 22.3.6"},
        {GLDialect::Core, "OpenGL ES 3.2 Mesa",
         "OpenGL 3.3 core is not available: the driver made OpenGL ES 3.2 Mesa"},
        {GLDialect::ES, "OpenGL ES 3.0 Adreno", nullptr},
        {GLDialect::ES, "OpenGL ES 3.2 Mesa 22.3.6", nullptr},
        {GLDialect::ES, "OpenGL ES 2.0 Mesa",
         "OpenGL ES 3.0 is not available: the driver made OpenGL ES 2.0 Mesa"},
        {GLDialect::ES, "4.5 (Core Profile) Mesa",
         "OpenGL ES 3.0 is not available: the driver made OpenGL 4.5 (Core Profile) Mesa"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The parse result is dereferenced unchecked, so every string in this table must be one
        // that parses.
        const bool serves = ContextServes(c.wanted, *GLContextVersion::Parse(c.got), error);
        EXPECT_EQ(serves, c.refusal == nullptr) << c.got;
        if (c.refusal) {
            EXPECT_EQ(error, c.refusal);
        }
    }
}

TEST(GLDialect, TheCommandLineNamesAreExactlyCoreAndEs) {
    EXPECT_EQ(ParseGLDialect("core"), GLDialect::Core);
    EXPECT_EQ(ParseGLDialect("es"), GLDialect::ES);
    // Matching is exact: capitals, the trailing space in "core " and the empty string are all
    // refused.
    for (const char* wrong : {"", "ES", "gles", "core ", "vulkan"})
        EXPECT_FALSE(ParseGLDialect(wrong)) << wrong;
    // Each dialect's name must parse back to the same dialect, so the two functions have to change
    // together.
    for (GLDialect d : {GLDialect::Core, GLDialect::ES}) EXPECT_EQ(ParseGLDialect(GLDialectName(d)), d);
}

// The Radeon name contains "LLVM" although it is a GPU, so that word alone must not count as
// software; "llvmpipe" must. An empty name counts as not software.
TEST(GLDialect, SoftwareRenderersAreToldFromGPUsByTheirName) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa OffScreen (swrast)", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Adreno (TM) 640", false},
        {"", false},
    };
    for (const auto& [name, software] : cases) EXPECT_EQ(IsSoftwareRenderer(name), software) << name;
}

// Zero and a negative number differ: 0 is a request for no multisampling and holds on a GPU too,
// while -1 leaves the choice to the renderer, giving 4 on a GPU and 0 in software. A request is
// returned unchanged, even with an empty renderer name.
TEST(GLDialect, MultisamplingIsWhatWasAskedForOrFourSamplesWhereAGPUDraws) {
    struct Case {
        int asked; // below 0: nothing asked for
        const char* renderer;
        int samples;
    };
    const Case cases[] = {
        {-1, "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {-1, "Google SwiftShader", 0},
        {-1, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", 4},
        {-1, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
        {-1, "NVIDIA GeForce RTX 3060/PCIe/SSE2", 4},
        {-1, "Adreno (TM) 640", 4},
        {0, "NVIDIA GeForce RTX 3060/PCIe/SSE2", 0}, // asked off: off on a GPU too
        {8, "NVIDIA GeForce RTX 3060/PCIe/SSE2", 8},
        {4, "llvmpipe (LLVM 15.0.6, 256 bits)", 4}, // asked for: given on software GL too
        {2, "", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultisamplingFor(c.asked, c.renderer), c.samples) << c.asked << " on " << c.renderer;
}
