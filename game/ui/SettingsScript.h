#pragma once
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace StandardAssets {

// Publishes, once per run, the factors that turn screen pixels into units of the 720 x 1280 portrait
// reference, and a base touch sensitivity, for input code to read.
class SettingsScript : public engine::Component {
public:
    using Value = std::variant<int, float, std::string>;

    static engine::Ref<SettingsScript> instance;
    static float sens; // base touch sensitivity
    static float mulX; // 720 / screen width in pixels
    static float mulY; // 1280 / screen height in pixels

    int exampleInt = 1;
    float exampleFloat = 2.3f;
    std::string exampleString = "testString";

    // Fills the values afresh with the three examples, in declared order.
    void AddValues();
    const std::vector<std::pair<std::string, Value>>& Values() const { return values; }

    // Lets the next instance compute the factors again (a new run of the program in tests).
    static void ResetForNewRun() { once = false; }

    static void Fields(engine::FieldList<SettingsScript>& f);

    void OnCreate() override;

private:
    static void SetSensivity();

    static bool once; // the factors are computed
    std::vector<std::pair<std::string, Value>> values;
};

} // namespace StandardAssets
