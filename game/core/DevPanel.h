#pragma once
#include <optional>
#include <string_view>

#include "engine/canvas/InputField.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace StandardAssets {

// The developer screen's operations: jump to any level, reset the progress. Both change the progress
// in memory only; the file follows with the next save and the level with the next load of the game
// scene.
class DevPanel : public engine::Component {
public:
    engine::Ref<engine::InputField> ipf; // where the developer types a level number

    // The level in the input field becomes the saved level.
    void Call();
    // The progress starts afresh.
    void ResetData();

    // A whole decimal number in the 32-bit range, with an optional sign and spaces around it; nothing
    // for any other text.
    static std::optional<int> ParseLevel(std::string_view text);

    static void Fields(engine::FieldList<DevPanel>& f);

private:
    void ChangeLevel();
};

} // namespace StandardAssets
