/*
 * Decides whether an annotated field matters by reading its governing fields out of the objects
 * being inspected. ConditionMet looks up each governing value, applies the inversions and combines
 * the results; ShownFields uses it, through Hides, to filter a record's field list. The
 * constructors only store settings, and UseOrLogic, the second source field and the two
 * InverseCondition flags have to be set on the object afterwards.
 */
#include "game/ui/ConditionalHideAttribute.h"

#include <utility>

namespace StandardAssets {

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField)
    : ConditionalSourceField(std::move(conditionalSourceField)) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField, bool hideInEditor)
    : ConditionalSourceField(std::move(conditionalSourceField)), HideInEditor(hideInEditor) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField, bool hideInEditor,
                                                   bool inverse)
    : ConditionalSourceField(std::move(conditionalSourceField)), HideInEditor(hideInEditor),
      Inverse(inverse) {}

// With no governing name the condition holds, so this form hides nothing until a source field or
// Inverse is set.
ConditionalHideAttribute::ConditionalHideAttribute(bool hideInEditor) : HideInEditor(hideInEditor) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields,
                                                   std::vector<bool> conditionalSourceFieldInverseBools,
                                                   bool hideInEditor, bool inverse)
    : ConditionalSourceFields(std::move(conditionalSourceFields)),
      ConditionalSourceFieldInverseBools(std::move(conditionalSourceFieldInverseBools)),
      HideInEditor(hideInEditor), Inverse(inverse) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields,
                                                   bool hideInEditor, bool inverse)
    : ConditionalSourceFields(std::move(conditionalSourceFields)), HideInEditor(hideInEditor),
      Inverse(inverse) {}

namespace {

bool GoverningValue(const std::string& name, std::span<const ConditionalHideAttribute::Scope> scopes) {
    for (const auto& scope : scopes) {
        if (!scope.fields || !scope.object) continue;
        const engine::FieldInfo* field = scope.fields->Find(name);
        if (!field) continue;
        // Reading through the field's own writer gives JSON whatever the field's type. The
        // innermost scope that has the name decides, even when its value is not a bool.
        const engine::json value = field->write(scope.object, engine::WriteContext{});
        return value.is_boolean() ? value.get<bool>() : true;
    }
    return true;
}

} // namespace

bool ConditionalHideAttribute::ConditionMet(std::span<const Scope> scopes) const {
    std::vector<bool> values;
    // A non-empty list takes over completely: the two single names and their inversions are then
    // ignored.
    if (!ConditionalSourceFields.empty()) {
        for (std::size_t i = 0; i < ConditionalSourceFields.size(); ++i) {
            // The inversion list may be shorter than the list of names; a name without an entry is
            // not inverted.
            const bool invert =
                i < ConditionalSourceFieldInverseBools.size() && ConditionalSourceFieldInverseBools[i];
            values.push_back(GoverningValue(ConditionalSourceFields[i], scopes) != invert);
        }
    } else {
        if (!ConditionalSourceField.empty())
            values.push_back(GoverningValue(ConditionalSourceField, scopes) != InverseCondition1);
        if (!ConditionalSourceField2.empty())
            values.push_back(GoverningValue(ConditionalSourceField2, scopes) != InverseCondition2);
    }
    // Starts from the neutral value, true for all and false for any, except that any with no
    // sources also starts true, so an empty condition holds.
    bool met = !UseOrLogic || values.empty();
    for (const bool v : values) met = UseOrLogic ? (met || v) : (met && v);
    // For isBreakPoint in AnimationPopupList, a true onlyAnimationList makes met true and Inverse
    // turns the result false, so the flag is hidden in restarting mode.
    return met != Inverse;
}

std::vector<std::string> ConditionalHideAttribute::ShownFields(std::span<const Scope> scopes) {
    std::vector<std::string> shown;
    // Only the innermost record's fields are listed; the outer scopes serve just to look up
    // governing values.
    if (scopes.empty() || !scopes.front().fields) return shown;
    for (const auto& field : scopes.front().fields->fields) {
        const auto* condition = field.FindAttribute<ConditionalHideAttribute>();
        if (!condition || !condition->Hides(scopes)) shown.push_back(field.name);
    }
    return shown;
}

} // namespace StandardAssets
