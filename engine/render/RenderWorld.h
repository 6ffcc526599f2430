#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleEffect;
class Highlight;

// Everything the drawing backend reads about one engine's world: the enabled cameras, renderers,
// particle effects and highlights (each joins while it is enabled on an active object), the shared
// materials and the models. It advances the particle effects every frame in the animation stage,
// by the frame's game time, so headless runs simulate them exactly like windowed ones.
class RenderWorld : public Service {
public:
    RenderWorld();

    // The render world of the current engine, made on first use.
    static RenderWorld& Current();

    MaterialLibrary& Materials() { return materials_; }
    ModelLibrary& Models() { return models_; }

    // Cameras in drawing order (depth, then the order they were enabled); sorted on every call, as
    // depths may change at any time.
    const std::vector<Camera*>& CamerasByDepth();
    const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }
    const std::vector<ParticleEffect*>& ParticleEffects() const { return effects_; }
    const std::vector<Highlight*>& Highlights() const { return highlights_; }

    // Particle effects draw their random numbers here, apart from the game's generator, so that an
    // effect added by a designer never changes how a seeded run plays.
    Random& EffectRandom() { return random_; }

    // Moves every enabled particle effect on by `seconds` of game time (the engine's animation stage
    // does it each frame).
    void AdvanceEffects(float seconds);
    // Makes the lists room for every camera, renderer, effect and highlight that exists, enabled or
    // not: they join as they are enabled, and one that first joins in play (a pooled zombie's first
    // spawn, a bought tower's bullets) must find room. What exists grows only while a level or scene
    // is built, so in play this only compares sizes. The engine's animation stage calls it every frame.
    void MakeRoom();

    // Joining and leaving, called by the components themselves.
    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(ParticleEffect& effect);
    void Remove(ParticleEffect& effect);
    void Add(Highlight& highlight);
    void Remove(Highlight& highlight);

private:
    MaterialLibrary materials_;
    ModelLibrary models_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleEffect*> effects_;
    std::vector<Highlight*> highlights_;
    long long cameraSerial_ = 0;
    Random random_{0x7e1dc0de};
};

} // namespace engine
