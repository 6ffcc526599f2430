/*
 * Reads and writes the field values that need more than plain JSON conversion: hex colours,
 * references to scene objects and template names. A reference is assigned once its path has led to
 * an object, and PathForWrite turns the target back into a path. Failed reads are reported by
 * return value or through the context.
 */
#include "engine/core/Fields.h"

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {
namespace detail {

bool ReadHexColor(const std::string& text, glm::vec4& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 1, so "#FF8800" gives 255/255, 136/255 and 0/255 with full opacity.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only after every digit has parsed, so a bad text leaves the caller's colour alone.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool AssignReference(SceneObject* object, Ref<SceneObject>& out, std::string&) {
    out = Ref<SceneObject>(object);
    return true;
}

bool AssignReference(SceneObject* object, Ref<Transform>& out, std::string&) {
    out = Ref<Transform>(&object->transform());
    return true;
}

// A transform or component is named by the object that owns it; a null target gives an empty path.
std::string PathForWrite(const Object* target, const WriteContext& ctx) {
    const SceneObject* o = dynamic_cast<const SceneObject*>(target);
    if (!o)
        if (auto* t = dynamic_cast<const Transform*>(target)) o = &t->Owner();
    if (!o)
        if (auto* c = dynamic_cast<const Component*>(target)) o = &c->sceneObject();
    if (!o) return {};
    return ctx.pathOf ? ctx.pathOf(*o) : HierarchyPath(*o);
}

} // namespace detail

void FieldCodec<TemplateRef>::Read(const json& j, TemplateRef& out, const ReadContext& ctx) {
    if (j.is_null()) {
        out.name.clear();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a template name");
        return;
    }
    // The name is stored before the checks, so it stays in the field even when they report an
    // error.
    out.name = j.get<std::string>();
    if (Resources::IsLoaded(out.name)) return; // read before: a valid name of a file that exists
    std::string error;
    if (!Resources::FileOf(out.name, &error))
        ctx.Error(error);
    else if (!Resources::Exists(out.name))
        ctx.Error("no template '" + out.name + "'");
}

} // namespace engine
