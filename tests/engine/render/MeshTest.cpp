/*
 * Checks mesh geometry and model files. Closed primitives are tested with arithmetic over their
 * triangles: normals from winding, signed volume, a hole test and bounds; a camera then confirms
 * the winding on screen. Model documents are built in memory or written as resources, and the
 * tests compare the resulting parts, or the messages that name the faulty place. Vertices are
 * stored three to a triangle in order, and the loops here rely on that. Primitive meshes and
 * models read from files are shared, which pointer comparisons check.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RenderTestContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderWorld.h"

using namespace engine;
using nlohmann::json;

namespace {

// Signed volume by the divergence theorem: positive only when every face normal points outwards,
// and equal to the true volume only when the surface is closed.
float Volume(const Mesh& mesh) {
    // Each triangle forms a tetrahedron with the origin whose signed volume is a . (b x c) / 6.
    // For the unit box 12 triangles give 1/12 each, 1 in total. Doubles keep the rounding of many
    // small terms out of the result.
    double v = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        const glm::dvec3 a = mesh.vertices[i].position, b = mesh.vertices[i + 1].position,
                         c = mesh.vertices[i + 2].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// Each cross product is twice the triangle's area along its normal, and over a closed surface
// these cancel to zero. A box lacking one triangle of area 0.5 would leave a vector of length 1.
// Two holes facing opposite ways could cancel, which the volume range helps to catch.
glm::vec3 SummedAreaNormals(const Mesh& mesh) {
    glm::dvec3 sum(0);
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        const glm::dvec3 a = mesh.vertices[i].position, b = mesh.vertices[i + 1].position,
                         c = mesh.vertices[i + 2].position;
        sum += glm::cross(b - a, c - a);
    }
    return glm::vec3(sum);
}

} // namespace

TEST(PrimitiveMesh, ClosedShapesAreSealedFaceOutwardsAndHaveTheirSizes) {
    struct Case {
        PrimitiveType type;
        glm::vec3 boundsMax; // bounds are symmetric about the origin
        float minVolume, maxVolume;
    };
    const float pi = glm::pi<float>();
    // The true sphere of radius 0.5 has volume pi / 6, about 0.524, so a faceted one may go down
    // to 0.445. The cylinder is 0.75 * 2 = 1.5, and the capsule a middle of height 1, 0.75, plus
    // the sphere's range.
    const Case cases[] = {
        {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}, 0.9999f, 1.0001f},
        // Faceted round shapes sit inside the true ones, but not far inside.
        {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, 0.85f * pi / 6, pi / 6},
        // A 12-sided prism of radius 0.5 has a base of exactly 0.75.
        {PrimitiveType::Cylinder, {0.5f, 1, 0.5f}, 1.4999f, 1.5001f},
        {PrimitiveType::Capsule, {0.5f, 1, 0.5f}, 0.75f + 0.85f * pi / 6, 0.75f + pi / 6},
    };
    for (const auto& c : cases) {
        const Mesh& mesh = *PrimitiveMesh(c.type);
        const std::string name = mesh.name;
        ASSERT_GT(mesh.TriangleCount(), 0u) << name;
        ASSERT_EQ(mesh.vertices.size() % 3, 0u) << name;
        for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
            const glm::vec3 a = mesh.vertices[i].position, b = mesh.vertices[i + 1].position,
                            cc = mesh.vertices[i + 2].position;
            // The normal is worked out from the winding and compared with the stored ones, so the
            // two cannot disagree. A triangle without area gives NaN here, which fails the
            // comparison too.
            const glm::vec3 n = glm::normalize(glm::cross(b - a, cc - a));
            const glm::vec3 centroid = (a + b + cc) / 3.0f;
            for (int k = 0; k < 3; ++k)
                ASSERT_LT(glm::distance(mesh.vertices[i + k].normal, n), 1e-4f)
                    << name << " triangle " << i / 3;
            // Convex and centred on the origin: outward means away from it.
            ASSERT_GT(glm::dot(n, centroid), 0) << name << " triangle " << i / 3 << " faces inwards";
        }
        EXPECT_LT(glm::length(SummedAreaNormals(mesh)), 1e-4f) << name << " has a hole";
        const float volume = Volume(mesh);
        EXPECT_GE(volume, c.minVolume) << name;
        EXPECT_LE(volume, c.maxVolume) << name;
        EXPECT_LT(glm::distance(mesh.boundsMax, c.boundsMax), 1e-5f)
            << name << glm::to_string(mesh.boundsMax);
        EXPECT_LT(glm::distance(mesh.boundsMin, -c.boundsMax), 1e-5f)
            << name << glm::to_string(mesh.boundsMin);
    }
}

TEST(PrimitiveMesh, FlatShapesFaceTheirWay) {
    struct Case {
        PrimitiveType type;
        glm::vec3 normal, boundsMax;
    };
    // The bounds give a plane 10 units square and a quad 1 unit square. Two triangles mean one
    // face: neither has a back side.
    const Case cases[] = {
        {PrimitiveType::Plane, kUp, {5, 0, 5}},
        {PrimitiveType::Quad, kBack, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        const Mesh& mesh = *PrimitiveMesh(c.type);
        ASSERT_EQ(mesh.TriangleCount(), 2u) << mesh.name;
        for (const auto& v : mesh.vertices) EXPECT_LT(glm::distance(v.normal, c.normal), 1e-6f) << mesh.name;
        EXPECT_LT(glm::distance(mesh.boundsMax, c.boundsMax), 1e-6f) << mesh.name;
        EXPECT_LT(glm::distance(mesh.boundsMin, -c.boundsMax), 1e-6f) << mesh.name;
    }
}

// The backend culls by winding on the screen: the faces a camera sees must wind clockwise in its
// pixels (y up), the faces turned away counter-clockwise.
TEST(PrimitiveMesh, FacesTowardsTheCameraWindClockwiseOnScreen) {
    Engine engine;
    SceneObject& o = engine.CreateObject("Camera");
    // An off-centre, tilted view, so the result does not lean on symmetry.
    o.transform().SetLocalPosition({0.3f, 0.8f, -4});
    o.transform().SetLocalRotation(FromEulerDegrees({10, -5, 0}));
    const Camera& camera = o.AddComponent<Camera>();
    int towards = 0, away = 0;
    for (const PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule}) {
        const Mesh& mesh = *PrimitiveMesh(type);
        for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
            const glm::vec3 a = camera.WorldToScreenPoint(mesh.vertices[i].position);
            const glm::vec3 b = camera.WorldToScreenPoint(mesh.vertices[i + 1].position);
            const glm::vec3 c = camera.WorldToScreenPoint(mesh.vertices[i + 2].position);
            // Twice the signed area in pixels. For a = (0, 0), b = (0, 1), c = (1, 0) it is 0 * 0
            // - 1 * 1 = -1: up, then right, is clockwise.
            const float signedArea =
                (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); // > 0: anticlockwise
            const glm::vec3 toCamera = o.transform().Position() - mesh.vertices[i].position;
            // Positive when the camera lies in front of the triangle's plane. Any of its corners
            // gives the same value, since they share that plane.
            const float facing = glm::dot(mesh.vertices[i].normal, toCamera);
            // The area on screen is then close to zero and rounding would decide its sign.
            if (std::abs(facing) < 1e-3f) continue; // seen edge on
            if (facing > 0) {
                ++towards;
                EXPECT_LT(signedArea, 0) << mesh.name << " triangle " << i / 3;
            } else {
                ++away;
                EXPECT_GT(signedArea, 0) << mesh.name << " triangle " << i / 3;
            }
        }
    }
    // Without both kinds of face the loop could pass having compared nothing.
    EXPECT_GT(towards, 0);
    EXPECT_GT(away, 0);
}

TEST(PrimitiveMesh, NamesAreTheContentNames) {
    for (const char* name : {"Box", "Sphere", "Cylinder", "Capsule", "Plane", "Quad"}) {
        const auto type = PrimitiveFromName(name);
        ASSERT_TRUE(type.has_value()) << name;
        // The name leads to a type and back to the same name; matching is by exact case, as the
        // lower-case box below shows.
        EXPECT_EQ(PrimitiveMesh(*type)->name, name);
    }
    EXPECT_FALSE(PrimitiveFromName("box").has_value());
    EXPECT_FALSE(PrimitiveFromName("Cube").has_value());
}

class ModelFile : public testing::Test {
protected:
    ModelFile() {
        content.Resource("Materials/Red", R"({"asset": "Material", "fields": {"color": [1, 0, 0]}})");
    }
    // errors is emptied first, so after a call it describes that document alone. A refused
    // document gives a null model.
    std::shared_ptr<const Model> Read(const json& doc) {
        errors.clear();
        return Model::FromJson(doc, "Models/Test", errors);
    }
    static json WithParts(json parts) {
        return {{"asset", "Model"}, {"fields", {{"parts", std::move(parts)}}}};
    }

    render_test::TempContent content;
    Engine engine;
    std::vector<std::string> errors;
};

TEST_F(ModelFile, ReadsPrimitiveAndRawParts) {
    const auto model = Read(WithParts(json::array({
        {{"name", "Body"},
         {"primitive", "Box"},
         {"position", {0, 0.5, 0}},
         {"scale", {2, 1, 4}},
         {"material", "Red"}},
        {{"name", "Fin"},
         {"vertices", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}},
         {"indices", {0, 1, 2, 2, 1, 3}}},
        {{"vertices", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, {"rotation", {0, 90, 0}}},
    })));
    ASSERT_TRUE(model) << testing::PrintToString(errors);
    ASSERT_EQ(model->parts.size(), 3u);

    const ModelPart& body = model->parts[0];
    EXPECT_EQ(body.name, "Body");
    // The same pointer: a part reuses the shared primitive instead of building its own copy.
    EXPECT_EQ(body.mesh, PrimitiveMesh(PrimitiveType::Box));
    ASSERT_TRUE(body.material);
    EXPECT_EQ(body.material, MaterialLibrary::Current().Find("Red")) << "the shared material, not a copy";
    // The box corner (0.5, 0.5, 0.5) lands at (1, 1, 2) once scaled, then 0.5 higher.
    EXPECT_LT(glm::distance(glm::vec3(body.localMatrix * glm::vec4(0.5f, 0.5f, 0.5f, 1)), glm::vec3(1, 1, 2)),
              1e-5f);

    const ModelPart& fin = model->parts[1];
    EXPECT_FALSE(fin.material) << "no material of its own: the renderer's";
    // Six indices make two triangles. The second, 2 1 3, runs (1,0,0), (0,1,0), (1,1,0), also
    // clockwise from -z, so vertices[3], its first corner, has the same normal.
    ASSERT_EQ(fin.mesh->TriangleCount(), 2u);
    // (0,0,0), (0,1,0), (1,0,0): clockwise seen from -z, so it faces -z.
    EXPECT_LT(glm::distance(fin.mesh->vertices[0].normal, kBack), 1e-6f);
    EXPECT_LT(glm::distance(fin.mesh->vertices[3].normal, kBack), 1e-6f);

    const ModelPart& unnamed = model->parts[2];
    // The default name uses the index counted from zero: the third part is Part 2.
    EXPECT_EQ(unnamed.name, "Part 2");
    EXPECT_EQ(unnamed.mesh->TriangleCount(), 1u);
    // Turned 90 degrees about y, local +x points along world -z.
    EXPECT_LT(glm::distance(glm::vec3(unnamed.localMatrix * glm::vec4(1, 0, 0, 0)), kBack), 1e-5f);
}

TEST_F(ModelFile, RefusesWrongFilesNamingThePlace) {
    struct Case {
        json doc;
        std::string message;
    };
    // A valid triangle, so the cases that use it contain only the fault named in their message.
    const json tri = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // Places are counted from zero: parts[1].indices[2] is the third index of the second part,
    // whose value 3 is too high for vertices 0 to 2. Four indices, or four vertices without
    // indices, do not divide into triangles.
    const Case cases[] = {
        {json::array(), "Models/Test: expected {\"asset\": \"Model\""},
        {{{"parts", json::array()}}, "Models/Test: expected {\"asset\": \"Model\""},
        {{{"asset", "Material"}, {"fields", {{"parts", json::array()}}}},
         "the asset is \"Material\", not \"Model\""},
        {WithParts(json::array()), "Models/Test.parts: a model needs at least one part"},
        {WithParts({{{"primitive", "Cube"}}}),
         "Models/Test.parts[0].primitive: unknown primitive 'Cube' (one of: Box, "},
        {WithParts({{{"primitive", "Box"}, {"vertices", tri}}}),
         "Models/Test.parts[0]: give either a primitive or vertices"},
        {WithParts({{{"name", "Empty"}}}), "Models/Test.parts[0]: a part needs a primitive or vertices"},
        {WithParts({{{"primitive", "Box"}}, {{"vertices", tri}, {"indices", {0, 1, 3}}}}),
         "Models/Test.parts[1].indices[2]: index 3 is outside the 3 vertices"},
        {WithParts({{{"vertices", tri}, {"indices", {0, -1, 2}}}}),
         "indices[1]: index -1 is outside the 3 vertices"},
        {WithParts({{{"vertices", tri}, {"indices", {0, 1, 2, 0}}}}),
         "Models/Test.parts[0].indices: 4 indices"},
        {WithParts({{{"vertices", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}}}}),
         "Models/Test.parts[0].vertices: 4 vertices without indices"},
        {WithParts({{{"primitive", "Box"}, {"material", "Nope"}}}),
         "Models/Test.parts[0].material: no material 'Nope'"},
        {WithParts({{{"primitive", "Box"}, {"scale", 2}}}),
         "Models/Test.parts[0].scale: expected an array of 3 numbers"},
        {WithParts({{{"primitive", "Box"}, {"colour", "red"}}}),
         "Models/Test.parts[0]: unknown field 'colour'"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Read(c.doc)) << c.doc.dump();
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << c.doc.dump() << "\ngot: " << all;
    }
}

TEST_F(ModelFile, RenderersFindModelsByNameAndReportBadNamesOnce) {
    content.Resource(
        "Models/Crate",
        R"({"asset": "Model", "fields": {"parts": [{"primitive": "Box"}, {"primitive": "Sphere"}]}})");
    content.Resource("Models/Broken", R"({"asset": "Model", "fields": {"parts": [{"primitive": "Cube"}]}})");
    LogCapture log;

    auto& crate = engine.CreateObject("Crate").AddComponent<MeshRenderer>();
    crate.mesh = "Models/Crate";
    ASSERT_TRUE(crate.GetModel());
    EXPECT_EQ(crate.GetModel()->parts.size(), 2u);
    auto& other = engine.CreateObject("Other").AddComponent<MeshRenderer>();
    other.mesh = "Models/Crate";
    EXPECT_EQ(other.GetModel(), crate.GetModel()) << "read once, shared";

    // Changing the name at run time is followed.
    crate.mesh = "Capsule";
    // The model follows the current name; one kept from the first lookup would still be the crate.
    EXPECT_EQ(crate.GetModel(), Model::ForPrimitive(PrimitiveType::Capsule));
    crate.mesh = "";
    EXPECT_FALSE(crate.GetModel());
    EXPECT_TRUE(log.Text().empty()) << log.Text();

    struct Case {
        const char* mesh;
        const char* message;
    };
    const Case bad[] = {
        {"Models/Missing", "unknown mesh 'Models/Missing': neither a primitive"},
        {"Models/Broken", "Models/Broken.parts[0].primitive: unknown primitive 'Cube'"},
        {"../secret", "the name leaves its folder"},
    };
    for (const auto& c : bad) {
        // Cleared per name, so the count below covers this name alone.
        log.Clear();
        for (const char* object : {"A", "B"}) {
            SceneObject& o = engine.CreateObject(object);
            // The object is inactive while the name is set, so the lookup on showing it already
            // sees the bad name. With two objects, each shown and then asked for its model,
            // repeated lookups must still log one error.
            o.SetActive(false);
            auto& r = o.AddComponent<MeshRenderer>();
            r.mesh = c.mesh;
            o.SetActive(true); // shows in the log as the renderer appears
            EXPECT_FALSE(r.GetModel());
        }
        EXPECT_EQ(log.Count("[error]"), 1) << c.mesh << ": one message for many renderers\n" << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}
