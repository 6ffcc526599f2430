#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/ui/PanelType.h"

namespace StandardAssets {

// Marks the root object of a panel with its role; showing the panel means activating that object.
class PanelTypeHolder : public engine::Component {
public:
    PanelType panelType = PanelType::menu;

    static void Fields(engine::FieldList<PanelTypeHolder>& f) { f.Add("panelType", &PanelTypeHolder::panelType); }
};

} // namespace StandardAssets
