#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

// Hides its own object a while after each time it is shown: the wave banner shows for a moment, and
// showing it again replays it.
class AutoHide : public engine::Component {
public:
    float seconds = 2; // real time from being shown to being hidden; 0 or less keeps it shown

    static void Fields(engine::FieldList<AutoHide>& f) { f.Add("seconds", &AutoHide::seconds); }

    void OnEnable() override;

private:
    engine::Routine HideLater();
};
