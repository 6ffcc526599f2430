// The world as the OpenGL backend draws it: cameras and their clears, lit meshes in their shared
// materials, layers, hit flashes, outlines, particles and the letterbox around the screen.
#include <set>

#include <gtest/gtest.h>

#include "DrawingTestKit.h"
#include "engine/platform/Letterbox.h"
#include "engine/render/GLApi.h"
#include "engine/render/Highlight.h"
#include "engine/render/ParticleEffect.h"

using namespace engine;
using drawing_test::DrawingFixture;
using drawing_test::Near;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kSky{0.5f, 0.8f, 1, 1};
// A box two units across whose front face, 4 units in front of a camera at the origin, covers the
// screen's middle: its half width on the screen is 160 / tan(30°) / 4 ≈ 69 pixels.
constexpr glm::vec3 kAhead{0, 0, 5};
constexpr int kCentreX = 90, kCentreY = 160, kHalfFace = 69;
const glm::vec3 kFacingCamera{0, 0, -1};

class WorldDrawing : public DrawingFixture {};

} // namespace

TEST_F(WorldDrawing, NothingToShowIsBlack) {
    EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), {0, 0, 0, 1}));
}

TEST_F(WorldDrawing, CamerasDrawInDepthOrderAndClearAsTheySay) {
    struct Case {
        float secondDepth;
        CameraClearFlags secondClear;
        Color background; // what fills the screen around the box
    };
    const Case cases[] = {
        {1, CameraClearFlags::SolidColor, kBlue}, // drawn last, its clear covers the first camera
        {1, CameraClearFlags::DepthOnly, kRed},   // an interface camera: the first camera's colours stay
        {1, CameraClearFlags::Nothing, kRed},
        {-1, CameraClearFlags::SolidColor, kRed}, // drawn first, then cleared by the other one
    };
    for (const Case& c : cases) {
        Engine local;
        MakeCamera("First", kRed, 0);
        Camera& second = MakeCamera("Second", kBlue, c.secondDepth);
        second.clearFlags = c.secondClear;
        MakeMesh("Box", "Box", kAhead, glm::vec3(2), {1, 1, 1, 1});
        const PixelImage picture = Draw();
        EXPECT_TRUE(Near(At(picture, 5, 5), c.background)) << "second camera at depth " << c.secondDepth;
        EXPECT_TRUE(Near(At(picture, kCentreX, kCentreY), glm::vec4(Light(kFacingCamera))))
            << "the box is drawn by the last camera too";
    }
}

TEST_F(WorldDrawing, ADepthClearHoldsForTheCamerasAfterItThoughItsOwnCameraDrawsNothing) {
    // A near red box for the first camera, a far green one behind it for the last; the camera between
    // them sees no layer at all.
    struct Case {
        CameraClearFlags between;
        bool farBoxShows;
    };
    const Case cases[] = {{CameraClearFlags::DepthOnly, true}, {CameraClearFlags::Nothing, false}};
    for (const Case& c : cases) {
        Engine local;
        MakeCamera("First", kBlue, 0).cullingMask = 1 << 0;
        Camera& between = MakeCamera("Between", kBlue, 1);
        between.clearFlags = c.between;
        between.cullingMask = 0;
        Camera& last = MakeCamera("Last", kBlue, 2);
        last.clearFlags = CameraClearFlags::Nothing;
        last.cullingMask = 1 << 6;
        MakeMesh("Near", "Box", kAhead, glm::vec3(2), kRed);
        MakeMesh("Far", "Box", kAhead * 2.0f, glm::vec3(4), {0, 1, 0, 1}).sceneObject().layer = 6;
        const glm::vec4 centre = At(Draw(), kCentreX, kCentreY);
        EXPECT_EQ(centre.g > centre.r, c.farBoxShows)
            << "between camera clearing " << static_cast<int>(c.between);
    }
}

TEST_F(WorldDrawing, MeshesShowTheirSharedMaterialLitBySunAndSky) {
    MakeCamera("Camera", kSky);
    const Color teal{0.2f, 0.6f, 1.0f, 1};
    MeshRenderer& left = MakeMesh("Left", "Box", {-1.2f, 0, 5}, glm::vec3(1.5f), teal);
    MeshRenderer& right = MakeMesh("Right", "Box", {1.2f, 0, 5}, glm::vec3(1.5f), teal);
    right.sharedMaterial = left.sharedMaterial;
    PixelImage picture = Draw();
    const int leftX = 90 - 66, rightX = 90 + 66; // 1.2 units off centre at a depth of 4.25
    EXPECT_TRUE(Near(At(picture, leftX, kCentreY), teal * Light(kFacingCamera)));
    EXPECT_TRUE(Near(At(picture, rightX, kCentreY), teal * Light(kFacingCamera)));

    // One material: a new colour shows on both renderers in the next frame.
    left.sharedMaterial->color = {1, 0.8f, 0, 1};
    picture = Draw();
    EXPECT_TRUE(Near(At(picture, leftX, kCentreY), Color(1, 0.8f, 0, 1) * Light(kFacingCamera)));
    EXPECT_TRUE(Near(At(picture, rightX, kCentreY), Color(1, 0.8f, 0, 1) * Light(kFacingCamera)));
}

TEST_F(WorldDrawing, FacesTurnedToTheSunAreBrighterThanThoseTurnedAway) {
    // Looking down on a box from above and behind: its top and its back (towards the camera) show.
    MakeCamera("Camera", kSky, 0, {0, 6, -6}, {45, 0, 0});
    MakeMesh("Box", "Box", {0, 0, 0}, glm::vec3(2), {1, 1, 1, 1});
    const PixelImage picture = Draw();
    const float top = At(picture, kCentreX, kCentreY + 20).r;
    const float back = At(picture, kCentreX, kCentreY - 40).r;
    EXPECT_NEAR(top, Light({0, 1, 0}), 0.02f);
    EXPECT_NEAR(back, Light({0, 0, -1}), 0.02f);
    EXPECT_GT(top, back);
}

TEST_F(WorldDrawing, SeeThroughMaterialsBlendWithWhatIsBehind) {
    MakeCamera("Camera", kBlue);
    MakeMesh("Glass", "Box", kAhead, glm::vec3(2), {1, 0, 0, 0.5f});
    const float light = Light(kFacingCamera);
    EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), {0.5f * light, 0, 0.5f, 1}, 0.03f));
}

TEST_F(WorldDrawing, PartsOfOneMeshShareACallEachInItsOwnPlaceColourAndWinding) {
    // Three boxes in a row 5.5 units ahead (50 pixels a unit): the middle one mirrored, which turns
    // its winding over; a see-through box in front of the right one; a sphere in front of the left.
    MakeCamera("Camera", kSky);
    MakeMesh("Left", "Box", {-1.5f, 0, 6}, glm::vec3(1), kRed);
    MakeMesh("Middle", "Box", {0, 0, 6}, {-1, 1, 1}, {0, 1, 0, 1});
    MakeMesh("Right", "Box", {1.5f, 0, 6}, glm::vec3(1), kBlue);
    MakeMesh("Glass", "Box", {1.5f, 0, 5}, glm::vec3(0.6f), {1, 1, 1, 0.5f});
    MakeMesh("Ball", "Sphere", {-1.5f, 0.3f, 5}, glm::vec3(0.3f), {1, 1, 0, 1});
    const PixelImage picture = Draw();
    const float light = Light(kFacingCamera);
    EXPECT_TRUE(Near(At(picture, kCentreX - 76, kCentreY - 15), kRed * light));
    EXPECT_TRUE(Near(At(picture, kCentreX - 76, kCentreY + 17), Color(1, 1, 0, 1) * light, 0.1f))
        << "the nearer sphere, drawn in another call, hides the box";
    EXPECT_TRUE(Near(At(picture, kCentreX, kCentreY), Color(0, 1, 0, 1) * light))
        << "mirrored, lit as it faces";
    EXPECT_TRUE(Near(At(picture, kCentreX + 76, kCentreY), Color(0.5f, 0.5f, 1, 1) * light, 0.03f))
        << "the glass blends over the box behind it";
    EXPECT_EQ(renderer->LastFrame().meshes, 5);
    // Boxes as they are, boxes mirrored, the sphere, the see-through box.
    EXPECT_EQ(renderer->LastFrame().drawCalls, 4);
}

TEST_F(WorldDrawing, MultisamplingSmoothsEdgesOnlyWhenAskedFor) {
    // A box turned about the view axis: its face and the background, and with multisampling the
    // shades between them along its slanted edges.
    MakeCamera("Camera", kBlue);
    MakeMesh("Box", "Box", kAhead, glm::vec3(2), kRed).transform().SetRotation(FromEulerDegrees({0, 0, 20}));
    auto shades = [&](int samples) {
        renderer->SetMultisampling(samples);
        const PixelImage picture = Draw();
        std::set<std::uint32_t> seen;
        for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
            seen.insert(picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2]);
        return seen.size();
    };
    EXPECT_EQ(shades(0), 2u);
    EXPECT_GT(shades(4), 4u);
    renderer->SetMultisampling(0);
}

TEST_F(WorldDrawing, CamerasDrawOnlyTheLayersOfTheirMask) {
    struct Case {
        int layer;
        int mask;
        bool drawn;
    };
    const Case cases[] = {
        {0, -1, true}, {5, -1, true}, {5, 1 << 5, true}, {5, ~(1 << 5), false}, {0, 0, false}};
    for (const Case& c : cases) {
        Engine local;
        MakeCamera("Camera", kBlue).cullingMask = c.mask;
        MakeMesh("Box", "Box", kAhead, glm::vec3(2), {1, 1, 1, 1}).sceneObject().layer = c.layer;
        const Color expected = c.drawn ? glm::vec4(Light(kFacingCamera)) : kBlue;
        EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), expected))
            << "layer " << c.layer << " mask " << c.mask;
    }
}

TEST_F(WorldDrawing, HitFlashTurnsTheColourTowardsTheFlashAndBack) {
    MakeCamera("Camera", kBlue);
    MeshRenderer& box = MakeMesh("Box", "Box", kAhead, glm::vec3(2), {0, 0.2f, 0, 1});
    auto& highlight = box.sceneObject().AddComponent<Highlight>();
    highlight.outline = false;
    highlight.flashColor = {1, 1, 1, 1};
    highlight.flashDuration = 0.5f;
    const float light = Light(kFacingCamera);
    EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), Color(0, 0.2f, 0, 1) * light));
    highlight.HitFlash();
    EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), glm::vec4(light))) << "full flash at the hit";
    for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(Near(At(Draw(), kCentreX, kCentreY), Color(0, 0.2f, 0, 1) * light))
        << "over after its duration";
}

TEST_F(WorldDrawing, OutlineRingsTheWholeObjectAndNothingInside) {
    MakeCamera("Camera", kBlue);
    MeshRenderer& box = MakeMesh("Box", "Box", kAhead, glm::vec3(2), {1, 1, 1, 1});
    // A see-through part on top: its inside must not show the outline either.
    MeshRenderer& glass = MakeMesh("Glass", "Box", {0, 0, 0}, glm::vec3(0.5f), {1, 0, 0, 0.5f});
    glass.transform().SetParent(&box.transform(), false);
    glass.transform().SetLocalPosition({0, 0.5f, 0});
    auto& highlight = box.sceneObject().AddComponent<Highlight>();
    highlight.outlineColor = {0, 1, 0, 1};
    highlight.outlineWidth = 5;
    highlight.flashDuration = 0;
    highlight.Refresh();

    const int edge = kCentreX + kHalfFace;
    PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, edge + 2, kCentreY), {0, 1, 0, 1})) << "a rim just outside the box";
    EXPECT_TRUE(Near(At(picture, edge + 12, kCentreY), kBlue)) << "no wider than the outline";
    EXPECT_TRUE(Near(At(picture, kCentreX - 30, kCentreY - 30), glm::vec4(Light(kFacingCamera))));
    const Color glassOnBox = At(picture, kCentreX, kCentreY + 40);
    EXPECT_LT(glassOnBox.g, 0.9f) << "the see-through part is not painted over";

    highlight.outline = false;
    EXPECT_TRUE(Near(At(Draw(), edge + 2, kCentreY), kBlue));
}

TEST_F(WorldDrawing, ParticlesAreRoundSpotsFacingTheCamera) {
    MakeCamera("Camera", kBlue, 0, {0, 0, 0}, {0, 30, 0}); // turned: billboards still face it
    SceneObject& o = engine.CreateObject("Sparks");
    o.transform().SetPosition(FromEulerDegrees({0, 30, 0}) * glm::vec3(0, 0, 5));
    auto& effect = o.AddComponent<ParticleEffect>();
    effect.playOnAwake = false;
    effect.looping = false;
    effect.rate = 0;
    effect.burstCount = 1;
    effect.startSpeed = 0;
    effect.startSize = 2;
    effect.color = {1, 1, 0, 1};
    effect.Play();
    const PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, kCentreX, kCentreY), {1, 1, 0, 1})) << "the spot's middle";
    EXPECT_TRUE(Near(At(picture, kCentreX + 54, kCentreY + 54), kBlue)) << "its square's corner stays clear";
    EXPECT_EQ(renderer->LastFrame().particles, 1);
}

TEST_F(WorldDrawing, TheScreenKeepsItsShapeInsideAnyTarget) {
    MakeCamera("Camera", kRed);
    // A target wider than the portrait screen: the screen fills its height, with black bands beside it.
    const glm::ivec2 size{400, 320};
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    const PixelRect picture = FitScreenInside(size.x, size.y, kWidth, kHeight);
    EXPECT_EQ(picture, (PixelRect{110, 0, 180, 320}));
    renderer->DrawFrame(fbo, size, picture);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    auto pixel = [](int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return glm::vec4(p[0], p[1], p[2], 255) / 255.0f;
    };
    EXPECT_TRUE(Near(pixel(50, 160), {0, 0, 0, 1})) << "left band";
    EXPECT_TRUE(Near(pixel(200, 160), kRed)) << "the screen";
    EXPECT_TRUE(Near(pixel(350, 160), {0, 0, 0, 1})) << "right band";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
}

TEST_F(WorldDrawing, ScreenshotsHaveTheScreensSize) {
    Screen::SetSize(120, 200);
    MakeCamera("Camera", kRed);
    const PixelImage picture = Draw();
    EXPECT_EQ(picture.width, 120);
    EXPECT_EQ(picture.height, 200);
    EXPECT_TRUE(Near(picture.At(119, 199), kRed));
}
