#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {
// A looping cycle never gets shorter than this, so one frame runs a bounded number of cycles.
constexpr float kMinLoop = 0.01f;

template <class F> void ForEachChildEffect(const SceneObject& object, F& fn) {
    for (const auto& child : object.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        for (const auto& c : child->Components())
            if (auto* e = ComponentCast<ParticleEffect>(c.get())) fn(*e);
        ForEachChildEffect(*child, fn);
    }
}
} // namespace

template <class F> void ParticleEffect::ForEachEffect(bool withChildren, F&& fn) {
    fn(*this);
    if (withChildren) ForEachChildEffect(sceneObject(), fn);
}

void ParticleEffect::Play(bool withChildren) {
    ForEachEffect(withChildren, [](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren) {
    ForEachEffect(withChildren, [](ParticleEffect& e) {
        e.emitting_ = false;
        e.playing_ = false;
    });
}

void ParticleEffect::Clear(bool withChildren) {
    ForEachEffect(withChildren, [](ParticleEffect& e) { e.alive_ = 0; });
}

void ParticleEffect::PlaySelf() {
    if (!IsActiveAndEnabled()) return;
    if (looping && emitting_) return;
    EnsurePool();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    // The cycle starts at this frame's time: its burst is drawn unaged in this frame, and the
    // next frame's advance covers the time since.
    startedFrame_ = Time::FrameCount();
    Emit(burstCount, 0, startedFrame_);
}

int ParticleEffect::Capacity() const {
    return std::min(static_cast<int>(pool_.size()), std::max(maxParticles, 0));
}

float ParticleEffect::CycleLength() const {
    return looping ? std::max(duration, kMinLoop) : std::max(duration, 0.0f);
}

void ParticleEffect::EnsurePool() {
    // What one run can keep alive, twice over: a new cycle of a one-shot effect may start while the
    // last one's particles are still out.
    const double life = std::max(lifetime, 0.0f);
    const double cycle = CycleLength();
    const double emitting = looping ? life : std::min(life, cycle);
    const double fromRate = rate > 0 ? std::ceil(rate * emitting) + 1 : 0;
    const double cycles = looping ? std::floor(life / cycle) + 1 : 1;
    const double fromBursts = burstCount > 0 ? burstCount * cycles : 0;
    const double wanted =
        std::min(2 * (fromRate + fromBursts), static_cast<double>(std::max(maxParticles, 0)));
    const auto size = static_cast<std::size_t>(wanted);
    if (size > pool_.size()) pool_.resize(size); // grows only here, never while simulating
}

void ParticleEffect::Advance(float seconds) {
    const float dt = std::max(seconds, 0.0f);
    const long long frame = Time::FrameCount();
    const glm::vec3 g(0, -kGravity * gravity, 0);

    for (int i = 0; i < alive_;) {
        Particle& p = pool_[i];
        if (p.bornFrame == frame) {
            ++i;
            continue;
        }
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[--alive_];
            continue;
        }
        // Exact under constant gravity, whatever the frame length.
        p.position += p.velocity * dt + 0.5f * g * dt * dt;
        p.velocity += g * dt;
        Look(p);
        ++i;
    }

    if (emitting_ && startedFrame_ != frame && dt > 0) {
        const float cycle = CycleLength();
        const float life = std::max(lifetime, 0.0f);
        float s = 0; // time into this step
        while (true) {
            const float left = cycle - cycleTime_;
            if (s + left > dt) {
                EmitRate(s, dt, dt);
                cycleTime_ += dt - s;
                break;
            }
            EmitRate(s, s + left, dt);
            s += left;
            if (!looping) {
                cycleTime_ = cycle;
                emitting_ = false;
                break;
            }
            cycleTime_ = 0;
            // Whole cycles whose particles would all be dead by the end of the step are skipped.
            if (dt - s > life + 2 * cycle) s += (std::floor((dt - s - life) / cycle) - 1) * cycle;
            Emit(burstCount, dt - s, -1);
        }
    }
    if (!emitting_ && alive_ == 0) playing_ = false;
}

void ParticleEffect::EmitRate(float from, float to, float stepEnd) {
    if (rate <= 0 || to <= from) return;
    rateCarry_ += rate * (to - from);
    while (rateCarry_ >= 1) {
        rateCarry_ -= 1;
        if (alive_ >= Capacity()) {
            rateCarry_ = std::fmod(rateCarry_, 1.0f); // a full pool: these are not born
            return;
        }
        // The moment the carry crossed this whole particle.
        const float birth = to - rateCarry_ / rate;
        Emit(1, stepEnd - birth, -1);
    }
}

void ParticleEffect::Emit(int count, float age, long long bornFrame) {
    if (count <= 0 || lifetime <= 0 || age >= lifetime) return;
    count = std::min(count, Capacity() - alive_);
    if (count <= 0) return;

    Random& random = RenderWorld::Current().EffectRandom();
    const glm::vec3 origin = transform().Position();
    const glm::quat rotation = transform().Rotation();
    const glm::vec3 g(0, -kGravity * gravity, 0);
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    for (int k = 0; k < count; ++k) {
        // Uniform over the cone's cap of directions, and over the disc of starting points.
        const float cosT = 1 - random.Value() * (1 - cosMax);
        const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        const float phi = glm::two_pi<float>() * random.Value();
        const float rho = radius * std::sqrt(random.Value());
        const float psi = glm::two_pi<float>() * random.Value();
        const glm::vec3 dir = rotation * glm::vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
        const glm::vec3 start = origin + rotation * glm::vec3(rho * std::cos(psi), rho * std::sin(psi), 0);

        Particle& p = pool_[alive_++];
        p.velocity = dir * startSpeed;
        p.position = start + p.velocity * age + 0.5f * g * age * age;
        p.velocity += g * age;
        p.age = age;
        p.lifetime = lifetime;
        p.bornFrame = bornFrame;
        Look(p);
    }
}

void ParticleEffect::Look(Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    p.size = startSize * (1 + (endScale - 1) * t);
    p.color = color;
    if (fadeOut) p.color.a *= 1 - t;
}

void ParticleEffect::Fields(FieldList<ParticleEffect>& f) {
    f.Add("duration", &ParticleEffect::duration)
        .Add("looping", &ParticleEffect::looping)
        .Add("playOnAwake", &ParticleEffect::playOnAwake)
        .Add("rate", &ParticleEffect::rate)
        .Add("burstCount", &ParticleEffect::burstCount)
        .Add("lifetime", &ParticleEffect::lifetime)
        .Add("startSpeed", &ParticleEffect::startSpeed)
        .Add("startSize", &ParticleEffect::startSize)
        .Add("endScale", &ParticleEffect::endScale)
        .Add("color", &ParticleEffect::color)
        .Add("fadeOut", &ParticleEffect::fadeOut)
        .Add("gravity", &ParticleEffect::gravity)
        .Add("coneAngle", &ParticleEffect::coneAngle)
        .Add("radius", &ParticleEffect::radius)
        .Add("maxParticles", &ParticleEffect::maxParticles);
}

void ParticleEffect::OnBuilt() {
    // A pooled object's effects first play in play (a zombie's hit, a gun's flash): their pools are
    // made with the template instead.
    EnsurePool();
}

void ParticleEffect::OnEnable() {
    RenderWorld::Current().Add(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleEffect::OnDisable() {
    RenderWorld::Current().Remove(*this);
    playing_ = false;
    emitting_ = false;
    alive_ = 0;
}

} // namespace engine
