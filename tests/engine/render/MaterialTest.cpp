/*
 * Checks that renderers naming one material share a single object, so a colour change reaches them
 * together, and how names that cannot be resolved are reported. The fixture writes material files,
 * builds scene documents through TemplateBuilder and places the roots in the engine; tests then
 * read the colour a renderer would draw. Materials come from the current engine's library, which
 * reads them from resources or takes them from code, so an Engine has to be alive whenever the
 * library is used.
 */
#include "engine/render/Material.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RenderTestContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"

using namespace engine;
using nlohmann::json;

namespace {

class MaterialContent : public testing::Test {
protected:
    MaterialContent() {
        // Scene documents name component types as text, so MeshRenderer must be registered before
        // the first one is built.
        RegisterRenderComponents();
        content.Resource("Materials/Car/Red", R"({"asset": "Material", "fields": {"color": "#FF0000"}})");
        content.Resource("Materials/Grey",
                         R"({"asset": "Material", "fields": {"color": [0.5, 0.5, 0.5, 1]}})");
    }

    // Builds a scene document and places its roots, as a scene load does.
    std::vector<SceneObject*> Place(const json& doc, std::vector<std::string>* errorsOut = nullptr) {
        // With errorsOut the caller examines the errors; without it an error fails the test. Roots
        // that did build are placed either way, and they are moved into the engine, so the
        // returned pointers last no longer than it.
        auto result = TemplateBuilder::Build(doc, "test.json");
        if (errorsOut)
            *errorsOut = result.errors;
        else
            EXPECT_TRUE(result.errors.empty()) << testing::PrintToString(result.errors);
        std::vector<SceneObject*> placed;
        for (auto& root : result.roots) placed.push_back(engine.Place(std::move(root)));
        return placed;
    }
    static json Renderer(const char* name, json material) {
        return {{"name", name},
                {"components",
                 {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Box"}, {"material", material}}}}}}};
    }

    // Declared before the engine, so the content is set up before the engine starts and torn down
    // after it.
    render_test::TempContent content;
    Engine engine;
};

// Enough for Box, whose single part is the first; the renderer must have a model or the
// dereference fails.
const ModelPart& OnlyPart(const MeshRenderer& r) {
    return r.GetModel()->parts.front();
}

} // namespace

TEST_F(MaterialContent, ChangingASharedMaterialShowsOnEveryRendererAtOnce) {
    const auto objects = Place(
        {{"objects", {Renderer("Left", "Car/Red"), Renderer("Right", "Car/Red"), Renderer("Wall", "Grey")}}});
    auto& left = *objects[0]->GetComponent<MeshRenderer>();
    auto& right = *objects[1]->GetComponent<MeshRenderer>();
    auto& wall = *objects[2]->GetComponent<MeshRenderer>();
    ASSERT_TRUE(left.sharedMaterial);
    // Compares pointers: two materials with equal colours would not pass.
    EXPECT_EQ(left.sharedMaterial, right.sharedMaterial);
    EXPECT_EQ(left.DrawColor(OnlyPart(left)), Color(1, 0, 0, 1));

    MaterialLibrary::Current().Find("Car/Red")->color = Color(0, 0, 1, 1);
    EXPECT_EQ(left.DrawColor(OnlyPart(left)), Color(0, 0, 1, 1));
    EXPECT_EQ(right.DrawColor(OnlyPart(right)), Color(0, 0, 1, 1));
    EXPECT_EQ(wall.DrawColor(OnlyPart(wall)), Color(0.5f, 0.5f, 0.5f, 1));

    // A renderer given another material leaves the shared one alone.
    ASSERT_TRUE(right.SetSharedMaterial("Grey"));
    // right now points at the library's Grey, so this write recolours wall too, while Car/Red
    // keeps its blue.
    right.sharedMaterial->color = Color(0, 1, 0, 1);
    EXPECT_EQ(left.DrawColor(OnlyPart(left)), Color(0, 0, 1, 1));
    EXPECT_EQ(wall.DrawColor(OnlyPart(wall)), Color(0, 1, 0, 1));
}

TEST_F(MaterialContent, MaterialsMadeInCodeJoinTheSameLibrary) {
    const auto objects = Place({{"objects", {Renderer("Left", "Car/Red")}}});
    auto& left = *objects[0]->GetComponent<MeshRenderer>();
    // Defining a known name recolours the existing material instead of splitting it off.
    const auto redefined = MaterialLibrary::Current().Add("Car/Red", Color(1, 1, 0, 1));
    // The same object must come back; a new one would leave renderers that already hold the old
    // one red.
    EXPECT_EQ(redefined, left.sharedMaterial);
    EXPECT_EQ(left.DrawColor(OnlyPart(left)), Color(1, 1, 0, 1));

    const auto made = MaterialLibrary::Current().Add("Glow", Color(0, 1, 1, 1));
    EXPECT_EQ(MaterialLibrary::Current().Find("Glow"), made);
    EXPECT_TRUE(left.SetSharedMaterial("Glow"));
    EXPECT_EQ(left.DrawColor(OnlyPart(left)), Color(0, 1, 1, 1));
}

TEST_F(MaterialContent, NoMaterialDrawsTheFallback) {
    const auto objects = Place({{"objects", {Renderer("Plain", nullptr)}}});
    auto& plain = *objects[0]->GetComponent<MeshRenderer>();
    EXPECT_FALSE(plain.sharedMaterial);
    // Compares addresses: MaterialOf returns a reference, so without a material it has to refer to
    // an existing object.
    EXPECT_EQ(&plain.MaterialOf(OnlyPart(plain)), &Material::Fallback());
    EXPECT_EQ(plain.DrawColor(OnlyPart(plain)), Color(1, 1, 1, 1));
}

TEST_F(MaterialContent, BadMaterialsAreNamedAndLeaveTheFieldEmpty) {
    content.Resource("Materials/BadColour", R"({"asset": "Material", "fields": {"color": "red"}})");
    content.Resource("Materials/NoFields", R"({"asset": "Material", "color": "#FF0000"})");
    content.Resource("Materials/Model", R"({"asset": "Model", "fields": {}})");
    content.Resource("Materials/Broken", R"({"asset": "Material", "fields": )");
    struct Case {
        // A json value instead of a string lets one case pass the number 3.
        json material;
        std::string message;
    };
    const Case cases[] = {
        {"Missing", "test.json: Bad:MeshRenderer.material: no material 'Missing' (Materials/Missing)"},
        {"BadColour", "Materials/BadColour.color: expected a colour like \"#FF8800\""},
        {"NoFields", "Materials/NoFields: expected {\"asset\": \"Material\", \"fields\": {...}}"},
        {"Model", "Materials/Model: the asset is \"Model\", not \"Material\""},
        {"Broken", "is not valid JSON"},
        {"../../secret", "the name leaves its folder"},
        {"", "a material needs a name"},
        {3, "MeshRenderer.material: expected a material name or null"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        // The errors are collected, not treated as failures, and the object is still placed, only
        // without a material.
        const auto objects = Place({{"objects", {Renderer("Bad", c.material)}}}, &errors);
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << c.material.dump() << "\ngot: " << all;
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_FALSE(objects[0]->GetComponent<MeshRenderer>()->sharedMaterial) << c.material.dump();
    }

    // Asked for in code: false, logged, and the material the renderer had stays.
    LogCapture log;
    auto& r = engine.CreateObject("Car").AddComponent<MeshRenderer>();
    // Sets a material that works first, so there is something for the failed call to leave in
    // place.
    ASSERT_TRUE(r.SetSharedMaterial("Grey"));
    EXPECT_FALSE(r.SetSharedMaterial("Missing"));
    ASSERT_TRUE(r.sharedMaterial);
    EXPECT_EQ(r.sharedMaterial->Name(), "Grey");
    EXPECT_TRUE(log.Contains("[error] MeshRenderer on Car: no material 'Missing'")) << log.Text();
}

TEST_F(MaterialContent, MaterialFieldsWriteBackTheirNames) {
    const auto objects = Place({{"objects", {Renderer("Left", "Car/Red"), Renderer("Plain", nullptr)}}});
    const FieldSet& fields = FieldsOf<MeshRenderer>();
    const json left = fields.Write(objects[0]->GetComponent<MeshRenderer>(), {});
    const json plain = fields.Write(objects[1]->GetComponent<MeshRenderer>(), {});
    // The name comes back without the Materials/ folder, in the form the document used, and an
    // empty field is written as null, not left out.
    EXPECT_EQ(left, json({{"mesh", "Box"}, {"material", "Car/Red"}}));
    EXPECT_EQ(plain, json({{"mesh", "Box"}, {"material", nullptr}}));
}

TEST(MaterialLibrary, EachEngineHasItsOwnColours) {
    render_test::TempContent content;
    content.Resource("Materials/Red", R"({"asset": "Material", "fields": {"color": "#FF0000"}})");
    {
        Engine first;
        // Black is set on the first engine's material only. That engine is gone when the second
        // starts, and finding #FF0000 there shows that the change did not outlive it.
        MaterialLibrary::Current().Find("Red")->color = Color(0, 0, 0, 1);
    }
    Engine second;
    EXPECT_EQ(MaterialLibrary::Current().Find("Red")->color, Color(1, 0, 0, 1));
}
