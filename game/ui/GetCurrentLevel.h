#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace StandardAssets {

// A label with the level number, alone or with the completed or failed wording of the settings, from
// the saved progress. Written once, before its first frame: a label on an end screen reads the
// progress of the moment the screen is first shown.
class GetCurrentLevel : public engine::Component {
public:
    enum class TextType : std::int32_t { level = 0, levelCompleted = 1, levelFailed = 2 };

    TextType textType = TextType::level;

    // The label for a saved level index, with the settings' words (their defaults without settings).
    static std::string Caption(TextType type, int savedLevel);
    // The same into `out`, which keeps its storage.
    static void Caption(TextType type, int savedLevel, std::string& out);

    static void Fields(engine::FieldList<GetCurrentLevel>& f);

    // Room on its text for the longest caption (a level number of ten digits), which is written in play.
    void OnBuilt() override;
    void OnStart() override;

private:
    void GetTextType();

    engine::Text* text = nullptr; // on this object
};

constexpr auto EnumEntries(GetCurrentLevel::TextType) {
    using T = GetCurrentLevel::TextType;
    return std::array{std::pair{"level", T::level}, std::pair{"levelCompleted", T::levelCompleted},
                      std::pair{"levelFailed", T::levelFailed}};
}

} // namespace StandardAssets
