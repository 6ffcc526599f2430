#include "engine/render/Camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "RenderTestContent.h"
#include "engine/core/Engine.h"
#include "engine/core/VectorMath.h"

using namespace engine;
using render_test::ScreenSize;

namespace {

Camera& MakeCamera(Engine& engine, const char* name, glm::vec3 position = {0, 0, 0},
                   glm::vec3 euler = {0, 0, 0}) {
    SceneObject& o = engine.CreateObject(name);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalRotation(FromEulerDegrees(euler));
    return o.AddComponent<Camera>();
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " got " << glm::to_string(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " got " << glm::to_string(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " got " << glm::to_string(actual);
}

const float kRoot3 = std::sqrt(3.0f);

} // namespace

// With a 60-degree vertical view, half the screen height (640 px on 720 x 1280) spans tan 30 degrees,
// so a point at (x, y, z) in camera space lands at (360 + f x / z, 640 + f y / z) with
// f = 640 / tan 30 = 640 sqrt 3 = 1108.5125 px. Points at height 1 and depth sqrt 3 sit on the top
// edge; the right edge is at x / z = tan 30 x 0.5625.
TEST(CameraWorldToScreen, KnownCamerasGiveHandComputedPixels) {
    struct Case {
        int width, height;
        float fov;
        glm::vec3 cameraPosition, cameraEuler, world, expected;
        const char* what;
    };
    const Case cases[] = {
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {360, 640, 10}, "straight ahead: the centre"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {0, 1, kRoot3}, {360, 1280, kRoot3}, "top edge"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {0, -1, kRoot3}, {360, 0, kRoot3}, "bottom edge"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {0.5625f, 0, kRoot3}, {720, 640, kRoot3}, "right edge"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {-0.5625f, 0, kRoot3}, {0, 640, kRoot3}, "left edge"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {0.28125f, 0.5f, kRoot3}, {540, 960, kRoot3}, "up and right"},
        {720, 1280, 60, {0, 0, 0}, {0, 0, 0}, {1, 2, 4}, {637.1281f, 1194.2563f, 4}, "f/4 right, f/2 up"},
        {720,
         1280,
         60,
         {0, 0, 0},
         {0, 0, 0},
         {1, 0, -2},
         {-194.2563f, 640, -2},
         "behind: negative z, mirrored"},
        // Turned 90 degrees about y it looks along +x, and its right is -z.
        {720, 1280, 60, {5, 2, 0}, {0, 90, 0}, {15, 2, 0}, {360, 640, 10}, "turned: ahead"},
        {720, 1280, 60, {5, 2, 0}, {0, 90, 0}, {15, 2, -1}, {470.8513f, 640, 10}, "turned: right is -z"},
        {720, 1280, 60, {5, 2, 0}, {0, 90, 0}, {15, 3, 0}, {360, 750.8513f, 10}, "turned: up"},
        // The game camera's pose: up and back, looking down 45 degrees. A ground point 10 further on
        // is 10 sqrt 2 x 1.5 deep and 5 sqrt 2 up in camera space: y/z = 1/3.
        {720, 1280, 60, {0, 10, -10}, {45, 0, 0}, {0, 0, 0}, {360, 640, 14.14214f}, "looking down: target"},
        {720,
         1280,
         60,
         {0, 10, -10},
         {45, 0, 0},
         {0, 0, 10},
         {360, 1009.5042f, 21.21320f},
         "looking down: far"},
        {720,
         1280,
         60,
         {0, 10, -10},
         {45, 0, 0},
         {3, 0, 0},
         {595.1510f, 640, 14.14214f},
         "looking down: right"},
        {720,
         1280,
         60,
         {0, 0, 0},
         {0, 0, 90},
         {1, 0, kRoot3},
         {360, 0, kRoot3},
         "rolled: world right is down"},
        {720, 1280, 90, {0, 0, 0}, {0, 0, 0}, {1, 1, 2}, {680, 960, 2}, "90 degrees: f = 640"},
        {1440,
         2560,
         60,
         {0, 0, 0},
         {0, 0, 0},
         {0.28125f, 0.5f, kRoot3},
         {1080, 1920, kRoot3},
         "bigger screen"},
        {1280, 720, 60, {0, 0, 0}, {0, 0, 0}, {0, 1, kRoot3}, {640, 720, kRoot3}, "wide: same vertical view"},
        {1280, 720, 60, {0, 0, 0}, {0, 0, 0}, {1, 0, kRoot3}, {1000, 360, kRoot3}, "wide: f = 360 sqrt 3"},
    };
    for (const auto& c : cases) {
        ScreenSize screen(c.width, c.height);
        Engine engine;
        Camera& camera = MakeCamera(engine, "Camera", c.cameraPosition, c.cameraEuler);
        camera.fieldOfView = c.fov;
        ExpectNear(camera.WorldToScreenPoint(c.world), c.expected, 2e-3f, c.what);
    }
}

TEST(CameraWorldToScreen, FieldOfViewChangesAtRunTime) {
    Engine engine;
    Camera& camera = MakeCamera(engine, "Camera");
    const glm::vec3 point(0, 1, 2);
    EXPECT_NEAR(camera.WorldToScreenPoint(point).y, 640 + 640 * kRoot3 / 2, 2e-3f);
    camera.fieldOfView = 90; // as screen fitting sets it on a tall phone
    EXPECT_NEAR(camera.WorldToScreenPoint(point).y, 960, 2e-3f);
}

// The backend draws with the matrices and the game converts with WorldToScreenPoint: they must agree,
// and the projection must put the near and far planes at OpenGL's depth -1 and +1.
TEST(CameraMatrices, AgreeWithWorldToScreenAndClipAtThePlanes) {
    Engine engine;
    Camera& camera = MakeCamera(engine, "Camera", {3, 7, -4}, {30, -20, 5});
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 200;
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const glm::vec3 forward = camera.transform().Forward();

    for (const glm::vec3& world : {glm::vec3(0, 0, 0), glm::vec3(5, 1, 9), glm::vec3(-3, 4, 20)}) {
        const glm::vec4 clip = viewProjection * glm::vec4(world, 1);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 720, screen.x, 0.01f) << glm::to_string(world);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 1280, screen.y, 0.01f) << glm::to_string(world);
        EXPECT_NEAR(clip.w, screen.z, 1e-3f) << "w is the depth in front of the camera";
        EXPECT_NEAR((camera.ViewMatrix() * glm::vec4(world, 1)).z,
                    glm::dot(world - camera.transform().Position(), forward), 1e-3f);
    }
    const glm::vec3 position = camera.transform().Position();
    const glm::vec4 nearClip = viewProjection * glm::vec4(position + forward * 0.5f, 1);
    const glm::vec4 farClip = viewProjection * glm::vec4(position + forward * 200.0f, 1);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1, 1e-4f);
    EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-3f);
}

TEST(CameraScreenToWorld, RaysAndPointsRetraceWorldToScreen) {
    Engine engine;
    Camera& camera = MakeCamera(engine, "Camera", {1, 12, -9}, {50, 15, 0});
    for (const glm::vec3& screen : {glm::vec3(360, 640, 0), glm::vec3(0, 0, 0), glm::vec3(720, 1280, 0),
                                    glm::vec3(100.5f, 1000, 0), glm::vec3(-50, 1500, 0)}) {
        const Camera::Ray ray = camera.ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
        // The ray starts on the near plane and every point of it shows at the same pixel.
        ExpectNear(camera.WorldToScreenPoint(ray.origin), {screen.x, screen.y, camera.nearClipPlane}, 2e-2f,
                   "origin");
        const glm::vec3 far = camera.WorldToScreenPoint(ray.GetPoint(40));
        EXPECT_NEAR(far.x, screen.x, 2e-2f);
        EXPECT_NEAR(far.y, screen.y, 2e-2f);

        const glm::vec3 point = camera.ScreenToWorldPoint({screen.x, screen.y, 25});
        ExpectNear(camera.WorldToScreenPoint(point), {screen.x, screen.y, 25}, 2e-2f, "point at depth 25");
    }
}

TEST(CameraWorldToScreen, DegenerateSettingsStayFinite) {
    Engine engine;
    Camera& camera = MakeCamera(engine, "Camera");
    camera.fieldOfView = 0;
    camera.nearClipPlane = 0;
    camera.farClipPlane = -5;
    for (const glm::vec3& p : {glm::vec3(1, 1, 5), glm::vec3(1, 1, 0), glm::vec3(0, 0, 0)}) {
        const glm::vec3 s = camera.WorldToScreenPoint(p);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << glm::to_string(p);
    }
    const glm::mat4 projection = camera.ProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(projection[i][j]));
}

class CameraMain : public testing::Test {
protected:
    Engine engine;
};

TEST_F(CameraMain, NoCameraMeansNone) {
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_TRUE(Camera::AllEnabled().empty());
}

TEST_F(CameraMain, TaggedCameraWinsOverDepthAndOrder) {
    Camera& garage = MakeCamera(engine, "Garage");
    garage.depth = -1;
    Camera& game = MakeCamera(engine, "Game");
    game.sceneObject().tag = "MainCamera";
    Camera& ui = MakeCamera(engine, "UI");
    ui.depth = 5;
    EXPECT_EQ(Camera::Main(), &game);

    // Switching the tagged camera off falls back to the first enabled camera in depth order.
    game.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &garage);
    garage.sceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &ui);
    game.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &game);

    // With two tagged cameras the one drawn first is main.
    garage.sceneObject().SetActive(true);
    garage.sceneObject().tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), &garage);
}

TEST_F(CameraMain, AllEnabledFollowsDepthThenEnablingOrder) {
    Camera& a = MakeCamera(engine, "A");
    Camera& b = MakeCamera(engine, "B");
    Camera& c = MakeCamera(engine, "C");
    c.depth = -2;
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{&c, &a, &b}));

    // Depth changed at run time counts at once; equal depths keep the order they were enabled in,
    // and a camera enabled again goes behind its equals.
    c.depth = 0;
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{&a, &b, &c}));
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{&b, &c, &a}));
    b.depth = 10;
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{&c, &a, &b}));

    engine.Destroy(c.sceneObject());
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{&a, &b}));
}

TEST(CameraLayers, CullingMaskSelectsLayers) {
    Engine engine;
    Camera& camera = MakeCamera(engine, "Camera");
    EXPECT_TRUE(camera.DrawsLayer(0));
    EXPECT_TRUE(camera.DrawsLayer(31));
    camera.cullingMask = 1 << 5; // the interface layer only
    EXPECT_TRUE(camera.DrawsLayer(5));
    EXPECT_FALSE(camera.DrawsLayer(0));
    EXPECT_FALSE(camera.DrawsLayer(32));
    EXPECT_FALSE(camera.DrawsLayer(-1));
}
