// Shared text styles applied to interface texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/TextEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Screen.h"
#include "game/core/SA.h"
#include "game/ui/TextScript.h"

using namespace StandardAssets;

namespace {

// Each fixture test fills slots of one shared style set, builds a label with StyledText, then
// reads back its font, size and effect components. The only link between the test and the label's
// script is the static pointer SA::TextSettingsData, which SetUp points at the set and TearDown
// clears. Styles take effect when the script is enabled, so slots must be filled before that, and
// a later change needs the script switched off and on. The last test works without the fixture: it
// writes JSON assets to a temporary folder, loads them and handles the static pointer itself.
class TextStyles : public ::testing::Test {
protected:
    // The static pointer shares ownership of the object that the tests fill afterwards, so slots
    // set in a test body are seen by labels built later.
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        canvas = &eng.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        SA::TextSettingsData = styles;
    }
    // The pointer is static and outlives the fixture; without the reset the next test would begin
    // with this one's styles.
    void TearDown() override { SA::TextSettingsData.reset(); }

    // The scale multiplies a label's design size: 1.1 turns a design size of 25 into 27.5 before
    // it is cut to a whole number.
    static std::shared_ptr<const FontSettings> Font(const char* font, float scale) {
        auto f = std::make_shared<FontSettings>();
        f->font = font;
        f->fontScaleSize = scale;
        return f;
    }
    // A text of the given design size in a 400 x 100 box, styled when its TextScript is added.
    engine::Text& StyledText(TextType type, int realFontSize, bool bestFit = false) {
        auto& o = eng.CreateObject("Label", &canvas->transform());
        auto& rect = o.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {400, 100};
        auto& text = o.AddComponent<engine::Text>();
        text.text = "PLAY";
        text.font = "Designer Font";
        // 99 differs from the design sizes the tests pass in, so a size such as 18 or 30 read back
        // later must have come from realFontSize.
        text.fontSize = 99;
        text.bestFit = bestFit;
        auto& script = o.AddComponent<TextScript>(); // created on an active object: styled at once
        script.realFontSize = realFontSize;
        script.textType = type;
        // The script first ran with the default values of its two fields, as they could be set
        // only after it was added. Going off and on makes it run again with the real ones.
        script.SetEnabled(false);
        script.SetEnabled(true); // styled again with the design size set
        return text;
    }

    engine::Engine eng;
    engine::SceneObject* canvas = nullptr;
    std::shared_ptr<TextSettingsData> styles = std::make_shared<TextSettingsData>();
};

TEST_F(TextStyles, TheStyleSetsFontScaledSizeAndEffectsThatFollowTheSize) {
    styles->t1.fontSettings = Font("DejaVuSans-Bold", 1);
    styles->t1.shadow = true;
    styles->t2.fontSettings = Font("DejaVuSans", 1.1f);
    styles->t3.fontSettings = Font("DejaVuSans", 0.5f);

    // Slot t1 asks for a shadow and leaves the outline flag at its default. Applying it still
    // creates both components, and the flags decide only which one is enabled.
    engine::Text& title = StyledText(TextType::t1, 18);
    EXPECT_EQ(title.font, "DejaVuSans-Bold");
    EXPECT_EQ(title.fontSize, 18);
    auto* shadow = title.sceneObject().GetComponent<engine::Shadow>();
    auto* outline = title.sceneObject().GetComponent<engine::Outline>();
    // Stops the test here if a component is missing, since the lines below dereference both
    // pointers.
    ASSERT_TRUE(shadow && outline);
    EXPECT_TRUE(shadow->Enabled());
    EXPECT_FALSE(outline->Enabled()); // present, switched off, and still sized
    EXPECT_FLOAT_EQ(shadow->effectDistance.x, 0);
    EXPECT_FLOAT_EQ(shadow->effectDistance.y, -2.5f);
    // The outline distance grows with the font size as 2 * size / 36, so size 18 gives 2 * 18 / 36
    // = 1.
    EXPECT_FLOAT_EQ(outline->effectDistance.x, 1);
    EXPECT_FLOAT_EQ(outline->effectDistance.y, 1);
    EXPECT_EQ(shadow->effectColor, (engine::Color{0, 0, 0, 1}));

    // Both products end in about one half, where rounding up would give 28 and 13 instead of 27
    // and 12.
    EXPECT_EQ(StyledText(TextType::t2, 25).fontSize, 27); // 27.5 truncated
    EXPECT_EQ(StyledText(TextType::t3, 25).fontSize, 12); // 12.5 truncated
}

TEST_F(TextStyles, ApplyingAgainStartsFromTheDesignSize) {
    styles->t2.fontSettings = Font("DejaVuSans", 2);
    engine::Text& text = StyledText(TextType::t2, 20);
    auto* script = text.sceneObject().GetComponent<TextScript>();
    // A scale of 2 makes compounding obvious: if the current size were scaled each time, three
    // more passes would turn 40 into 80, 160 and 320.
    for (int i = 0; i < 3; ++i) {
        script->SetEnabled(false);
        script->SetEnabled(true);
    }
    EXPECT_EQ(text.fontSize, 40);
}

TEST_F(TextStyles, MissingStylesFontsAndSlotNoneKeepTheDesignedLook) {
    styles->t4.fontSettings = Font("", 1); // font settings without a font
    struct Case {
        TextType type;
        bool loaded;
        const char* message; // nullptr: nothing is logged
    };
    // The rows go from no slot at all, through no loaded styles and a slot without font settings,
    // to font settings with an empty font name. Only the first is a normal choice and stays
    // silent; each of the others has its own message.
    const Case cases[] = {
        {TextType::none, true, nullptr},
        {TextType::t1, false, "[error] TextSettings null"},
        {TextType::t3, true, "[error] textSettings t3 FontSettings null"},
        {TextType::t4, true, "[error] textSettings t4 FontSettings Font null"},
    };
    for (const auto& c : cases) {
        SA::TextSettingsData = c.loaded ? styles : nullptr;
        // Created before the label, because the messages come while StyledText enables the script.
        // Being local to the loop body, it starts empty for each row.
        engine::LogCapture log;
        engine::Text& text = StyledText(c.type, 30);
        EXPECT_EQ(text.fontSize, 30) << engine::EnumName(c.type); // the design size only
        EXPECT_EQ(text.font, "Designer Font");
        // No effect component may be added when there is no usable style, not even a disabled one.
        EXPECT_EQ(text.sceneObject().GetComponent<engine::Shadow>(), nullptr);
        EXPECT_EQ(text.sceneObject().GetComponent<engine::Outline>(), nullptr);
        // The added newline ties the expected text to the end of its log line, so a longer message
        // with the same beginning does not pass.
        if (c.message)
            EXPECT_TRUE(log.Contains(std::string(c.message) + "\n")) << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << engine::EnumName(c.type);
    }
}

TEST_F(TextStyles, SlotB1LeavesEffectsToTheDesigner) {
    styles->b1.fontSettings = Font("DejaVuSans-Bold", 1);
    styles->b1.shadow = true;
    styles->b1.outline = true;
    // Both effect flags of the slot are on, yet only the font is taken over from it.
    engine::Text& plain = StyledText(TextType::b1, 36);
    EXPECT_EQ(plain.font, "DejaVuSans-Bold");
    EXPECT_EQ(plain.sceneObject().GetComponent<engine::Shadow>(), nullptr);
    EXPECT_EQ(plain.sceneObject().GetComponent<engine::Outline>(), nullptr);

    // An effect set by hand stays as it was.
    auto& o = eng.CreateObject("Hand made", &canvas->transform());
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Text>();
    auto& shadow = o.AddComponent<engine::Shadow>();
    // The distance of 7 and the disabled state both contradict the slot, whose shadow flag is on,
    // so applying the effects here would show in either check.
    shadow.effectDistance = {7, 7};
    shadow.SetEnabled(false);
    o.AddComponent<TextScript>().textType = TextType::b1;
    // The slot was chosen after the script had been added, so it has to be enabled again for b1 to
    // be applied.
    o.GetComponent<TextScript>()->SetEnabled(false);
    o.GetComponent<TextScript>()->SetEnabled(true);
    EXPECT_FALSE(shadow.Enabled());
    EXPECT_EQ(shadow.effectDistance, glm::vec2(7, 7));
}

TEST_F(TextStyles, ABestFitTextSizesItsEffectsByTheSizeItsLayoutChose) {
    styles->t1.fontSettings = Font("DejaVuSans-Bold", 1);
    styles->t1.outline = true;
    engine::Text& text = StyledText(TextType::t1, 72, true);
    text.text = "A CAPTION FAR TOO LONG FOR ITS BOX";
    text.minSize = 10;
    text.maxSize = 72;
    auto* script = text.sceneObject().GetComponent<TextScript>();
    // The caption and its size limits changed after the first styling, so the effects must be
    // worked out again for the new layout.
    script->SetEnabled(false);
    script->SetEnabled(true);
    const int chosen = text.FontSizeUsedForBestFit();
    // Proves that the box forced a smaller size. At 72 the last check could not tell the chosen
    // size from the design size.
    ASSERT_LT(chosen, 72);
    const auto* outline = text.sceneObject().GetComponent<engine::Outline>();
    // A chosen size of 18 would give a distance of 1, while the design size of 72 would give 4.
    EXPECT_FLOAT_EQ(outline->effectDistance.x, 2.0f * static_cast<float>(chosen) / 36.0f);
}

TEST(TextStylesLoading, StylesAndFontsLoadFromTheirAssets) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const auto root =
        std::filesystem::temp_directory_path() / ("vantro-styles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "resources/FontSettings");
    // The slots cover a good reference, a reference to a missing asset, a text where a flag
    // belongs and an explicit null; b1 is left out altogether. The temporary stream closes at the
    // end of the statement, so the file is complete before it is loaded.
    std::ofstream(root / "resources/Styles.json") << R"({"asset": "TextSettingsData", "fields": {
        "t1": {"fontSettings": "FontSettings/Bold", "outline": true, "outlineEffectColor": "#FF0000"},
        "t2": {"fontSettings": "FontSettings/Missing"},
        "t3": {"shadow": "yes"}, "t4": null}})";
    std::ofstream(root / "resources/FontSettings/Bold.json")
        << R"({"asset": "FontSettings", "fields": {"font": "DejaVuSans-Bold", "fontScaleSize": 1.25}})";
    engine::Resources::SetContentRoot(root);

    std::vector<std::string> errors;
    const auto styles = TextSettingsData::Load("Styles", errors);
    ASSERT_TRUE(styles);
    ASSERT_TRUE(styles->t1.fontSettings);
    EXPECT_EQ(styles->t1.fontSettings->font, "DejaVuSans-Bold");
    EXPECT_FLOAT_EQ(styles->t1.fontSettings->fontScaleSize, 1.25f);
    EXPECT_TRUE(styles->t1.outline);
    EXPECT_EQ(styles->t1.outlineEffectColor, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(styles->t2.fontSettings); // its error is reported, the rest loads
    // Only the missing font asset and the wrong flag count as errors. The null slot and the absent
    // one are accepted silently, and the errors come in slot order.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Styles.t2.fontSettings"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Styles.t3.shadow: expected true or false"), std::string::npos) << errors[1];
    // A slot left out or set to null holds nothing: a text of it reports the missing style itself.
    EXPECT_NE(styles->ForType(TextType::t3), nullptr);
    for (const TextType empty : {TextType::t4, TextType::b1}) {
        EXPECT_EQ(styles->ForType(empty), nullptr) << engine::EnumName(empty);
        SA::TextSettingsData = styles;
        engine::Engine eng;
        engine::LogCapture log;
        auto& o = eng.CreateObject("Label");
        o.AddComponent<engine::Text>();
        o.AddComponent<TextScript>().textType = empty;
        // Applies the style directly after the slot is chosen, without switching the script off
        // and on. The exact comparison below also rules out a second message from the script's
        // creation.
        o.GetComponent<TextScript>()->OnValidate();
        EXPECT_EQ(log.Text(), "[error] TextSettings null\n") << engine::EnumName(empty);
        // There is no TearDown in this test, so the static pointer is cleared by hand at the end
        // of each round.
        SA::TextSettingsData.reset();
    }

    // Emptied so that the count below covers just the next load.
    errors.clear();
    EXPECT_FALSE(TextSettingsData::Load("FontSettings/Bold", errors)); // an asset of another class
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a TextSettingsData asset"), std::string::npos);
    std::filesystem::remove_all(root);
}

} // namespace
