// The gradient baker: its keys, its file names, and what it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <stb_image.h>

#include "UIGradientScript.h"

using namespace StandardAssets;
namespace fs = std::filesystem;

namespace {

// Checks the gradient baker, from its key parser up to the built command-line tool. The plain
// tests call Gradient and the name functions directly. The Baking fixture gives each of its tests
// a fresh content folder on disk and a script already pointed at an image there; those tests alter
// a setting or two, bake, and judge the result by the error text, the captured streams and the
// files left behind. The gradient they share lists blue at 1 before red at 0, so the expected
// colours also depend on keys being ordered by time.
Gradient RedToBlue(Gradient::Mode mode = Gradient::Mode::Blend) {
    std::string error;
    auto g = Gradient::FromJson(nlohmann::json::parse(R"({
        "colorKeys": [{"time": 1, "color": "#0000FF"}, {"time": 0, "color": [1, 0, 0]}],
        "alphaKeys": [{"time": 0.5, "alpha": 0.5}]})"),
                                error);
    EXPECT_TRUE(g) << error;
    g->mode = mode;
    return *g;
}

TEST(Gradient, BlendsBetweenKeysHoldsBeyondThemAndStepsInFixedMode) {
    const Gradient blend = RedToBlue();
    // A quarter of the way from red at 0 to blue at 1 leaves 1 - 0.25 = 0.75 of red and 0.25 of
    // blue.
    const auto mid = blend.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.75f);
    EXPECT_FLOAT_EQ(mid.b, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f); // one alpha key holds everywhere
    EXPECT_FLOAT_EQ(blend.Evaluate(-1).r, 1);
    EXPECT_FLOAT_EQ(blend.Evaluate(2).b, 1);

    const Gradient fixed = RedToBlue(Gradient::Mode::Fixed);
    // Time 0 lies exactly on the red key and stays red, while 0.01 already belongs to the stretch
    // that ends at blue.
    EXPECT_FLOAT_EQ(fixed.Evaluate(0).r, 1);
    EXPECT_FLOAT_EQ(fixed.Evaluate(0.01f).b, 1); // the stretch takes the key at its end

    // A gradient without keys set is opaque white: with no channel above 1, the sum reaches 4 only
    // when all four are 1.
    const auto white = Gradient{}.Evaluate(0.3f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4);
}

TEST(Gradient, BadKeysAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The fourth row has two bad keys, a missing alpha at index 0 and an alpha of 2 at index 1;
    // the error must name the first.
    const Case cases[] = {
        {R"({"colorKeys": [{"time": 1.5, "color": "#FFFFFF"}]})", "gradient.colorKeys[0].time"},
        {R"({"colorKeys": [{"time": 0, "color": "#FFF"}]})", "gradient.colorKeys[0].color"},
        {R"({"colorKeys": [{"time": 0, "color": "#GG0000"}]})", "gradient.colorKeys[0].color"},
        {R"({"alphaKeys": [{"time": 0}, {"time": 0, "alpha": 2}]})", "gradient.alphaKeys[0].alpha"},
        {R"({"mode": "Smooth"})", "gradient.mode"},
        {R"([])", "gradient:"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Gradient::FromJson(nlohmann::json::parse(c.json), error)) << c.json;
        // Only the field's path is searched for, so the rest of the message can be reworded
        // freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(GradientNames, NewNamesAreSixCharactersOfTheAlphabet) {
    std::mt19937 random(7);
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string key = UIGradientScript::GenerateRandom::Key(random);
        ASSERT_EQ(key.size(), 6u);
        EXPECT_TRUE(UIGradientScript::IsValidID(key)) << key;
        seen.insert(key.begin(), key.end());
    }
    // 300 keys of six characters make 1800 draws, about 50 for each of the 36 characters, so one
    // that never turns up means Key cannot reach it.
    EXPECT_EQ(seen.size(), 36u);
}

TEST(GradientNames, OnlyTheAlphabetMayNameAFile) {
    struct Case {
        const char* id;
        bool ok;
    };
    const Case cases[] = {
        {"ab12cd", true}, {"z", true},       {"", false},      {"../x", false},   {"a/b", false},
        {"a.b", false},   {"ABCDEF", false}, {"ab cd", false}, {"ab\\cd", false}, {"%2e%2e", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UIGradientScript::IsValidID(c.id), c.ok) << c.id;
    // Every character here is allowed, so only the length, one above the limit of 32, can cause
    // the refusal.
    EXPECT_FALSE(UIGradientScript::IsValidID(std::string(33, 'a')));
    // The explicit length keeps the zero byte inside the view; without it the view would end at
    // "abc", which is a valid name.
    EXPECT_FALSE(UIGradientScript::IsValidID(std::string_view("abc\0de", 6)));
}

class Baking : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("ui-gradient-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        content = root / "content";
        fs::create_directories(content / "scenes");
        // The temporary stream closes at the end of this statement, so the scene is complete on
        // disk before a test reads it. Backdrop carries an Image as its second component; Label
        // has only a Text.
        std::ofstream(content / "scenes/menu.json") << R"({"objects": [{"name": "Canvas", "children": [
            {"name": "Backdrop", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"color": "#FFFFFF"}}]},
            {"name": "Label", "components": [{"type": "Text"}]}]}]})";
        context.contentRoot = content;
        context.log = &log;
        context.errors = &errors;
        context.random.seed(3);
        script.img = {"scenes/menu.json", "Canvas/Backdrop"};
        script.gradient = RedToBlue();
        script.quality = 4;
    }
    // remove_all deletes a symbolic link itself without following it, so the link back to root
    // made by one test cannot lead it in circles.
    void TearDown() override { fs::remove_all(root); }
    nlohmann::json Scene() {
        std::ifstream in(content / "scenes/menu.json");
        return nlohmann::json::parse(in);
    }
    // The folder is spelled out instead of taken from kTextureFolder, so changing that constant
    // makes these tests fail.
    fs::path Texture(const std::string& id) {
        return content / "resources/StandardAssets/Internals/UI Gradient/Textures" / (id + ".png");
    }
    // Every file below the test folder.
    std::set<std::string> Files() {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
        return out;
    }

    fs::path root, content;
    std::ostringstream log, errors;
    UIGradientScript::Context context;
    UIGradientScript script;
};

TEST_F(Baking, CreateBakesTheGradientBottomUpAndShowsItOnTheImage) {
    std::string error;
    ASSERT_TRUE(script.Create(context, error)) << error;
    EXPECT_EQ(log.str(), "Create\nSetColor\n");
    ASSERT_TRUE(UIGradientScript::IsValidID(script.uniqueID));
    EXPECT_EQ(script.uniqueID.size(), 6u);
    EXPECT_EQ(script.sprite, "StandardAssets/Internals/UI Gradient/Textures/" + script.uniqueID);
    EXPECT_EQ(Scene()["objects"][0]["children"][0]["components"][1]["fields"]["sprite"], script.sprite);

    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the PNG holds, which makes each pixel four
    // bytes.
    std::unique_ptr<unsigned char, void (*)(void*)> px(
        stbi_load(Texture(script.uniqueID).c_str(), &w, &h, &n, 4), &stbi_image_free);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 4);
    // Pixel i is the gradient at i / 4: the bottom row is the start, the top row is at 0.75.
    const unsigned char* bottom = px.get() + 3 * 4;
    // Decoded rows run from the top down, so the gradient's start is in the last row, at byte 3 *
    // 4 = 12.
    const unsigned char* top = px.get();
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[2], 0);
    // At 0.75 red is 0.25 * 255 = 63.75, blue 191.25 and alpha 127.5, which round to 64, 191 and
    // 128.
    EXPECT_EQ(top[0], 64); // 0.25 of red left
    EXPECT_EQ(top[2], 191);
    EXPECT_EQ(top[3], 128);

    // Creating again keeps the name and replaces the texture; refreshing picks a new one.
    const std::string first = script.uniqueID;
    ASSERT_TRUE(script.Create(context, error));
    EXPECT_EQ(script.uniqueID, first);
    ASSERT_TRUE(script.Refresh(context, error));
    EXPECT_NE(script.uniqueID, first);
    EXPECT_TRUE(fs::exists(Texture(script.uniqueID)));
    script.Reset();
    EXPECT_EQ(script.uniqueID, "");
}

TEST_F(Baking, WithoutAnImageNothingIsBaked) {
    script.img.object = "Canvas/Label";
    std::string error;
    const auto before = Files();
    EXPECT_FALSE(script.Create(context, error));
    EXPECT_EQ(errors.str(), "SA: UIGradientScript: No image found\n");
    // The image has to be found before the texture is written, or a stray PNG would show up here.
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(UIGradientScript::IsValidID(script.uniqueID)); // the new name is kept
}

TEST_F(Baking, NoNameOrPathCanReachOutsideTheContent) {
    struct Case {
        const char* uniqueID;
        const char* file;
        const char* error;
    };
    // Each row spoils one setting and keeps the other valid, so the error shows which check
    // refused it.
    const Case cases[] = {
        {"../../../evil", "scenes/menu.json", "uniqueID"},
        {"x/../../y", "scenes/menu.json", "uniqueID"},
        {"EVIL", "scenes/menu.json", "uniqueID"},
        {"ok1234", "../outside.json", "plain path"},
        {"ok1234", "scenes/../../outside.json", "plain path"},
        {"ok1234", "/etc/passwd", "plain path"},
        {"ok1234", "scenes\\menu.json", "plain path"},
    };
    // This scene exists and holds a matching Canvas/Backdrop image, so a refusal cannot come from
    // a missing file or object.
    std::ofstream(root / "outside.json") << R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Backdrop", "components": [{"type": "Image"}]}]}]})";
    const auto before = Files();
    for (const auto& c : cases) {
        script.uniqueID = c.uniqueID;
        script.img.file = c.file;
        std::string error;
        EXPECT_FALSE(script.Create(context, error)) << c.uniqueID << " " << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(Files(), before);

    // A link out of the content is refused as well.
    fs::create_symlink(root, content / "scenes/away");
    script.uniqueID = "ok1234";
    // The path has no dot parts and passes as plain text; only resolving the link shows that it
    // ends in root, above the content.
    script.img.file = "scenes/away/outside.json";
    std::string error;
    EXPECT_FALSE(script.Create(context, error));
    EXPECT_NE(error.find("outside the content"), std::string::npos) << error;
}

TEST_F(Baking, TheQualityMustBeAUsableHeight) {
    // Zero and a negative height fall below the range, and kMaxQuality + 1 = 8193 is the first
    // value above it.
    for (const int quality : {0, -3, UIGradientScript::kMaxQuality + 1}) {
        script.quality = quality;
        std::string error;
        EXPECT_FALSE(script.Create(context, error)) << quality;
        EXPECT_NE(error.find("quality"), std::string::npos);
    }
}

TEST_F(Baking, TheToolWritesTheChosenNameBackIntoItsSettings) {
    const fs::path settings = root / "backdrop.json";
    std::ofstream(settings) << R"({"img": {"file": "scenes/menu.json", "object": "Canvas/Backdrop"},
        "gradient": {"colorKeys": [{"time": 0, "color": "#102030"}]}, "uniqueID": "", "quality": 8})";
    // The build has to define UI_GRADIENT_BINARY as the tool's path. The quotes keep each path one
    // argument, and 2>&1 brings error messages into the same pipe.
    const std::string command = std::string(UI_GRADIENT_BINARY) + " --content '" + content.string() +
                                "' create '" + settings.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ASSERT_TRUE(pipe);
    // pclose waits for the tool to exit, so the settings read next are the ones it wrote back.
    EXPECT_EQ(::pclose(pipe), 0) << output;
    std::ifstream in(settings);
    const auto written = nlohmann::json::parse(in);
    const std::string id = written["uniqueID"];
    EXPECT_TRUE(UIGradientScript::IsValidID(id)) << id;
    EXPECT_EQ(written["quality"], 8);
    EXPECT_TRUE(fs::exists(Texture(id)));
    EXPECT_NE(output.find("SetColor"), std::string::npos) << output;

    std::ofstream(settings) << R"({"img": {"file": "scenes/menu.json", "object": "Canvas/Backdrop"},
        "uniqueID": "../up"})";
    pipe = ::popen(command.c_str(), "r");
    output.clear();
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The same command now meets a refused name, and the failure must reach the shell as a nonzero
    // exit status.
    EXPECT_NE(::pclose(pipe), 0);
    EXPECT_NE(output.find("uniqueID '../up' may only hold"), std::string::npos) << output;
}

} // namespace
