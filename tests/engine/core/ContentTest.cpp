// Templates, fields, references, named resources and scene loading from content files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { small, large };
// The unnamed parameter carries no value; its type alone selects this overload. The strings are
// the spellings used in content, and the error for an unknown value lists them in this order.
constexpr auto EnumEntries(Kind) {
    return std::array{std::pair{"small", Kind::small}, std::pair{"large", Kind::large}};
}

// Not a component, yet usable as a list element in content because it describes its own fields. A
// key left out keeps the initial value: the second wave in kSpawnerTemplate gives no delay and
// reads as 0.
struct Wave {
    int count = 0;
    float delay = 0;
    static void Fields(engine::FieldList<Wave>& f) {
        f.Add("count", &Wave::count).Add("delay", &Wave::delay);
    }
};

class Target : public engine::Component {};

// Carries the field types that the tests read from content. The initial values are part of the
// checks: lives must still be 1 after a refused field.
class Spawner : public engine::Component {
public:
    int lives = 1;
    Kind kind = Kind::small;
    glm::vec3 offset{0};
    engine::Color tint{1, 1, 1, 1};
    engine::Curve cost;
    std::vector<Wave> waves;
    // Both references are written as an object path such as "Base/Goal". This one also needs a
    // Target component on that object, or loading reports "no Target on"; point takes the object's
    // transform.
    engine::Ref<Target> target;
    engine::Ref<engine::Transform> point;
    static void Fields(engine::FieldList<Spawner>& f) {
        // The string is the key in content and also the name shown in errors. A key that is not
        // added here is reported as an unknown field.
        f.Add("lives", &Spawner::lives).Add("kind", &Spawner::kind).Add("offset", &Spawner::offset);
        f.Add("tint", &Spawner::tint).Add("cost", &Spawner::cost).Add("waves", &Spawner::waves);
        f.Add("target", &Spawner::target).Add("point", &Spawner::point);
    }
};

// Marks its whole object as persistent the moment it is created, so the object is found in the
// persistent scene after loading. It needs a current engine by then.
class Kept : public engine::Component {
public:
    void OnCreate() override { engine::Engine::Current().KeepAcrossLoads(sceneObject()); }
};

// Gives each test its own content folder and points Resources at it. The content root and the type
// registry are reached through static calls and outlive a single test, so when several tests share
// a process SetUp registers the same three names again, and Register has to accept that.
class ContentRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on side by side from sharing a
        // folder.
        root = fs::temp_directory_path() / ("vantro-content-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get used again, so a folder left by an earlier run may already stand here
        // with old files in it.
        fs::remove_all(root);
        fs::create_directories(root / "resources");
        fs::create_directories(root / "scenes");
        engine::Resources::SetContentRoot(root);
        auto& r = engine::TypeRegistry::Get();
        r.Register<Spawner>("Spawner");
        r.Register<Target>("Target");
        r.Register<Kept>("Kept");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) {
        // An ofstream does not create folders, so the parents must exist before it opens the file.
        fs::create_directories((root / relative).parent_path());
        // Opening truncates the file, so writing the same name twice replaces the text. The
        // temporary stream closes at the end of the statement, which puts the text on disk before
        // the caller loads it.
        std::ofstream(root / relative) << text;
    }
    fs::path root;
};

// Base names its child "Base/Goal" in fields that stand before the child in the text, so the
// references can only be resolved once the child exists.
const char* kSpawnerTemplate = R"({"objects": [{"name": "Base", "components": [{"type": "Spawner", "fields": {
    "lives": 3, "kind": "large", "offset": [1, 2, 3], "tint": "#FF8000",
    "cost": [[1, 10], [10, 100]], "waves": [{"count": 5, "delay": 1.5}, {"count": 2}],
    "target": "Base/Goal", "point": "Base/Goal"}}],
  "children": [{"name": "Goal", "transform": {"position": [0, 0, 4]}, "components": [{"type": "Target"}]}]}]})";

TEST_F(ContentRoot, TemplateSetsEveryKindOfFieldAndResolvesReferences) {
    Write("resources/Spawnables/Base.json", kSpawnerTemplate);
    engine::Engine engine;
    engine::SceneObject* base = engine.Instantiate("Spawnables/Base");
    ASSERT_NE(base, nullptr);
    auto* s = base->GetComponent<Spawner>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lives, 3);
    EXPECT_EQ(s->kind, Kind::large);
    EXPECT_EQ(s->offset, glm::vec3(1, 2, 3));
    // The middle byte of "#FF8000" is 0x80 = 128, so green is 128 / 255, about 0.502, with no
    // colour space conversion.
    EXPECT_NEAR(s->tint.g, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(s->cost.Evaluate(10), 100);
    ASSERT_EQ(s->waves.size(), 2u);
    EXPECT_EQ(s->waves[0].count, 5);
    EXPECT_FLOAT_EQ(s->waves[1].delay, 0);
    ASSERT_TRUE(s->target);
    // Compares addresses, so the path must have led to the child of this very instance and not
    // just to an object of the same name.
    EXPECT_EQ(&s->target->sceneObject(), &base->transform().GetChild(0)->Owner());
    ASSERT_TRUE(s->point);
    EXPECT_FLOAT_EQ(s->point->Position().z, 4);
}

TEST_F(ContentRoot, DumpWritesBackWhatWasRead) {
    Write("resources/Spawnables/Base.json", kSpawnerTemplate);
    engine::Engine engine;
    engine.Instantiate("Spawnables/Base");
    const auto dump = engine::DumpScenes();
    // The instantiated objects are in the scene at index 1 of the dump. They are listed flat with
    // the parent first, so the child is told apart by its path and not by nesting.
    const auto& objects = dump["scenes"][1]["objects"];
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]["path"], "Base/Goal");
    const auto& fields = objects[0]["components"][0]["fields"];
    // The enum comes back as its word and the reference as its path, the same forms the template
    // uses.
    EXPECT_EQ(fields["kind"], "large");
    EXPECT_EQ(fields["target"], "Base/Goal");
    EXPECT_EQ(fields["waves"][0]["count"], 5);
}

TEST_F(ContentRoot, ErrorsNameTheFileAndTheFieldAndKeepTheDefault) {
    struct Case {
        const char* fields;
        const char* message;
    };
    // A message gives the object's path, the component type and the field, with an index for list
    // elements. Only the first case spells out the resource name in front; the others match a part
    // of the logged line.
    const Case cases[] = {
        {R"({"lives": "three"})", "Spawnables/Bad: Bad:Spawner.lives: expected a whole number"},
        {R"({"kind": "huge"})", "Bad:Spawner.kind: unknown value 'huge' (one of: small, large)"},
        {R"({"waves": [{"count": 1.5}]})", "Bad:Spawner.waves[0].count: expected a whole number"},
        {R"({"target": "Bad/Nowhere"})", "Bad:Spawner.target: no object at 'Bad/Nowhere'"},
        {R"({"target": "Bad"})", "Bad:Spawner.target: no Target on 'Bad'"},
        {R"({"speed": 1})", "Bad:Spawner: unknown field 'speed'"},
    };
    for (const auto& c : cases) {
        // Each round writes other text under the same name, so a cached copy from the round before
        // would hide the new case.
        engine::Resources::ClearCache();
        Write("resources/Spawnables/Bad.json",
              std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "Spawner", "fields": )") +
                  c.fields + "}]}]}");
        engine::Engine engine;
        // Must exist before Instantiate runs, since the messages are logged during that call.
        engine::LogCapture log;
        engine::SceneObject* o = engine.Instantiate("Spawnables/Bad");
        ASSERT_NE(o, nullptr) << c.fields;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // In the first case lives is itself the refused field; in the others it is not mentioned.
        // Either way it keeps its initial 1, and the object is still built.
        EXPECT_EQ(o->GetComponent<Spawner>()->lives, 1) << c.fields;
    }
}

// An unknown component type costs only that component and the object is still returned, while
// broken JSON and a missing file leave nothing to build and return null. Each is logged.
TEST_F(ContentRoot, UnknownComponentAndBrokenJsonAreReportedNotFatal) {
    Write("resources/A.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    Write("resources/B.json", R"({"objects": [ {"name": )");
    engine::Engine engine;
    engine::LogCapture log;
    EXPECT_NE(engine.Instantiate("A"), nullptr);
    EXPECT_TRUE(log.Contains("[error] A: A: unknown component type 'Nope'")) << log.Text();
    EXPECT_EQ(engine.Instantiate("B"), nullptr);
    EXPECT_TRUE(log.Contains("Resource 'B' is not valid JSON")) << log.Text();
    EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Resource not found: 'Missing'")) << log.Text();
    // A key the builder does not know, beside ones it knows, is named with its object's path.
    Write("resources/C.json", R"({"objects": [{"name": "C", "tag": "T", "colour": 1, "active": true,
        "children": [{"name": "D", "layer": 3, "transform": {"position": "up"}, "sise": 2,
                      "components": [{"type": "Spawner", "fields": {"lives": "three"}}]}]}]})");
    // Four separate errors in one file, two in the child's own keys and transform and one in its
    // component, and the build goes on past each of them.
    EXPECT_NE(engine.Instantiate("C"), nullptr);
    // The first C is the resource and the second the object, which is why an error in the child
    // reads "C: C/D".
    EXPECT_TRUE(log.Contains("[error] C: C: unknown key 'colour'")) << log.Text();
    EXPECT_TRUE(log.Contains("[error] C: C/D: unknown key 'sise'")) << log.Text();
    EXPECT_TRUE(log.Contains("[error] C: C/D:transform.position: ")) << log.Text();
    EXPECT_TRUE(log.Contains("[error] C: C/D:Spawner.lives: expected a whole number")) << log.Text();
}

TEST_F(ContentRoot, ResourceNamesCannotLeaveTheResourcesFolder) {
    // The file really exists, one level above the resources folder, so a name that reaches it has
    // to be refused and cannot fail merely because nothing is there.
    Write("secret.json", R"({"objects": []})");
    Write("resources/Levels/Level 1.json", R"({"objects": []})");
    // The link stands inside the resources folder but points back to the root. "link/secret"
    // contains no "..", so only a check on the resolved path can tell that it leads outside.
    fs::create_symlink(root, root / "resources" / "link");
    EXPECT_TRUE(engine::Resources::FileOf("Levels/Level 1"));
    // "Levels//Level 1" and "./Levels/Level 1" would lead to the file that was just accepted, yet
    // they are refused too: a resource has one valid spelling.
    for (const char* name : {"../secret", "Levels/../../secret", "/etc/passwd", "", "Levels//Level 1",
                             "Levels\\Level 1", "./Levels/Level 1", "link/secret"}) {
        std::string error;
        EXPECT_FALSE(engine::Resources::FileOf(name, &error)) << name;
        // Tells a name that was turned down from one that was looked up and not found.
        EXPECT_NE(error.find("refused"), std::string::npos) << name;
    }
}

TEST_F(ContentRoot, SceneSwitchKeepsPersistentObjectsAndBackgroundLoadHoldsAtNinetyPercent) {
    Write("scenes/a.json",
          R"({"objects": [{"name": "Boot", "components": [{"type": "Kept"}]}, {"name": "OnlyA"}]})");
    Write("scenes/b.json", R"({"objects": [{"name": "OnlyB"}]})");
    engine::Engine engine;
    // The position in this list is the build index: 0 loads a.json and 1 loads b.json.
    engine.Scenes().SetBuildScenes({"scenes/a.json", "scenes/b.json"});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow(0));
    // Held as a Ref so that it can be tested again after the switch, when a plain pointer could
    // not show whether the object is still alive.
    engine::Ref<engine::SceneObject> boot(engine.Scenes().PersistentScene().FindRoot("Boot"));
    ASSERT_TRUE(boot);

    auto op = engine.Scenes().LoadSceneAsync(1);
    // Set before any frame runs, or the load could already have switched scenes.
    op->allowSceneActivation = false;
    // Ten frames give the load time to get as far as it can. With activation held back it waits at
    // 0.9 and the old scene stays active.
    for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.Scenes().ActiveBuildIndex(), 0);

    op->allowSceneActivation = true;
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.Scenes().ActiveBuildIndex(), 1);
    EXPECT_NE(engine.Scenes().ActiveScene().FindRoot("OnlyB"), nullptr);
    EXPECT_EQ(engine.Scenes().ActiveScene().FindRoot("OnlyA"), nullptr);
    EXPECT_TRUE(boot);
}

} // namespace

// Only brackets that open real lists may count towards the limit. That means knowing where each
// string ends, which depends on its backslashes.
TEST(ResourceText, NestingIsRefusedOnlyPastTheLimitWhereverBracketsStand) {
    const int limit = engine::Resources::kMaxNesting;
    // The depth is exact: lists(3) is "[[[]]]".
    auto lists = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string many(3 * limit, '[');
    struct Case {
        const char* what;
        std::string text;
        const char* error; // null: read
    };
    // In the text "a\\" the two backslashes form one escaped backslash, so the quote after them
    // does end the string and the outer list plus lists(limit) makes limit + 1. A count lowered by
    // the "]]]]" in a string would miss the same excess. lists(limit + 1) has 2 * limit + 2
    // characters, so the substr drops the last bracket; the syntax error is then reported instead
    // of the nesting.
    const Case cases[] = {
        {"just inside the limit", lists(limit - 1), nullptr},
        {"at the limit", lists(limit), nullptr},
        {"past the limit", lists(limit + 1), "nests objects and lists more than"},
        {"brackets inside a string", "[\"" + many + "\"]", nullptr},
        {"brackets after an escaped quote in a string", "[\"\\\"" + many + "\"]", nullptr},
        {"past the limit after a string ending in a backslash", "[\"a\\\\\", " + lists(limit) + "]",
         "nests objects and lists more than"},
        {"past the limit behind closing brackets in a string", "[\"]]]]\", " + lists(limit) + "]",
         "nests objects and lists more than"},
        {"past the limit and broken", lists(limit + 1).substr(0, 2 * limit + 1), "is not valid JSON"},
        {"closing brackets first", "]]]" + lists(limit + 1), "is not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto doc = engine::Resources::ParseJson(c.text, "'T'", &error);
        if (!c.error) {
            EXPECT_TRUE(doc) << c.what << ": " << error;
        } else {
            EXPECT_FALSE(doc) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST(ResourceText, ReadsWhatTheParserReadsWhereverWhitespaceStands) {
    // Each text is read as the parser reads it: the same value, or the same error.
    const char* texts[] = {
        "{\n  \"a\": [\n    1.5,\n    -2e3,\n    true\n  ],\n\t\"b\" : { \"c\" : null }\r\n}\n",
        "  [ \"two  spaces\", \"tab\\tand \\\" quote \\\\\", \"{ [ , : ] }\" ]  ",
        "[1 2]",             // two numbers apart stay two numbers: refused
        "[tr ue]",           // a word split by a space stays split: refused
        "[- 1]",             // a sign apart from its digits: refused
        "[\"a\" \"b\"]",     // two strings without a comma: refused
        " \xEF\xBB\xBF[1]",  // a byte order mark after a space is no byte order mark: refused
        "\xEF\xBB\xBF [1] ", // one at the start is passed over
        "[\"line\nbreak\"]", // a raw line break inside a string: refused
        "{\"a\":1}  x",      // something after the value: refused
        "   ",               // nothing but whitespace: refused
        "[\"unterminated   ]",
    };
    for (const char* text : texts) {
        std::string error;
        // The name is put into the error as given, quotes included.
        const auto doc = engine::Resources::ParseJson(text, "'T'", &error);
        try {
            // The JSON library's own result is the yardstick. When it throws, the catch block
            // expects ParseJson to have refused the text as well.
            const auto expected = nlohmann::json::parse(text);
            ASSERT_TRUE(doc) << text << ": " << error;
            EXPECT_EQ(*doc, expected) << text;
        } catch (const nlohmann::json::exception& e) {
            EXPECT_FALSE(doc) << text;
            // The library's message includes the line and column of the error, so ParseJson must
            // not shift positions by dropping or moving whitespace.
            EXPECT_EQ(error, std::string("Resource 'T' is not valid JSON: ") + e.what()) << text;
        }
    }
}
