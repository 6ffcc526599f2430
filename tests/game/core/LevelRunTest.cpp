// The level-run state of the facade, the saved progress it writes, and its small services.
#include "tests/support/GameFixture.h"

#include "engine/core/Time.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Files.h"
#include "game/ui/FadeScript.h"
#include "game/ui/PanelManager.h"

using namespace StandardAssets;

namespace {

class LevelRun : public GameFixture {
protected:
    // Boots and runs frames until the scene with build index 1 is up. A failed ASSERT in here
    // leaves only this helper, and the calling test goes on.
    void ToGameScene() {
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(1); // the panel manager's and the game manager's first frame
    }
    // Looks the panel up by its path below Canvas. A panel that does not exist counts as inactive,
    // the same as one that is switched off.
    bool PanelActive(const char* name) {
        auto* o = eng->Scenes().ActiveScene().Find(std::string("Canvas/") + name);
        return o && o->ActiveSelf();
    }
    // A file that cannot be read gives an empty vector, so check the size before reading at fixed
    // offsets.
    std::vector<std::uint8_t> SavedBytes() {
        std::string error;
        auto bytes = engine::Files::ReadAll(SavePath(), error);
        return bytes ? *bytes : std::vector<std::uint8_t>{};
    }
    // Puts four bytes together with the lowest first: 0x96, 0, 0, 0 gives 150. The top byte is
    // shifted as unsigned because a value of 0x80 or more would not fit an int after the shift.
    // The caller makes sure that at + 3 lies inside the vector.
    static int Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
        return static_cast<int>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<unsigned>(b[at + 3]) << 24);
    }
};

// The level goes from 0 to 1 although EndGame is called twice, because the first call already ends
// the run.
TEST_F(LevelRun, AWinRaisesTheLevelOnceSavesItAndShowsTheWinPanelASecondLater) {
    ToGameScene();
    SA::StartGame(true);
    EXPECT_TRUE(GameManager::instance->UpdateCheck());
    EXPECT_TRUE(PanelActive("Game"));
    EXPECT_FALSE(PanelActive("Menu"));
    SA::SaveData->coins = 150;
    SA::EndGame(true, 1, false, true);
    SA::EndGame(true, 1, false, true); // the second end of the same run is ignored
    EXPECT_FALSE(SA::IsGame());
    EXPECT_FALSE(GameManager::instance->UpdateCheck()); // the end is reported at once
    EXPECT_EQ(SA::SaveData->level, 1);

    // The file is read back raw to pin its layout: 311 bytes with the level at 283, the coins at
    // 287 and the level starts at 303. Comparing with ToBytes alone would not notice a layout that
    // changed in writer and reader together.
    const auto bytes = SavedBytes();
    ASSERT_EQ(bytes.size(), 311u);
    EXPECT_EQ(Int32At(bytes, 283), 1);
    EXPECT_EQ(Int32At(bytes, 287), 150);
    EXPECT_EQ(Int32At(bytes, 303), 1); // levelStarts, counted by the start
    EXPECT_EQ(bytes, SA::SaveData->ToBytes());

    // A frame is 1/60 s, so 59 frames are 0.983 s and the 60th completes the second.
    RunFrames(59);
    EXPECT_FALSE(PanelActive("Win"));
    RunFrames(1);
    EXPECT_TRUE(PanelActive("Win"));
    EXPECT_FALSE(PanelActive("Game"));
    EXPECT_TRUE(PanelActive("Coins"));
}

// A wait on scaled time would never end at scale 0, would take 240 frames at 0.25 and only 15 at
// 4. The panel has to come in frame 60 in all three cases.
TEST_F(LevelRun, TheWinPanelWaitsOneSecondOfRealTimeWhateverTheTimeScale) {
    for (const float scale : {0.0f, 0.25f, 4.0f}) {
        // SetUp and TearDown are called by hand to give each scale a fresh game. The test
        // framework calls them around the whole body as well, so both must bear being run twice in
        // a row.
        SetUp();
        ToGameScene();
        SA::StartGame(true);
        engine::Time::SetTimeScale(scale);
        SA::EndGame(true, 1, false, true);
        RunFrames(59);
        EXPECT_FALSE(PanelActive("Win")) << "time scale " << scale;
        RunFrames(1);
        EXPECT_TRUE(PanelActive("Win")) << "time scale " << scale;
        // The time scale is static, so it is set back before the next pass boots.
        engine::Time::SetTimeScale(1);
        TearDown();
    }
}

// No frame runs between EndGame and the check, so the panel must be switched within the call
// itself. The missing file also shows that starting a run writes nothing.
TEST_F(LevelRun, ALossShowsTheLosePanelAtOnceAndWritesNothing) {
    ToGameScene();
    SA::StartGame(true);
    SA::EndGame(false, 0, false, true);
    EXPECT_TRUE(PanelActive("Lose"));
    EXPECT_EQ(SA::SaveData->level, 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// The saved level of 3 is on disk before booting, and half a second in the game scene must not
// start a run by itself.
TEST_F(LevelRun, AReturningPlayerWaitsInTheMenuAndStartGameWithoutPanelLeavesIt) {
    StandardAssets::SaveData saved;
    saved.level = 3;
    const auto bytes = saved.ToBytes();
    WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
    ToGameScene();
    RunFrames(30);
    EXPECT_FALSE(SA::IsGame());
    EXPECT_EQ(SA::SaveData->levelStarts, 0);
    // The second call finds a run already going and is ignored, so levelStarts stays at 1. Passing
    // false leaves the panels as they are.
    SA::StartGame(false);
    SA::StartGame(false);
    EXPECT_TRUE(SA::IsGame());
    EXPECT_EQ(SA::SaveData->levelStarts, 1);
    EXPECT_TRUE(PanelActive("Menu"));
    EXPECT_FALSE(PanelActive("Game"));
}

// The file holds level 7 while the game starts from 0 and wins level 1, so either a read or a
// write of the file would show. The settings have to be written before the boot that loads them.
TEST_F(LevelRun, WithSavingSwitchedOffAWinStaysInMemory) {
    WriteSettings(R"({"loadSettings": {"loadSaveData": false}})");
    StandardAssets::SaveData old;
    old.level = 7;
    const auto oldBytes = old.ToBytes();
    WriteFile(SavePath(), std::string(oldBytes.begin(), oldBytes.end()));
    ToGameScene();
    EXPECT_EQ(SA::SaveData->level, 0); // the file is not read
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    EXPECT_EQ(SA::SaveData->level, 1);
    EXPECT_EQ(SavedBytes(), oldBytes); // nor changed
}

TEST_F(LevelRun, SavedProgressIsReadBack) {
    StandardAssets::SaveData saved;
    saved.level = 3;
    saved.coins = 1234;
    saved.healthLevel = 2;
    saved.damageLevel = 1;
    saved.speedLevel = 4;
    saved.levelStarts = 9;
    saved.tutorial1Learned = true;
    saved.tutorial2Learned = true;
    const auto bytes = saved.ToBytes();
    WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
    // Booting alone loads the record; the game scene is not needed for it.
    Boot();
    EXPECT_EQ(*SA::SaveData, saved);
    EXPECT_EQ(SA::GetLevel(), 3);
}

TEST_F(LevelRun, ADamagedSaveFileIsKeptAsideAndPlayStartsFresh) {
    StandardAssets::SaveData saved;
    saved.level = 5;
    auto good = saved.ToBytes();
    // A whole file has 311 bytes. The last case keeps that length and spoils only the final byte,
    // so a check of the size would not catch it.
    const std::string damaged[] = {
        std::string(good.begin(), good.begin() + 200),       // truncated
        "",                                                  // empty
        std::string(good.begin(), good.begin() + 310) + "x", // no end of message
    };
    // The files set aside stay in the folder between passes, so each pass needs a free name:
    // ".bad", then ".bad.1", then ".bad.2". None of them may replace an earlier one.
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        WriteFile(SavePath(), damaged[i]);
        engine::LogCapture log;
        Boot();
        EXPECT_EQ(*SA::SaveData, StandardAssets::SaveData{});
        EXPECT_TRUE(log.Contains("[warning] SA: The save file " + SavePath().string())) << log.Text();
        EXPECT_FALSE(std::filesystem::exists(SavePath()));
        const auto aside =
            i == 0 ? SavePath().string() + ".bad" : SavePath().string() + ".bad." + std::to_string(i);
        EXPECT_TRUE(log.Contains(aside)) << log.Text();
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged[i]);
        eng.reset();
    }
}

// One file is a byte longer than the layout and the other has 2 where a Boolean is 0 or 1. Both
// load without a warning, the 2 as true, and the bytes on disk stay as they were instead of being
// rewritten in the usual form.
TEST_F(LevelRun, FilesTheDotNetReaderReadsStartAtTheirLevelAndStayAsTheyWere) {
    StandardAssets::SaveData saved;
    saved.level = 6;
    saved.coins = 321;
    auto trailing = saved.ToBytes();
    trailing.push_back(0);
    auto boolean = saved.ToBytes();
    boolean[308] = 2; // tutorial2Learned
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool tutorial2;
    } cases[] = {{"a trailing byte", trailing, false}, {"a Boolean byte of 2", boolean, true}};
    for (const auto& c : cases) {
        WriteFile(SavePath(), std::string(c.bytes.begin(), c.bytes.end()));
        engine::LogCapture log;
        Boot();
        EXPECT_EQ(SA::SaveData->level, 6) << c.name;
        EXPECT_EQ(SA::SaveData->coins, 321) << c.name;
        EXPECT_EQ(SA::SaveData->tutorial2Learned, c.tutorial2) << c.name;
        EXPECT_FALSE(log.Contains("[warning]")) << c.name << ": " << log.Text();
        EXPECT_EQ(SavedBytes(), c.bytes) << c.name;
        EXPECT_FALSE(std::filesystem::exists(SavePath().string() + ".bad")) << c.name;
        eng.reset();
    }
}

// A save file that cannot be opened or is not a file at all is not damaged: it is said, left where it
// is, and nothing overwrites it in that run.
TEST_F(LevelRun, ASaveFileThatCannotBeReadIsLeftInPlaceAndSavingIsOff) {
    namespace fs = std::filesystem;
    // Each case makes something unreadable at the save path and names the words the log must hold.
    // Opening a FIFO without a writer would block and /dev/zero has no end, so the loader has to
    // look at the file type before it reads. The link to itself fails when it is opened.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0); }, "is not a regular file"},
        {"a folder", [&] { fs::create_directories(SavePath() / "inside"); }, "is a folder"},
        {"a link to itself", [&] { fs::create_symlink("save.data", SavePath()); }, "cannot open"},
        {"a device", [&] { fs::create_symlink("/dev/zero", SavePath()); }, "is not a regular file"},
        {"no read permission",
         [&] {
             WriteFile(SavePath(), "x");
             fs::permissions(SavePath(), fs::perms::none);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        // The folder is emptied because the previous case left its own object at the save path.
        fs::remove_all(data);
        fs::create_directories(data);
        c.make();
        if (std::string(c.name) == "no read permission" && ::geteuid() == 0) continue; // root reads anyway
        // symlink_status looks at the link and not at its target, so a link replaced by a plain
        // file would show up in the comparison after the win.
        const auto before = fs::symlink_status(SavePath()).type();
        engine::LogCapture log;
        ToGameScene();
        EXPECT_EQ(SA::GetLevel(), 0) << c.name;
        EXPECT_TRUE(log.Contains("[warning] SA: The save file " + SavePath().string() + " cannot be read"))
            << c.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.says)) << c.name << ": " << log.Text();
        SA::StartGame(true);
        SA::EndGame(true, 1, false, true);
        EXPECT_TRUE(log.Contains("[error] SA: Progress not saved: the save file " + SavePath().string()))
            << c.name << ": " << log.Text();
        EXPECT_EQ(fs::symlink_status(SavePath()).type(), before) << c.name;
        EXPECT_FALSE(fs::exists(SavePath().string() + ".bad")) << c.name;
        std::error_code ec;
        // Gives the unreadable file its rights back before the next steps. The error code takes
        // the failure for the link to itself, which cannot be followed, where the other overload
        // would throw.
        fs::permissions(SavePath(), fs::perms::owner_all, ec);
        eng.reset();
    }
}

TEST_F(LevelRun, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
    StandardAssets::SaveData saved;
    saved.level = 2;
    const auto bytes = saved.ToBytes();
    WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
    // Stands for a save cut off after 100 of its 311 bytes. The six characters after the last dot
    // mark it as a temporary file; ".save.data.x" has only one and is kept.
    WriteFile(data / ".save.data.Ab12Cd", std::string(bytes.begin(), bytes.begin() + 100));
    WriteFile(data / ".save.data.x", "kept: not a name the writer makes");
    WriteFile(data / "notes.txt", "kept");
    ToGameScene();
    EXPECT_EQ(SA::GetLevel(), 2);
    EXPECT_FALSE(std::filesystem::exists(data / ".save.data.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(data / ".save.data.x"));
    EXPECT_TRUE(std::filesystem::exists(data / "notes.txt"));
}

TEST_F(LevelRun, AFailedSaveIsLoggedAndTheOldFileStays) {
    ToGameScene();
    // The folder is made only after the start. Had it been there at boot, saving would already be
    // off, and the failure would not come from the write itself.
    std::filesystem::create_directories(SavePath()); // something that cannot be replaced by a file
    engine::LogCapture log;
    SA::Save();
    EXPECT_TRUE(log.Contains("[error] SA: Progress not saved")) << log.Text();
    EXPECT_TRUE(std::filesystem::is_directory(SavePath()));
}

// The recorded kinds tell which pulse got through: 4 is LightImpact and 6 is HeavyImpact, so a
// dropped pulse cannot pass for a played one.
TEST_F(LevelRun, HapticPulsesAreThrottledToOnePerTenthOfASecond) {
    ToGameScene();
    RunFrames(6); // the game manager opens the throttle after 0.1 s of game time
    ASSERT_TRUE(GameManager::canPlayHaptic);
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    SA::PlayHaptic(SA::HapticTypes::MediumImpact); // same frame: dropped
    ASSERT_EQ(engine::Haptics::Played().size(), 1u);
    EXPECT_EQ(engine::Haptics::Played()[0].kind, 4);
    RunFrames(3); // 0.05 s
    SA::PlayHaptic(SA::HapticTypes::MediumImpact);
    EXPECT_EQ(engine::Haptics::Played().size(), 1u);
    // Six frames are 0.1 s, enough to open the throttle again. None then uses it up, which is why
    // the HeavyImpact in the same frame is dropped and the count stays at 1.
    RunFrames(6);
    SA::PlayHaptic(SA::HapticTypes::None); // plays nothing but uses the throttle
    SA::PlayHaptic(SA::HapticTypes::HeavyImpact);
    EXPECT_EQ(engine::Haptics::Played().size(), 1u);
    RunFrames(6);
    SA::PlayHaptic(SA::HapticTypes::HeavyImpact);
    ASSERT_EQ(engine::Haptics::Played().size(), 2u);
    EXPECT_EQ(engine::Haptics::Played()[1].kind, 6);
}

// Adds nothing to the fixture; it gives the fade tests a suite name of their own.
class Fade : public LevelRun {};

TEST_F(Fade, RunsOnRealTimeAndEndsInTheFirstFrameAtOrAfterItsLength) {
    struct Case {
        float fadeTime;
        float timeScale;
        int framesToEnd;
    };
    // 0.375 s are 22.5 frames, so frame 23 at 0.383 s is the first one past the end, also with the
    // time scale at 0. A length of 0 still ends in the first frame and not inside StartFade.
    const Case cases[] = {{0.375f, 1, 23}, {0.375f, 0, 23}, {0, 1, 1}};
    for (const auto& c : cases) {
        SetUp();
        WriteSettings(R"({"otherSettings": {"fadeTime": )" + std::to_string(c.fadeTime) + "}}");
        ToGameScene();
        engine::Time::SetTimeScale(c.timeScale);
        // The callback stores the number of the frame it runs in. Frames are counted up before
        // they run, so 0 can stand for "not ended yet", and the limit of 100 stops the loop if the
        // fade never ends.
        int ended = 0, frames = 0;
        FadeScript::StartFade(true, [&] { ended = frames; });
        EXPECT_TRUE(FadeScript::fadeScript->image->raycastTarget); // blocks touches while it runs
        while (!ended && frames < 100) {
            ++frames;
            RunFrames(1);
            // 11 frames are 0.183 s, and 0.183 / 0.375 is 0.49, close to half way on a linear
            // fade.
            if (frames == 11 && c.fadeTime > 0) {
                EXPECT_NEAR(FadeScript::fadeScript->image->color.a, 0.5f, 0.03f); // about 0.19 s in
            }
        }
        EXPECT_EQ(ended, c.framesToEnd) << c.fadeTime << " " << c.timeScale;
        EXPECT_FLOAT_EQ(FadeScript::fadeScript->image->color.a, 1);
        EXPECT_FALSE(FadeScript::fadeScript->image->raycastTarget);
        TearDown();
    }
}

TEST_F(Fade, ReloadSceneFadesThenLoadsTheScene) {
    ToGameScene();
    // The reference turns false once its object is destroyed. The scene is reloaded into the same
    // build index, so only the loss of the old Canvas shows that a load took place.
    engine::Ref<engine::SceneObject> oldCanvas(eng->Scenes().ActiveScene().FindRoot("Canvas"));
    SA::ReloadScene(1);
    RunFrames(23);
    EXPECT_TRUE(oldCanvas);
    RunFrames(1);
    EXPECT_FALSE(oldCanvas);
    EXPECT_EQ(eng->Scenes().ActiveBuildIndex(), 1);
}

TEST(SAHelpers, ColourConversions) {
    struct Case {
        float h, s, v, a;
        engine::Color expected;
    };
    // The hue is in degrees, the other three in percent. For 60, 50, 100, 100 the hue is yellow,
    // and half saturation lifts blue to 1 * (1 - 0.5) = 0.5. A hue of 360 gives the same red as 0.
    const Case cases[] = {
        {0, 100, 100, 100, {1, 0, 0, 1}},   {120, 100, 50, 50, {0, 0.5f, 0, 0.5f}},
        {240, 100, 100, 100, {0, 0, 1, 1}}, {60, 50, 100, 100, {1, 1, 0.5f, 1}},
        {360, 100, 100, 100, {1, 0, 0, 1}}, {0, 0, 200, 100, {2, 2, 2, 1}}, // values above 1 are kept
    };
    for (const auto& c : cases)
        EXPECT_TRUE(engine::VectorEquals(SA::HSVToRGB360(c.h, c.s, c.v, c.a), c.expected))
            << c.h << "," << c.s;
    // This variant takes fractions: a hue of 0.5 is 180 degrees, cyan.
    EXPECT_TRUE(engine::VectorEquals(SA::HSVToRGB(0.5f, 1, 1, 0.25f), engine::Color(0, 1, 1, 0.25f)));
}

// A root gives just its own name, with no slash before it.
TEST(SAHelpers, HierarchyPathJoinsNamesFromTheRoot) {
    engine::Engine e;
    auto& canvas = e.CreateObject("Canvas");
    auto& button = e.CreateObject("Button", &canvas.transform());
    auto& icon = e.CreateObject("Icon", &button.transform());
    EXPECT_EQ(SA::GetHierachyPath(icon.transform()), "Canvas/Button/Icon");
    EXPECT_EQ(SA::GetHierachyPath(canvas.transform()), "Canvas");
}

} // namespace
