// The input scale factors, and the field annotation the developer inspector reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "game/player/CameraController.h"
#include "game/player/DisappearAfter.h"
#include "game/player/GridManager.h"
#include "game/player/GridMovement.h"
#include "game/player/LookAtCamera.h"
#include "game/ui/AnimationPopup.h"
#include "game/ui/AnimationPopupList.h"
#include "game/ui/ConditionalHideAttribute.h"
#include "game/ui/SettingsScript.h"
#include "game/ui/TextSettingsData.h"

using namespace StandardAssets;
using Scope = ConditionalHideAttribute::Scope;

namespace {

// The tests cover two things: the static factors SettingsScript takes from the screen size, and
// the rules by which ConditionalHideAttribute decides which fields an inspector shows. A condition
// is looked up through scopes, each pairing the field table of a type with the address of a
// record, so a test flips a flag on a record and asks again. Shown and Hidden wrap that lookup for
// the game's components, and Flags is a small record for combining conditions. The last test
// checks that inherited field tables carry their conditions along.
TEST(InputScale, FactorsTurnPixelsIntoReferenceUnitsOncePerRun) {
    struct Case {
        int width, height;
        float mul;
    };
    // The factor is the reference size divided by the screen size: 720 / 1080 and 1280 / 1920 both
    // give 0.6666667, and a screen of 720 by 1280 gives 1.
    for (const Case c : {Case{1080, 1920, 0.6666667f}, Case{720, 1280, 1.0f}}) {
        engine::Engine eng;
        // The factors are static and computed once per run, so without this reset the second case
        // would still see those of the first.
        SettingsScript::ResetForNewRun();
        // The size has to be set before the component is added, since that is when the factors are
        // taken.
        engine::Screen::SetSize(c.width, c.height);
        auto& first = eng.CreateObject("Settings").AddComponent<SettingsScript>();
        EXPECT_EQ(SettingsScript::instance.Get(), &first);
        EXPECT_FLOAT_EQ(SettingsScript::mulX, c.mul) << c.width;
        EXPECT_FLOAT_EQ(SettingsScript::mulY, c.mul) << c.height;
        EXPECT_FLOAT_EQ(SettingsScript::sens, 0.01f);

        // A later screen size or a second instance changes nothing.
        engine::Screen::SetSize(500, 500);
        auto& second = eng.CreateObject("Again").AddComponent<SettingsScript>();
        // The newest component takes over the instance, but the factors stay as the first one
        // computed them.
        EXPECT_EQ(SettingsScript::instance.Get(), &second);
        EXPECT_FLOAT_EQ(SettingsScript::mulX, c.mul);
    }
    // The screen size is shared by the whole process, so the reference size is put back for
    // whatever runs next.
    engine::Screen::SetSize(720, 1280);
}

TEST(InputScale, AddValuesRefillsTheThreeExamplesInOrder) {
    engine::Engine eng;
    auto& s = eng.CreateObject("Settings").AddComponent<SettingsScript>();
    s.exampleInt = 7;
    s.AddValues();
    // The second call shows that the list is emptied before it is filled: three entries remain,
    // not six. The 7 set above shows that the current field values are read.
    s.AddValues();
    const auto& values = s.Values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, "exampleInt");
    EXPECT_EQ(std::get<int>(values[0].second), 7);
    EXPECT_EQ(values[1].first, "exampleFloat");
    EXPECT_FLOAT_EQ(std::get<float>(values[1].second), 2.3f);
    EXPECT_EQ(values[2].first, "exampleString");
    EXPECT_EQ(std::get<std::string>(values[2].second), "testString");
}

TEST(ConditionalHide, EachConstructorSetsItsOwnFieldsAndClearsTheRest) {
    // C++ prefers the built-in conversion of a quoted string to bool over building a std::string,
    // so without a constructor for quoted names this would pick the one that takes a flag.
    const ConditionalHideAttribute name("shrink");
    EXPECT_EQ(name.ConditionalSourceField, "shrink"); // a quoted name is a name, not a bool
    EXPECT_FALSE(name.HideInEditor || name.Inverse);
    const ConditionalHideAttribute hidden("shrink", true);
    EXPECT_TRUE(hidden.HideInEditor);
    EXPECT_FALSE(hidden.Inverse);
    const ConditionalHideAttribute inverse(std::string("redirect"), true, true);
    EXPECT_TRUE(inverse.HideInEditor && inverse.Inverse);
    const ConditionalHideAttribute onlyFlag(true);
    EXPECT_EQ(onlyFlag.ConditionalSourceField, "");
    EXPECT_TRUE(onlyFlag.HideInEditor);
    // The two lists go together by index: a is taken as it is and b is inverted.
    const ConditionalHideAttribute many({"a", "b"}, {false, true}, true, false);
    EXPECT_EQ(many.ConditionalSourceFields, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(many.ConditionalSourceFieldInverseBools, (std::vector<bool>{false, true}));
    const ConditionalHideAttribute list(std::vector<std::string>{"a"}, false, true);
    // Without a list of inversions the vector stays empty instead of being filled with false for
    // each name.
    EXPECT_TRUE(list.ConditionalSourceFieldInverseBools.empty());
    EXPECT_TRUE(list.Inverse);
    for (const auto* a : {&name, &hidden, &inverse, &onlyFlag, &list}) {
        EXPECT_EQ(a->ConditionalSourceField2, "");
        EXPECT_FALSE(a->UseOrLogic || a->InverseCondition1 || a->InverseCondition2);
    }
}

TEST(ConditionalHide, TheInspectorHidesAStylesEffectFieldsWhileTheEffectIsOff) {
    TextSettingsData::TextSettings style;
    // Only the shadow is switched on. Both flags stay listed, so either can be changed, but of the
    // effect fields only those of the shadow appear.
    style.shadow = true;
    const Scope scopes[] = {{&engine::FieldsOf<TextSettingsData::TextSettings>(), &style}};
    EXPECT_EQ(ConditionalHideAttribute::ShownFields(scopes),
              (std::vector<std::string>{"fontSettings", "outline", "shadow", "shadowEffectDistance",
                                        "shadowEffectColor"}));
}

TEST(ConditionalHide, ABreakpointFlagShowsOnlyInTheResumingModeOfItsList) {
    engine::Engine eng;
    auto& list = eng.CreateObject("Screen").AddComponent<AnimationPopupList>();
    // The flag that decides lies on the popup list and not on the group, so the condition needs
    // both scopes: the group that owns the field and the list around it.
    AnimationPopupList::ChildList group;
    const Scope scopes[] = {{&engine::FieldsOf<AnimationPopupList::ChildList>(), &group},
                            {&engine::FieldsOf<AnimationPopupList>(), &list}};
    const auto& field = *engine::FieldsOf<AnimationPopupList::ChildList>().Find("isBreakPoint");
    const auto* condition = field.FindAttribute<ConditionalHideAttribute>();
    ASSERT_TRUE(condition);
    list.onlyAnimationList = true;
    EXPECT_TRUE(condition->Hides(scopes));
    list.onlyAnimationList = false;
    EXPECT_FALSE(condition->Hides(scopes));
    // The popup's own curve shows only when it is used.
    auto& popup = eng.CreateObject("Popup").AddComponent<AnimationPopup>();
    // A fresh popup does not use its own curve, so only the two flags are listed and the curve is
    // left out.
    const Scope popupScope[] = {{&engine::FieldsOf<AnimationPopup>(), &popup}};
    EXPECT_EQ(ConditionalHideAttribute::ShownFields(popupScope),
              (std::vector<std::string>{"reverse", "ownCurve"}));
}

// The game's own records hide a field while the flag it depends on is off.
template <class T>
std::vector<std::string> Shown(const T& record) {
    const Scope scopes[] = {{&engine::FieldsOf<T>(), &record}};
    return ConditionalHideAttribute::ShownFields(scopes);
}
template <class T>
std::vector<std::string> Hidden(const T& record) {
    std::vector<std::string> hidden;
    const auto shown = Shown(record);
    // Walking the declared fields gives the hidden names in declaration order, which the
    // comparisons below depend on.
    for (const auto& field : engine::FieldsOf<T>().fields)
        if (std::find(shown.begin(), shown.end(), field.name) == shown.end()) hidden.push_back(field.name);
    return hidden;
}

TEST(ConditionalHide, TheGamesRecordsHideTheFieldsOfAFlagThatIsOff) {
    using Names = std::vector<std::string>;
    engine::Engine eng;
    engine::SceneObject& holder = eng.CreateObject("Inspected");
    holder.SetActive(false); // nothing runs: only the fields are read
    auto& grid = holder.AddComponent<GridManager>();
    auto& movement = holder.AddComponent<GridMovement>();
    auto& rig = holder.AddComponent<CameraController>();
    auto& disappear = holder.AddComponent<DisappearAfter>();
    auto& look = holder.AddComponent<LookAtCamera>();

    // One flag governs eight fields, the four walls and their four hide flags.
    grid.surroundingWalls = false;
    EXPECT_EQ(Hidden(grid), (Names{"back", "left", "right", "front", "hideBackWalls", "hideLeftWalls",
                                   "hideRightWalls", "hideFrontWalls"}));
    grid.surroundingWalls = true;
    EXPECT_EQ(Hidden(grid), Names{});

    movement.redirect = false;
    EXPECT_EQ(Hidden(movement), Names{"minRedirectDistance"});
    movement.redirect = true;
    EXPECT_EQ(Hidden(movement), Names{});

    // Each axis has a flag of its own, so with only limitY set the limit for y stays visible while
    // the other two go.
    rig.limitX = rig.limitZ = false;
    rig.limitY = true;
    EXPECT_EQ(Hidden(rig), (Names{"xLimit", "zLimit"}));

    // Conditions do not chain. With runOnEnable off the shrink flag itself is hidden, yet
    // shrinkTime stays visible because it looks only at the value of shrink, which is true. With
    // both flags swapped, shrinkTime alone is hidden.
    disappear.runOnEnable = false;
    disappear.shrink = true;
    EXPECT_EQ(Hidden(disappear), (Names{"delay", "hasRagdoll", "shrink"}));
    disappear.runOnEnable = true;
    disappear.shrink = false;
    EXPECT_EQ(Hidden(disappear), Names{"shrinkTime"});

    look.smooth = false;
    EXPECT_EQ(Hidden(look), Names{"speed"});
    look.smooth = true;
    EXPECT_EQ(Hidden(look), Names{});
}

// A record with a few governing flags for the combinations.
struct Flags {
    // With a true and b false, joining them by "and" or by "or" gives different answers, which the
    // cases below need to tell the two apart.
    bool a = true, b = false;
    int number = 1;
    static void Fields(engine::FieldList<Flags>& f) {
        f.Add("a", &Flags::a).Add("b", &Flags::b).Add("number", &Flags::number);
    }
};

TEST(ConditionalHide, ConditionsCombineAndAMissingOrNonBoolFieldCountsAsTrue) {
    Flags flags;
    const Scope scopes[] = {{&engine::FieldsOf<Flags>(), &flags}};
    auto both = ConditionalHideAttribute("a", true);
    both.ConditionalSourceField2 = "b";
    // Each variant is a copy of the first and changes a single switch, so a different answer can
    // only come from that switch.
    auto either = both;
    either.UseOrLogic = true;
    auto notB = both;
    notB.InverseCondition2 = true;
    struct Case {
        const char* what;
        ConditionalHideAttribute attribute;
        bool met;
    };
    // Two sources are joined by "and" unless UseOrLogic is set: true and false fails, true or
    // false holds. In the list b is inverted first, so both entries are true; Inverse then turns
    // the combined answer to false. An unknown name, a number and an empty name each count as
    // true.
    const Case cases[] = {
        {"a and b", both, false},
        {"a or b", either, true},
        {"a and not b", notB, true},
        {"list: a, not b", ConditionalHideAttribute({"a", "b"}, {false, true}, true, false), true},
        {"list inverted", ConditionalHideAttribute({"a", "b"}, {false, true}, true, true), false},
        {"misspelt", ConditionalHideAttribute("c", true), true},
        {"not a bool", ConditionalHideAttribute("number", true), true},
        {"no field", ConditionalHideAttribute(true), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.attribute.ConditionMet(scopes), c.met) << c.what;
    // Without HideInEditor a failed condition only greys the field out.
    EXPECT_FALSE(ConditionalHideAttribute("b").Hides(scopes));
}

TEST(FieldMetadata, InheritedFieldsKeepTheirMetadata) {
    struct Derived : Flags {
        // This record inherits from a table without conditions, so the null checked below shows
        // that inheriting adds none.
        static void Fields(engine::FieldList<Derived>& f) { f.Inherit<Flags>(); }
    };
    struct Annotated : Flags {
        static void Fields(engine::FieldList<Annotated>& f) {
            // With attaches the condition to the field added last, so it belongs to b and not to
            // a.
            f.Add("a", &Annotated::a).Add("b", &Annotated::b).With(ConditionalHideAttribute("a", true));
        }
    };
    struct FromAnnotated : Annotated {
        static void Fields(engine::FieldList<FromAnnotated>& f) { f.Inherit<Annotated>(); }
    };
    EXPECT_EQ(engine::FieldsOf<Derived>().Find("b")->FindAttribute<ConditionalHideAttribute>(), nullptr);
    const auto* kept = engine::FieldsOf<FromAnnotated>().Find("b")->FindAttribute<ConditionalHideAttribute>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ConditionalSourceField, "a");
    // Inheriting must keep each condition on its own field: b still has its condition and a still
    // has none.
    EXPECT_EQ(engine::FieldsOf<FromAnnotated>().Find("a")->FindAttribute<ConditionalHideAttribute>(),
              nullptr);
}

} // namespace
