/*
 * Keeps the lists of enabled cameras, renderers, effects and highlights for one engine, and moves
 * the effects on in its Animation stage. The lists hold plain pointers and own nothing, so a
 * component must remove itself before it dies. Adding twice or removing an absent item does no
 * harm, which lets components call in from several callbacks.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"

namespace engine {
namespace {
template <class T> void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T> void RemoveFrom(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}
} // namespace

RenderWorld::RenderWorld() {
    Engine& engine = Engine::Current();
    engine.AddStageHook(Engine::Stage::Animation, [this, &engine] {
        MakeRoom();
        AdvanceEffects(engine.clock().gameDelta);
    });
}

// Reserves for the existing components rather than the listed ones, so later Add calls up to that
// number do not reallocate.
void RenderWorld::MakeRoom() {
    cameras_.reserve(Camera::Existing());
    renderers_.reserve(MeshRenderer::Existing());
    effects_.reserve(ParticleEffect::Existing());
    highlights_.reserve(Highlight::Existing());
}

RenderWorld& RenderWorld::Current() {
    return Engine::Current().GetService<RenderWorld>();
}

const std::vector<Camera*>& RenderWorld::CamerasByDepth() {
    // std::sort is not stable, so the serial settles equal depths: the camera enabled earlier
    // comes first. Depths 1, 0, 0 with serials 1, 2, 3 come out as serials 2, 3, 1.
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->enableSerial_ < b->enableSerial_;
    });
    return cameras_;
}

void RenderWorld::AdvanceEffects(float seconds) {
    // Advancing never enables or disables anything, so the list holds still.
    for (ParticleEffect* e : effects_) e->Advance(seconds);
}

void RenderWorld::Add(Camera& camera) {
    // A camera already listed keeps its serial; one removed and added again gets a new, higher one
    // and moves behind others of its depth.
    if (std::find(cameras_.begin(), cameras_.end(), &camera) != cameras_.end()) return;
    camera.enableSerial_ = ++cameraSerial_;
    cameras_.push_back(&camera);
}
void RenderWorld::Remove(Camera& camera) {
    RemoveFrom(cameras_, camera);
}
void RenderWorld::Add(MeshRenderer& renderer) {
    AddOnce(renderers_, renderer);
}
void RenderWorld::Remove(MeshRenderer& renderer) {
    RemoveFrom(renderers_, renderer);
}
void RenderWorld::Add(ParticleEffect& effect) {
    AddOnce(effects_, effect);
}
void RenderWorld::Remove(ParticleEffect& effect) {
    RemoveFrom(effects_, effect);
}
void RenderWorld::Add(Highlight& highlight) {
    AddOnce(highlights_, highlight);
}
void RenderWorld::Remove(Highlight& highlight) {
    RemoveFrom(highlights_, highlight);
}

} // namespace engine
