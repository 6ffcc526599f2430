#pragma once
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/VectorMath.h"

namespace engine {

// One live particle, in world space; the backend draws it as a camera-facing square of `size`.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f}; // world units per second
    Color color{1, 1, 1, 1};  // as drawn now (faded when the effect fades out)
    float size = 1;           // world units, as drawn now
    float age = 0;            // seconds of game time since birth
    float lifetime = 1;       // seconds; the particle dies when its age reaches it
    long long bornFrame = -1; // the frame of a Play burst, which does not age in that frame
};

// A small particle emitter simulated on the CPU by the render world each frame, in game time.
//
// Emission runs in cycles of `duration` seconds: `burstCount` particles at the start of each cycle,
// then `rate` per second through it. A looping effect starts the next cycle at once; a one-shot
// effect stops emitting after one cycle and stops playing once its last particle has died.
// Particles leave from the object's position (within `radius` of it, across its forward axis), in
// directions within `coneAngle` of its forward (+z), at `startSpeed`, and fall with `gravity`.
// They live in world space: moving the effect leaves the particles already out where they are.
//
// The pool is sized when a template or scene builds the effect, and grown if it first plays with
// settings that ask for more (at most maxParticles); it is then reused; a
// particle that finds it full is not born. An effect on an inactive object does not play or
// simulate; deactivating it stops it and clears its particles.
class ParticleEffect : public Component, public InstanceCount<ParticleEffect> {
public:
    float duration = 5; // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true; // plays whenever the effect becomes enabled on an active object
    float rate = 10;         // particles per second while emitting
    int burstCount = 0;      // particles at the start of each cycle
    float lifetime = 5;      // seconds
    float startSpeed = 5;    // world units per second
    float startSize = 1;     // world units
    float endScale = 1;      // size at the end of a life, times startSize (0: shrinks away)
    Color color{1, 1, 1, 1};
    bool fadeOut = false; // alpha falls to 0 over each life
    float gravity = 0;    // times the world's gravity (9.81 downwards); negative rises
    float coneAngle = 25; // degrees around forward; 180 sends particles every way
    float radius = 0;     // world units
    int maxParticles = 1000;

    static constexpr float kGravity = 9.81f;

    // Starts emitting. A one-shot effect starts a new cycle, with its burst, even while it plays
    // (every hit shows its burst; the particles already out live on); a looping effect that is
    // already emitting goes on undisturbed. Child effects play too unless withChildren is false.
    void Play(bool withChildren = true);
    // Stops emitting; the particles already out live their lives. IsPlaying() turns false at once.
    void Stop(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);

    // From Play until Stop, or for a one-shot effect until its last particle has died.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    int AliveCount() const { return alive_; }
    // The live particles, for drawing.
    std::span<const Particle> Particles() const { return {pool_.data(), static_cast<std::size_t>(alive_)}; }
    // How many particles can be out at once: the pool's size (0 until the effect first plays), or
    // maxParticles if that has been lowered since.
    int Capacity() const;

    // Moves the particles on by `seconds` of game time and emits what falls in that time. The render
    // world calls it every frame.
    void Advance(float seconds);

    static void Fields(FieldList<ParticleEffect>& f);

protected:
    void OnBuilt() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F> void ForEachEffect(bool withChildren, F&& fn);
    void PlaySelf();
    void EnsurePool();
    float CycleLength() const;
    // Emits `count` particles aged `age` seconds (clamped to the room in the pool).
    void Emit(int count, float age, long long bornFrame);
    void EmitRate(float from, float to, float stepEnd);
    void Look(Particle& p) const;

    std::vector<Particle> pool_; // the first alive_ entries are live
    int alive_ = 0;
    float cycleTime_ = 0; // seconds into the present cycle
    float rateCarry_ = 0; // the part of a particle the rate has built up
    long long startedFrame_ = -1;
    bool playing_ = false;
    bool emitting_ = false;
};

} // namespace engine
