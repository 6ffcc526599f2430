// Start-up from the boot scene to the game scene: the loading gate, the loaders, the bar and the fades.
#include "tests/support/GameFixture.h"

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/NativeAlert.h"
#include "game/core/Development.h"
#include "game/core/Initialize.h"
#include "game/core/LoadScript.h"
#include "game/core/OtherSettings.h"
#include "game/core/SDKScript.h"
#include "game/ui/AdScript.h"
#include "game/ui/EventScript.h"
#include "game/ui/FadeScript.h"

using namespace StandardAssets;

namespace {

// Boots the engine on content files that a test may edit first, steps it to the game scene (build
// index 1) and checks the time of arrival, the components of the boot object, the log and the save
// data. The order is content edits, then Boot, then RunUntilScene or RunFrames, because
// SA::Settings is already filled when Boot returns. SA, LoadScript and FadeScript are reached
// through statics, which successive passes share. Tests that go through a table therefore run
// SetUp and TearDown, or reset the engine, in each pass.
class Startup : public GameFixture {
protected:
    // Takes the bar out by rewriting boot.json on disk, so it has to be called before Boot.
    void RemoveLoadingBar() {
        const auto file = content / "scenes" / "boot.json";
        auto doc = nlohmann::json::parse(std::ifstream(file));
        // The bar is looked for only among the children of the second root object. If the roots of
        // the scene were reordered, the loop would find nothing and the file would be written back
        // with its bar, without a failure here.
        auto& children = doc["objects"][1]["children"];
        for (auto it = children.begin(); it != children.end(); ++it)
            if ((*it)["name"] == "LoadingBar") {
                // erase invalidates the iterator, so the loop has to end here.
                children.erase(it);
                break;
            }
        std::ofstream(file) << doc.dump();
    }
};

// Turns the frame at which scene 1 appears into seconds and holds it against a window per loader
// setup. The 0.625 s of the black style equals the 0.25 s minimum of the next test plus the
// default fadeTime of 0.375 s; the loading screen style takes over a second longer.
TEST_F(Startup, GameSceneLoadsWhenTheTimingTableSays) {
    struct Case {
        const char* loadSettings; // null: no settings asset at all
        // False removes the loading bar from the boot scene; the black style has to load at the
        // same time with and without it.
        bool bar;
        double earliest, latest; // seconds of real time at which scene 1 is shown
    };
    const Case cases[] = {
        {nullptr, true, 0.625, 0.64},
        {R"({"loadingType": "directly", "loadingStyle": "black"})", false, 0.625, 0.64},
        {R"({"loadingType": "directly", "loadingStyle": "loadingScreen"})", true, 1.72, 1.77},
        {R"({"loadingType": "async", "loadingStyle": "loadingScreen"})", true, 2.0, 2.15},
        // The gate opens before the fade from black has begun the background load: it still loads.
        {R"({"loadingType": "async", "loadingStyle": "black"})", true, 0.625, 0.7},
        {R"({"loadingType": "async", "loadingStyle": "black"})", false, 0.625, 0.7},
    };
    for (const auto& c : cases) {
        // gtest has already called SetUp once and calls TearDown once more after the last pass, so
        // both have to bear a repeated call.
        SetUp();
        if (c.loadSettings) WriteSettings(std::string(R"({"loadSettings": )") + c.loadSettings + "}");
        else std::filesystem::remove(content / "resources" / "SettingsData.json");
        if (!c.bar) RemoveLoadingBar();
        Boot();
        const long long frame = RunUntilScene(1);
        // A result of 0 or less counts as never arriving, and the times below would then mean
        // nothing.
        ASSERT_GT(frame, 0) << (c.loadSettings ? c.loadSettings : "defaults");
        const double t = frame * kDt;
        // The 1e-9 takes up the rounding of frame * kDt when the arrival falls exactly on the
        // lower bound.
        EXPECT_GE(t, c.earliest - 1e-9) << (c.loadSettings ? c.loadSettings : "defaults") << " bar " << c.bar;
        EXPECT_LE(t, c.latest) << (c.loadSettings ? c.loadSettings : "defaults") << " bar " << c.bar;
        TearDown();
    }
}

// A fadeTime of 0 removes the 0.375 s share of the usual 0.625 s, which leaves the quarter second
// of the gate as the lower bound. No upper bound is checked.
TEST_F(Startup, NeverBeforeTheQuarterSecondWhateverTheLoader) {
    WriteSettings(R"({"loadSettings": {"loadingType": "async", "loadingStyle": "black"}, "otherSettings": {"fadeTime": 0}})");
    Boot();
    const long long frame = RunUntilScene(1);
    EXPECT_GE(frame * kDt, 0.25 - 1e-9);
}

// No frame runs between Boot and these checks, so the components and statics must be in place
// without the help of an update. The position in the list is part of what is checked.
TEST_F(Startup, ServicesExistInOrderBeforeTheFirstFrame) {
    Boot();
    ASSERT_TRUE(SA::Init);
    engine::SceneObject& boot = SA::Init->sceneObject();
    // The boot object sits in the persistent scene, which lets its services outlive the change to
    // the game scene.
    EXPECT_EQ(boot.GetScene(), &eng->Scenes().PersistentScene());
    const auto& cs = boot.Components();
    // An assertion and not an expectation, because the indexing below needs all eight entries.
    ASSERT_EQ(cs.size(), 8u);
    EXPECT_NE(dynamic_cast<Initialize*>(cs[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<LoadScript*>(cs[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<EventScript*>(cs[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<AdScript*>(cs[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<Development*>(cs[4].get()), nullptr);
    EXPECT_NE(dynamic_cast<StandardAssets::OtherSettings*>(cs[5].get()), nullptr);
    EXPECT_NE(dynamic_cast<SDKScript*>(cs[6].get()), nullptr);
    EXPECT_NE(dynamic_cast<SA*>(cs[7].get()), nullptr);
    EXPECT_EQ(LoadScript::loadScript.Get(), cs[1].get());
    EXPECT_EQ(EventScript::eventScript.Get(), cs[2].get());
    EXPECT_EQ(SA::instance.Get(), cs[7].get());
    EXPECT_EQ(LoadScript::PendingOperations(), 1); // "Init"
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(engine::Application::VSyncCount(), 0);
}

TEST_F(Startup, AFreshInstallReachesTheGameSceneWithNothingWritten) {
    Boot();
    ASSERT_GT(RunUntilScene(1), 0);
    ASSERT_TRUE(SA::SaveData);
    StandardAssets::SaveData expected; // all zero, but for the first level, started at once
    expected.levelStarts = 1;
    // Compares the whole save record, so a field that start-up changes besides levelStarts fails
    // here.
    EXPECT_EQ(*SA::SaveData, expected);
    EXPECT_TRUE(SA::IsGame());
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(Startup, TheGameSceneItsOwnInitializeIsADuplicateThatRemovesItself) {
    Boot();
    ASSERT_GT(RunUntilScene(1), 0);
    engine::SceneObject& boot = SA::Init->sceneObject();
    // Counted before the duplicate has had its frames, so services it might add to the surviving
    // boot object would show as a difference.
    const auto services = boot.Components().size();
    RunFrames(2);
    // The active scene is now the game scene, so a hit here would be the duplicate; the surviving
    // boot object lives in the persistent scene.
    EXPECT_EQ(eng->Scenes().ActiveScene().FindRoot("Boot"), nullptr);
    EXPECT_EQ(&SA::Init->sceneObject(), &boot);
    EXPECT_EQ(boot.Components().size(), services);
    EXPECT_TRUE(SA::instance);
    EXPECT_TRUE(LoadScript::loadScript);
}

TEST_F(Startup, StartingInTheGameSceneGoesThroughTheBootScene) {
    Boot(1);
    // Starting on scene 1 leaves SA::Init empty at first. One frame is enough to switch to the
    // boot scene, which sets it, and the normal path to scene 1 follows from there.
    EXPECT_FALSE(SA::Init);
    RunFrames(1);
    EXPECT_EQ(eng->Scenes().ActiveBuildIndex(), 0);
    EXPECT_TRUE(SA::Init);
    EXPECT_GT(RunUntilScene(1), 0);
}

TEST_F(Startup, ALoadOperationAfterTheBootSceneIsGoneLoadsNothing) {
    // The loaders went with the boot scene; the gate on the boot object stays and may open again.
    for (const char* type : {"directly", "async"}) {
        SetUp();
        WriteSettings(std::string(R"({"loadSettings": {"loadingType": ")") + type + R"(", "loadingStyle": "black"}})");
        Boot();
        ASSERT_GT(RunUntilScene(1), 0) << type;
        RunFrames(30);
        GameManager* manager = GameManager::instance.Get();
        ASSERT_TRUE(manager);
        // The two calls with the same name close the gate and open it again, this time with no
        // loader left to react.
        LoadScript::AddLoadOperation(true, "Privacy Policy");
        LoadScript::AddLoadOperation(false, "Privacy Policy");
        RunFrames(120);
        // A reload would bring a new GameManager, so the unchanged pointer stands for an unchanged
        // scene.
        EXPECT_EQ(GameManager::instance.Get(), manager) << type << ": the game scene was loaded again";
        ASSERT_TRUE(FadeScript::fadeScript);
        EXPECT_FALSE(FadeScript::fadeScript->animate) << type << ": a fade to black began";
        TearDown();
    }
}

TEST_F(Startup, EveryBootComponentStartsTheSocialSdkAndTheAnalyticsClient) {
    // From the boot scene: its own Initialize, then the game scene's duplicate. From the game scene:
    // the detour to the boot scene as well.
    struct Case {
        int firstScene;
        int starts;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}}) {
        // Both clients are static and not owned by the engine, so without the resets the second
        // pass could find them initialized by the first.
        engine::SocialEvents::Reset();
        engine::AnalyticsClient::Reset();
        // Created before Boot so that start messages logged during Boot are counted too.
        engine::LogCapture log;
        Boot(c.firstScene);
        EXPECT_TRUE(engine::SocialEvents::Initialized());
        EXPECT_TRUE(engine::AnalyticsClient::Initialized());
        EXPECT_EQ(engine::SocialEvents::AppId(), "com.vantro.game");
        EXPECT_EQ(engine::SocialEvents::Locale(), "en_US");
        ASSERT_GT(RunUntilScene(1, 900), 0);
        RunFrames(2);
        EXPECT_EQ(log.Count("Social SDK: app com.vantro.game, locale en_US"), c.starts) << c.firstScene;
        // This loop edits no content, so it ends a pass by destroying the engine instead of going
        // through TearDown and SetUp.
        eng.reset();
    }
}

TEST_F(Startup, WithoutSettingsTheDefaultsHold) {
    std::filesystem::remove(content / "resources" / "SettingsData.json");
    engine::LogCapture log;
    Boot();
    const SettingsData& s = *SA::Settings;
    EXPECT_TRUE(s.loadSettings.loadSaveData);
    EXPECT_EQ(s.loadSettings.loadingType, SettingsData::LoadSettings::LoadingType::directly);
    EXPECT_EQ(s.loadSettings.loadingStyle, SettingsData::LoadSettings::LoadingStyle::black);
    EXPECT_EQ(s.loadSettings.loadingColor, engine::Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(s.otherSettings.fadeTime, 0.375f);
    EXPECT_FLOAT_EQ(s.otherSettings.imageFadeInTime, 0.25f);
    EXPECT_EQ(s.releaseSettings.buildType, SettingsData::ReleaseSettings::BuildType::development);
    EXPECT_EQ(s.uiSettings.levelText, "LEVEL");
    EXPECT_EQ(s.uiSettings.levelCompletedText, "COMPLETED!");
    EXPECT_EQ(s.uiSettings.levelFailedText, "FAILED!");
    // A missing settings file is a normal state and must leave neither an error nor a warning.
    EXPECT_FALSE(log.Contains("[error]")) << log.Text();
    EXPECT_FALSE(log.Contains("[warning]")) << log.Text();
}

TEST_F(Startup, ABrokenSettingsFileIsNamedAndTheDefaultsFillIn) {
    struct Case {
        std::string file;
        std::string message;
    };
    // The first file is valid JSON with one field of the wrong type; the second breaks off in the
    // middle.
    const Case cases[] = {
        {R"({"asset": "SettingsData", "fields": {"otherSettings": {"fadeTime": "slow"}, "uiSettings": {"levelText": "STAGE"}}})",
         "SettingsData.otherSettings.fadeTime: expected a number"},
        {R"({"asset": "SettingsData", "fields": {)", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        SetUp();
        WriteFile(content / "resources" / "SettingsData.json", c.file);
        engine::LogCapture log;
        Boot();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains("SettingsData")) << log.Text();
        EXPECT_FLOAT_EQ(SA::Settings->otherSettings.fadeTime, 0.375f);
        EXPECT_GT(RunUntilScene(1), 0);
        TearDown();
    }
    // What could be read is kept.
    SetUp();
    // The file with the bad fadeTime again: levelText must still be read, so one bad field does
    // not discard the others.
    WriteFile(content / "resources" / "SettingsData.json", cases[0].file);
    Boot();
    EXPECT_EQ(SA::Settings->uiSettings.levelText, "STAGE");
}

TEST_F(Startup, SettingsOfAnotherClassAreIgnoredQuietly) {
    // The asset name is not SettingsData, so the defaults apply and no error is logged. Warnings
    // are not checked.
    WriteFile(content / "resources" / "SettingsData.json", R"({"asset": "TextSettingsData", "fields": {}})");
    engine::LogCapture log;
    Boot();
    EXPECT_FLOAT_EQ(SA::Settings->otherSettings.fadeTime, 0.375f);
    EXPECT_FALSE(log.Contains("[error]")) << log.Text();
}

TEST_F(Startup, PrivacyPromptHoldsTheGateUntilAccepted) {
    WriteSettings(R"({"releaseSettings": {"privacyPolicyTitle": "Privacy", "privacyPolicyURL": "https://example.org/privacy",
                      "privacyPolicyDescription": "We keep your progress."}})");
    Boot();
    SA::Hide::CheckPrivacyPolicy();
    auto alert = engine::NativeAlert::Pending();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Privacy");
    EXPECT_EQ(alert->positiveButton, "OK");
    EXPECT_EQ(alert->neutralButton, "Privacy Policy");
    // The unanswered prompt keeps the loader waiting, so the boot scene is still active after
    // these frames.
    RunFrames(60);
    EXPECT_EQ(eng->Scenes().ActiveBuildIndex(), 0);

    // Only the difference is checked, so addresses opened earlier do not matter.
    const auto opened = engine::Application::OpenedURLs().size();
    ASSERT_TRUE(engine::NativeAlert::PressNeutral());
    EXPECT_EQ(engine::Application::OpenedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::OpenedURLs().back(), "https://example.org/privacy");
    ASSERT_TRUE(engine::NativeAlert::Pending()); // the prompt came back

    ASSERT_TRUE(engine::NativeAlert::PressPositive());
    EXPECT_FALSE(engine::NativeAlert::Pending());
    EXPECT_TRUE(SA::SaveData->privacyPolicyAccepted);
    std::string error;
    auto bytes = engine::Files::ReadAll(SavePath(), error);
    ASSERT_TRUE(bytes);
    // Ties the accepted flag to byte 282 of the file. A change of the save layout that moves the
    // flag fails here, even if writing and reading still agree with each other.
    EXPECT_EQ((*bytes)[282], 1);
    EXPECT_GT(RunUntilScene(1), 0);
}

} // namespace
