#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Animator;
class Highlight;
class ParticleEffect;
} // namespace engine

// One look of a zombie under its root: the animated body with its stat curves, its hit and death
// effects and the objects of its death look. The controller shows exactly one variant.
class Zombie : public engine::Component {
public:
    enum class DeathType : std::int32_t { InstantDisappear = 0, Fly = 1 };

    engine::Ref<engine::Animator> animator;    // state machine with the parameters "Run" and "Attack"
    float radius = 0.3f;                       // the navigation agent's radius with this variant
    std::int32_t priority = 50;                // the navigation agent's avoidance priority with this variant
    engine::Ref<engine::Highlight> highlight;  // flashes at every hit
    engine::Ref<engine::ParticleEffect> blood; // plays at every hit
    engine::Ref<engine::ParticleEffect> soul;  // plays at death
    std::vector<engine::Ref<engine::SceneObject>> hideObj; // the living body, hidden at a Fly death
    std::vector<engine::Ref<engine::SceneObject>> showObj; // the death look, shown at a Fly death
    // Stats by level number (the number of levels won so far).
    engine::Curve healthCurve, damageCurve, speedCurve, attackSpeedCurve, rewardCurve;

    // Current health; full health from the curve before the variant's first frame.
    int Health();
    void SetHealth(int value);
    int Damage() const;        // one attack hit on the base
    float Speed() const;       // walking speed, units per second
    float AttackSpeed() const; // attack playback factor
    int Reward() const;        // coins of a kill, before the early-game bonus

    void Die(DeathType deathType);

    static void Fields(engine::FieldList<Zombie>& f);

    void OnStart() override;

private:
    void FullHealthOnce();

    std::int32_t health = 0;
    bool healthSet = false;
};

constexpr auto EnumEntries(Zombie::DeathType) {
    using E = Zombie::DeathType;
    return std::array{std::pair{"InstantDisappear", E::InstantDisappear}, std::pair{"Fly", E::Fly}};
}
