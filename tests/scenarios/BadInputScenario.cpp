// Bad input on the real program: spoiled content, damaged or extreme saved values and odd options each
// give a message, and the game goes on (it reaches the game scene and ends its run normally) or, for a
// wrong option, is refused at once with the reason.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/SaveData.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each case runs the real program as a separate command on a private copy of the content and
// judges it by its exit code, its output and the save file it leaves. The usual path is Fresh for
// a clean folder, then Edit, WriteText or Save to spoil it, then Run, then a search of the output.
// Fresh must come first because it deletes the whole folder, along with anything spoiled or
// written there. The first three tests spoil content or saves, and the last one passes odd
// options.
class BadInput : public ::testing::Test {
public: // the table's cases spoil the test folder through these
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-bad-" + std::to_string(::getpid()));
        Fresh();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Deleting before copying keeps the damage of one case out of the next. The data folder is
    // left empty, so the program finds no save unless a case writes one.
    void Fresh() {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    }

    // The name may contain folders, as in "Levels/Level 1", and comes without its ending.
    fs::path Resource(const std::string& name) const { return dir / "content/resources" / (name + ".json"); }
    // Parsing throws when the file is not valid JSON, so a resource replaced through WriteText
    // with broken text can no longer be read or edited here.
    json Read(const std::string& name) const { return json::parse(std::ifstream(Resource(name))); }
    void Write(const std::string& name, const json& doc) const { std::ofstream(Resource(name)) << doc.dump(1); }
    // Writes the text unchecked, for content that a json value could not hold, such as the number
    // 1e400.
    void WriteText(const std::string& name, const std::string& text) const { std::ofstream(Resource(name)) << text; }
    // Changes one resource in place.
    void Edit(const std::string& name, const std::function<void(json&)>& change) const {
        json doc = Read(name);
        change(doc);
        Write(name, doc);
    }
    // The program's own format is used, so the file is well formed and only the values in it are
    // extreme.
    void Save(const StandardAssets::SaveData& d) const {
        const auto bytes = d.ToBytes();
        std::ofstream(dir / "data/save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The two folders are quoted for the shell, but the options are passed on as they are: a path
    // among them needs its own quotes.
    ProgramOutput Run(const std::string& options) const {
        return RunCommand(std::string(VANTRO_BINARY) + " --headless --trace --content '" + (dir / "content").string() +
                          "' --data-dir '" + (dir / "data").string() + "' " + options);
    }

    fs::path dir;
};

// The first component of `type` anywhere in a document's object tree.
json* FindComponent(json& o, const std::string& type) {
    // The search goes depth first and returns a pointer into the document itself, so a change made
    // through it is what Edit writes back. It gives nullptr when nothing matches. The table's
    // cases dereference the result at once and so rely on the level having such a component.
    if (o.is_object()) {
        // The contains checks come first because the [] operator of a non-const json object would
        // add a missing key to the document.
        if (o.contains("type") && o["type"] == type && o.contains("fields")) return &o;
        // Members of an object are visited in the order of their sorted keys, so "first" need not
        // mean first in the file.
        for (auto& [key, value] : o.items())
            if (json* found = FindComponent(value, type)) return found;
    } else if (o.is_array()) {
        for (auto& value : o)
            if (json* found = FindComponent(value, type)) return found;
    }
    return nullptr;
}

// Each level opens an object inside the list of the one before, and the second loop closes them
// again. A depth of 1 gives {"objects": [{"name": "x", "children": []}]}. The result is valid
// JSON, so only its depth can be the reason for refusing it.
std::string Nested(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "x", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST_F(BadInput, SpoiledContentAndSavesAreSaidAndTheGameGoesOn) {
    using SaveData = StandardAssets::SaveData;
    // Each row names the damage, carries it out and gives a text the output must contain. The
    // options default to a plain run of three seconds.
    const struct {
        const char* name;
        std::function<void(BadInput&)> spoil;
        const char* says;
        const char* options = "--seconds 3";
    } cases[] = {
        {"text styles with an asset of another type",
         [](BadInput& t) { t.Edit("TextSettingsData", [](json& d) { d["asset"] = 5; }); },
         "[error] SA: text styles TextSettingsData: not a TextSettingsData asset"},
        {"font settings with a null asset",
         [](BadInput& t) { t.Edit("FontSettings/Regular", [](json& d) { d["asset"] = nullptr; }); },
         "not a FontSettings asset"},
        {"settings with a number too large for a double",
         [](BadInput& t) { t.WriteText("SettingsData", R"({"asset": "SettingsData", "fields": {"otherSettings": {"fadeTime": 1e400}}})"); },
         "is not valid JSON"},
        {"a negative font scale",
         [](BadInput& t) { t.Edit("FontSettings/Regular", [](json& d) { d["fields"]["fontScaleSize"] = -2; }); },
         "fontScaleSize -2.000000 is not a scale of 0 or more; 1 is used"},
        {"a fade of 1e38 seconds",
         [](BadInput& t) { t.Edit("SettingsData", [](json& d) { d["fields"]["otherSettings"]["fadeTime"] = 1e38; }); },
         "[warning] SA: otherSettings.fadeTime"},
        {"a level nested 100,000 deep",
         [](BadInput& t) { t.WriteText("Levels/Level 1", Nested(100000)); },
         "nests objects and lists more than 64 deep"},
        {"an enemy count of 2,000,000,000",
         [](BadInput& t) {
             // The count alone is spoiled, in the first entry of the first wave, and it is far
             // above the limit of 1000 for one entry.
             t.Edit("Levels/Level 1", [](json& d) { (*FindComponent(d, "ZombieBase"))["fields"]["waves"][0]["enemies"][0]["count"] = 2000000000; });
         },
         "count 2000000000 is more than 1000; the entry is refused"},
        {"an enemy count of 1,000,000 spread over entries",
         [](BadInput& t) {
             t.Edit("Levels/Level 1", [](json& d) {
                 auto& enemies = (*FindComponent(d, "ZombieBase"))["fields"]["waves"][0]["enemies"];
                 // Each added entry asks for exactly 1000, which the limit for a single entry
                 // still allows. Only the sum, 1000 * 1000 = 1,000,000, breaks the limit of 5000
                 // for the level.
                 for (int i = 0; i < 1000; ++i) enemies.push_back({{"count", 1000}, {"spawnTime", 1}, {"type", "Zombie1"}});
             });
         },
         "the level would spawn more than 5000 zombies"},
        {"negative counts and timings",
         [](BadInput& t) {
             // Three values are negative at once. Only the message about the count is looked for,
             // but the game has to get past all of them.
             t.Edit("Levels/Level 1", [](json& d) {
                 auto& entry = (*FindComponent(d, "ZombieBase"))["fields"]["waves"][0]["enemies"][0];
                 entry["count"] = -3;
                 entry["spawnTime"] = -1;
                 (*FindComponent(d, "Level"))["fields"]["firstWaveDelay"] = -4;
             });
         },
         "count -3 is negative; it spawns nothing"},
        {"a box collider of 2147483648",
         [](BadInput& t) {
             // 2147483648 is one more than the largest 32-bit int, so the size no longer fits if
             // it is turned into one.
             t.Edit("Levels/Level 1", [](json& d) { (*FindComponent(d, "BoxCollider"))["fields"]["size"] = {2147483648.0, 1, 2}; });
         },
         "it is left out of the surface"},
        {"healthLevel 2147483647",
         [](BadInput& t) {
             SaveData s;
             s.healthLevel = INT_MAX;
             t.Save(s);
         },
         "[warning] SA: The saved healthLevel 2147483647 is outside the upgrade's levels"},
        {"a flipped bit: healthLevel 1073741827",
         [](BadInput& t) {
             SaveData s;
             s.level = 1;
             // 1073741827 is 2^30 + 3: the plausible level 3 with a single high bit set.
             s.healthLevel = 1073741827;
             t.Save(s);
         },
         "The saved healthLevel 1073741827"},
        {"levelStarts 2147483647",
         [](BadInput& t) {
             SaveData s;
             s.levelStarts = INT_MAX;
             t.Save(s);
         },
         "level start", "--seconds 3"},
        {"a win at level 2147483647 with 2147483600 coins",
         [](BadInput& t) {
             SaveData s;
             s.level = INT_MAX;
             // Only 47 below the largest int, so a reward of more than 47 coins would overflow a
             // plain addition.
             s.coins = 2147483600;
             s.tutorial1Learned = s.tutorial2Learned = s.tutorial3Learned = true;
             t.Save(s);
             // Each line holds a time in seconds, an action and the path of the button. The taps
             // start the level, open the developer panel and win from there, well within the ten
             // seconds of the run.
             std::ofstream(t.dir / "win.txt") << "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
                                                 "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n"
                                                 "3.0 tap Canvas/Dev/pan_safeArea/Win Button\n";
         },
         "summary: levels=1 wins=1 losses=0 level=2147483647 coins=", "--development --levels 1 --seconds 10 --input win.txt"},
    };
    for (const auto& c : cases) {
        // Fresh has to run before the spoiling, as it would delete a save or an input script
        // written earlier.
        Fresh();
        c.spoil(*this);
        // The table writes win.txt as a placeholder, since the folder is known only at run time.
        // It becomes the quoted full path here, and options without it pass unchanged.
        const ProgramOutput out = Run(std::regex_replace(c.options, std::regex("win.txt"), "'" + (dir / "win.txt").string() + "'"));
        EXPECT_EQ(out.code, 0) << c.name << "\n" << out.text.substr(0, 4000);
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.name << "\n" << out.text.substr(0, 4000);
        // A message alone is not enough: the game scene must load and the closing summary must
        // appear, or the program gave up after reporting the problem.
        EXPECT_NE(out.text.find("scene 1 loaded"), std::string::npos) << c.name << ": the game did not go on";
        EXPECT_NE(out.text.find("summary: "), std::string::npos) << c.name;
        // Limits the output so that a complaint repeated frame after frame fails the case even
        // when its text is right.
        EXPECT_LT(out.text.size(), 200000u) << c.name << ": the log floods";
    }
}

// This run is like the last row of the table above, with levelStarts at its limit as well, but it
// is judged by the save file and not by the output.
TEST_F(BadInput, CountersAtTheirLimitsStayThereThroughAWin) {
    StandardAssets::SaveData s;
    s.level = INT_MAX;
    s.coins = 2147483600;
    s.levelStarts = INT_MAX;
    s.tutorial1Learned = s.tutorial2Learned = s.tutorial3Learned = true;
    Save(s);
    std::ofstream(dir / "win.txt") << "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
                                      "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n"
                                      "3.0 tap Canvas/Dev/pan_safeArea/Win Button\n";
    const ProgramOutput out =
        Run("--development --levels 1 --seconds 10 --input '" + (dir / "win.txt").string() + "'");
    // Proves that the program wrote the file again. Otherwise the checks below could pass on the
    // very bytes that Save put there.
    ASSERT_NE(out.text.find("saved "), std::string::npos) << out.text;
    std::ifstream in(dir / "data/save.data", std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const auto read = StandardAssets::SaveData::FromBytes(bytes);
    // Stops before the data is dereferenced if the file cannot be read back.
    ASSERT_TRUE(read.data) << read.error;
    // The win would raise the level by one, so an unchanged value means the counter stops at its
    // limit.
    EXPECT_EQ(read.data->level, INT_MAX);
    // A sum that wrapped round would be negative and fail here. Any value from the starting amount
    // up to the limit passes, so the size of the reward does not matter.
    EXPECT_GE(read.data->coins, 2147483600); // never wrapped into a debt
    EXPECT_EQ(read.data->levelStarts, INT_MAX);
}

TEST_F(BadInput, ExtremeSavedValuesStayInTheFileUntilTheNextSave) {
    StandardAssets::SaveData s;
    s.level = 1;
    s.healthLevel = 1073741827;
    Save(s);
    // Taken from the same data that Save wrote, to compare with the file after the run.
    const auto before = s.ToBytes();
    const ProgramOutput out = Run("--seconds 3");
    ASSERT_EQ(out.code, 0) << out.text;
    // Exactly one warning, not one per frame.
    std::size_t warnings = 0;
    // Each search starts one character after the last hit, so each occurrence is counted once and
    // the loop ends when none is left.
    for (std::size_t at = out.text.find("The saved healthLevel"); at != std::string::npos;
         at = out.text.find("The saved healthLevel", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << out.text;
    std::ifstream in(dir / "data/save.data", std::ios::binary);
    // The file must match byte for byte: the odd level is reported, but not corrected on disk
    // during a run that saves nothing.
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(BadInput, OddOptionsAreRefusedOrReported) {
    fs::create_directories(dir / "folder");
    // Code 2 means the option was refused and 0 that the run ended normally. A dump that cannot be
    // written is only reported, while unusable input stops the program.
    const struct {
        const char* name;
        std::string options;
        int code;
        const char* says;
    } cases[] = {
        {"an empty data folder", "--data-dir '' --seconds 1", 2, "--data-dir needs a value, not an empty text"},
        {"an endless input file", "--input /dev/zero --seconds 1", 2, "is larger than"},
        {"an input folder", "--input '" + (dir / "folder").string() + "' --seconds 1", 2, "is a folder"},
        {"a dump to a full disk", "--dump /dev/full --seconds 1", 0, "Cannot write the dump to /dev/full"},
        {"a safe area outside the screen", "--safe-area 0,0,800,1280 --seconds 1", 2, "--safe-area must lie inside the screen"},
        {"1e308 seconds in steps of 1 s", "--seconds 1e308 --dt 1 --levels 1 --autoplay", 0, "summary: levels=1"},
    };
    for (const auto& c : cases) {
        // The row's options come last, so the first row gives --data-dir a second time, with an
        // empty value after the good one. That empty value must be refused and not hidden by the
        // earlier one.
        const ProgramOutput out = RunCommand(std::string(VANTRO_BINARY) + " --headless --content '" +
                                             (dir / "content").string() + "' --data-dir '" + (dir / "data").string() +
                                             "' " + c.options);
        EXPECT_EQ(out.code, c.code) << c.name << "\n" << out.text.substr(0, 2000);
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.name << "\n" << out.text.substr(0, 2000);
    }
}

} // namespace
