/*
 * Registers the template number as a field and keeps the marker created last reachable.
 */
#include "game/core/LevelTemplateName.h"

engine::Ref<LevelTemplateName> LevelTemplateName::level;

void LevelTemplateName::Fields(engine::FieldList<LevelTemplateName>& f) {
    f.Add("templateName", &LevelTemplateName::templateName);
}

void LevelTemplateName::OnCreate() {
    level = this;
}
