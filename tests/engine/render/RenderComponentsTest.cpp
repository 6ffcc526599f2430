/*
 * Checks that JSON scene documents turn into drawing components, and that bad documents give
 * readable errors. The first test builds two objects, hands them to an Engine, inspects the live
 * components, then writes each one back to JSON and compares it with the input. The second feeds
 * in wrong values and searches the error list for exact wording. Both register the component types
 * before building.
 */
#include "engine/render/RenderComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RenderTestContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"

using namespace engine;
using nlohmann::json;

// A scene file names the drawing components and sets their fields; the same field lists write them
// back for saving and the inspector.
TEST(RenderComponents, ContentBuildsEveryComponentWithItsFields) {
    // Declared before the engine so it is destroyed after it: the content root is restored and the
    // files deleted only once the engine is gone.
    render_test::TempContent content;
    content.Resource("Materials/Zombie", R"({"asset": "Material", "fields": {"color": "#4CAF50"}})");
    // Called in both tests so either can run alone under a filter; in a full run it therefore
    // happens twice in one process.
    RegisterRenderComponents();
    Engine engine;

    const json camera = {{"fieldOfView", 72.5},       {"nearClipPlane", 0.5},
                         {"farClipPlane", 300},       {"depth", 2},
                         {"clearFlags", "DepthOnly"}, {"backgroundColor", {0, 0, 0, 1}},
                         {"cullingMask", 32}};
    const json renderer = {{"mesh", "Capsule"}, {"material", "Zombie"}};
    const json effect = {
        {"duration", 0.3},  {"looping", false},      {"playOnAwake", false}, {"rate", 0},
        {"burstCount", 12}, {"lifetime", 0.6},       {"startSpeed", 3},      {"startSize", 0.2},
        {"endScale", 0},    {"color", {1, 0, 0, 1}}, {"fadeOut", true},      {"gravity", 1.5},
        {"coneAngle", 40},  {"radius", 0.1},         {"maxParticles", 64}};
    const json highlight = {{"outline", true},
                            {"outlineColor", {0, 0, 0, 1}},
                            {"outlineWidth", 3},
                            {"flashColor", {1, 1, 1, 0.8}},
                            {"flashDuration", 0.15}};
    // nlohmann reads a brace list as an object only when each element is a pair starting with a
    // string. So {"type", ...}, {"fields", ...} becomes an object, while the list around such
    // objects stays an array.
    const json doc = {{"objects",
                       {{{"name", "Camera"},
                         {"tag", "MainCamera"},
                         {"components", {{{"type", "Camera"}, {"fields", camera}}}}},
                        {{"name", "Zombie"},
                         {"components",
                          {{{"type", "MeshRenderer"}, {"fields", renderer}},
                           {{"type", "ParticleEffect"}, {"fields", effect}},
                           {{"type", "Highlight"}, {"fields", highlight}}}}}}}};
    auto result = TemplateBuilder::Build(doc, "test.json");
    ASSERT_TRUE(result.errors.empty()) << testing::PrintToString(result.errors);
    // Stops the test here on a wrong count, since roots[0] and roots[1] are taken next.
    ASSERT_EQ(result.roots.size(), 2u);
    SceneObject* cameraObject = engine.Place(std::move(result.roots[0]));
    SceneObject* zombie = engine.Place(std::move(result.roots[1]));

    auto* cam = cameraObject->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 72.5f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::DepthOnly);
    EXPECT_EQ(Camera::Main(), cam);
    auto* r = zombie->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->sharedMaterial);
    EXPECT_EQ(r->sharedMaterial->color, Color(0x4C / 255.0f, 0xAF / 255.0f, 0x50 / 255.0f, 1));
    auto* e = zombie->GetComponent<ParticleEffect>();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->IsPlaying()) << "playOnAwake false is honoured";
    auto* h = zombie->GetComponent<Highlight>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Renderers().size(), 1u);

    // Written back, every field reads as it was given.
    auto written = [](const auto& component) {
        return FieldsOf<std::remove_cvref_t<decltype(component)>>().Write(&component, {});
    };
    // A failed ASSERT leaves only this lambda, so the other components are still compared. It also
    // keeps out[key] from reading a missing key, which is undefined on a const json.
    auto same = [](const json& given, const json& out) {
        for (const auto& [key, value] : given.items()) {
            ASSERT_TRUE(out.contains(key)) << key;
            // Numbers get a tolerance because a float cannot hold every decimal: 0.3 comes back as
            // about 0.30000001. Booleans and strings must match exactly.
            if (value.is_number())
                EXPECT_NEAR(out[key].get<double>(), value.get<double>(), 1e-6) << key;
            else if (value.is_array())
                for (std::size_t i = 0; i < value.size(); ++i)
                    EXPECT_NEAR(out[key][i].get<double>(), value[i].get<double>(), 1e-6) << key;
            else
                EXPECT_EQ(out[key], value) << key;
        }
        // Every given key was found above, so equal sizes mean nothing extra was written. A field
        // added to a component's list fails here until the input above has it too.
        EXPECT_EQ(out.size(), given.size()) << "every field is listed";
    };
    same(camera, written(*cam));
    same(renderer, written(*r));
    same(effect, written(*e));
    same(highlight, written(*h));

    for (const char* name : {"Camera", "MeshRenderer", "ParticleEffect", "Highlight"})
        EXPECT_TRUE(TypeRegistry::Get().Find(name)) << name;
}

TEST(RenderComponents, WrongFieldsAreNamed) {
    RegisterRenderComponents();
    Engine engine;
    const json doc = {{"objects",
                       {{{"name", "Cam"},
                         {"components",
                          {{{"type", "Camera"}, {"fields", {{"clearFlags", "Skybox"}, {"fov", 60}}}},
                           {{"type", "ParticleEffect"}, {"fields", {{"burstCount", 2.5}}}}}}}}}};
    const auto result = TemplateBuilder::Build(doc, "test.json");
    // Joined into one string so the searches depend on neither the order nor the number of errors.
    std::string all;
    for (const auto& e : result.errors) all += e + "\n";
    EXPECT_NE(
        all.find("Cam:Camera.clearFlags: unknown value 'Skybox' (one of: SolidColor, DepthOnly, Nothing)"),
        std::string::npos)
        << all;
    // An unknown field is reported against the component, whereas a bad value is reported against
    // component and field.
    EXPECT_NE(all.find("Cam:Camera: unknown field 'fov'"), std::string::npos) << all;
    EXPECT_NE(all.find("Cam:ParticleEffect.burstCount: expected a whole number"), std::string::npos) << all;
}
