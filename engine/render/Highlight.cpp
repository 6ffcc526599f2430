#include "engine/render/Highlight.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void Highlight::HitFlash() {
    HitFlash(flashColor, flashDuration);
}

void Highlight::HitFlash(const Color& color, float duration) {
    flashStart_ = Time::GameTime();
    currentDuration_ = std::max(duration, 0.0f);
    currentColor_ = color;
}

float Highlight::FlashAmount() const {
    if (currentDuration_ <= 0) return 0;
    const double elapsed = Time::GameTime() - flashStart_;
    if (elapsed < 0) return 0;
    return std::clamp(1.0f - static_cast<float>(elapsed / currentDuration_), 0.0f, 1.0f);
}

float Highlight::FlashStrength() const {
    return FlashAmount() * std::clamp(currentColor_.a, 0.0f, 1.0f);
}

Color Highlight::Tint(const Color& base) const {
    const float k = FlashStrength();
    if (k <= 0) return base;
    return Color(glm::mix(glm::vec3(base), glm::vec3(currentColor_), k), base.a);
}

void Highlight::Refresh() {
    std::vector<MeshRenderer*>& found = found_;
    sceneObject().GetComponentsInChildren(found, true);
    // Leave the renderers that are no longer under this object.
    for (const auto& ref : renderers_)
        if (MeshRenderer* r = ref.Get(); r && std::find(found.begin(), found.end(), r) == found.end())
            std::erase_if(r->highlights_, [this](const Ref<Highlight>& h) { return !h || h == this; });
    renderers_.clear();
    for (MeshRenderer* r : found) {
        renderers_.emplace_back(r);
        std::erase_if(r->highlights_, [](const Ref<Highlight>& h) { return !h; });
        if (std::find(r->highlights_.begin(), r->highlights_.end(), this) == r->highlights_.end())
            r->highlights_.emplace_back(this);
    }
}

void Highlight::Detach() {
    for (const auto& ref : renderers_)
        if (MeshRenderer* r = ref.Get())
            std::erase_if(r->highlights_, [this](const Ref<Highlight>& h) { return !h || h == this; });
    renderers_.clear();
}

void Highlight::Fields(FieldList<Highlight>& f) {
    f.Add("outline", &Highlight::outline)
        .Add("outlineColor", &Highlight::outlineColor)
        .Add("outlineWidth", &Highlight::outlineWidth)
        .Add("flashColor", &Highlight::flashColor)
        .Add("flashDuration", &Highlight::flashDuration);
}

void Highlight::OnBuilt() {
    // A pooled zombie's highlight is first enabled at its spawn, in play: make the room its first
    // Refresh fills now, while the template is built (its own lists and its renderers' lists of
    // highlights; nothing is linked yet).
    sceneObject().GetComponentsInChildren(found_, true);
    renderers_.reserve(found_.size());
    for (MeshRenderer* r : found_) {
        // It may come to sit under every highlight on its way up (its own and its model's, a car's and
        // its damage part's).
        std::size_t above = 0;
        for (const SceneObject* o = &r->sceneObject(); o; o = o->Parent())
            for (const auto& c : o->Components()) above += ComponentCast<const Highlight>(c.get()) != nullptr;
        if (r->highlights_.capacity() < above) r->highlights_.reserve(above);
    }
    found_.clear();
}

void Highlight::OnEnable() {
    Refresh();
    RenderWorld::Current().Add(*this);
}
void Highlight::OnDisable() {
    RenderWorld::Current().Remove(*this);
}
void Highlight::OnDestroy() {
    Detach();
    RenderWorld::Current().Remove(*this);
}

} // namespace engine
