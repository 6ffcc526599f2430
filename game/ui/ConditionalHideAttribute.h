#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace StandardAssets {

// Field metadata for the developer inspector: the annotated field matters only when one or more bool
// fields of the same record (or of a record around it) are true, and the inspector hides it otherwise.
// The running game only carries it:
//   f.Add("shrinkTime", &DisappearAfter::shrinkTime).With(ConditionalHideAttribute("shrink", true));
class ConditionalHideAttribute : public engine::FieldAttribute {
public:
    std::string ConditionalSourceField;  // the governing bool field
    std::string ConditionalSourceField2; // a second one
    std::vector<std::string> ConditionalSourceFields;
    std::vector<bool> ConditionalSourceFieldInverseBools; // per entry of ConditionalSourceFields
    bool HideInEditor = false; // hide (rather than only grey out) the field when the condition fails
    bool Inverse = false;      // inverts the whole condition
    bool UseOrLogic = false;   // several governing fields: any instead of all
    bool InverseCondition1 = false;
    bool InverseCondition2 = false;

    explicit ConditionalHideAttribute(std::string conditionalSourceField);
    ConditionalHideAttribute(std::string conditionalSourceField, bool hideInEditor);
    ConditionalHideAttribute(std::string conditionalSourceField, bool hideInEditor, bool inverse);
    explicit ConditionalHideAttribute(bool hideInEditor);
    ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields,
                             std::vector<bool> conditionalSourceFieldInverseBools, bool hideInEditor,
                             bool inverse);
    ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields, bool hideInEditor,
                             bool inverse);
    // A quoted name would otherwise pick the bool form.
    explicit ConditionalHideAttribute(const char* conditionalSourceField)
        : ConditionalHideAttribute(std::string(conditionalSourceField)) {}
    ConditionalHideAttribute(const char* conditionalSourceField, bool hideInEditor)
        : ConditionalHideAttribute(std::string(conditionalSourceField), hideInEditor) {}
    ConditionalHideAttribute(const char* conditionalSourceField, bool hideInEditor, bool inverse)
        : ConditionalHideAttribute(std::string(conditionalSourceField), hideInEditor, inverse) {}

    // One record the inspector is showing: its field list and the object. Scopes go from the record of
    // the annotated field outwards (a list entry, then the component holding the list).
    struct Scope {
        const engine::FieldSet* fields = nullptr;
        const void* object = nullptr;
    };

    // Whether the condition holds. A governing field is looked up in the scopes from the inside out; one
    // that is missing or not a bool counts as true, so a misspelt name never hides a field.
    bool ConditionMet(std::span<const Scope> scopes) const;
    // Whether the inspector leaves the field out.
    bool Hides(std::span<const Scope> scopes) const { return HideInEditor && !ConditionMet(scopes); }

    // The names of the fields of the innermost scope that the inspector shows, in declared order.
    static std::vector<std::string> ShownFields(std::span<const Scope> scopes);
};

} // namespace StandardAssets
