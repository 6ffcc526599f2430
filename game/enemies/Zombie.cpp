#include "game/enemies/Zombie.h"

#include <cmath>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/render/Highlight.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/SA.h"

using StandardAssets::SA;

namespace {

// A stat read at the saved level counter.
float AtLevel(const engine::Curve& curve) {
    return curve.Evaluate(static_cast<float>(SA::GetLevel()));
}

// Truncated toward zero, kept inside the 32-bit range (not a number gives 0).
int Truncate(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

void Zombie::Fields(engine::FieldList<Zombie>& f) {
    f.Add("animator", &Zombie::animator)
        .Add("radius", &Zombie::radius)
        .Add("priority", &Zombie::priority)
        .Add("highlight", &Zombie::highlight)
        .Add("blood", &Zombie::blood)
        .Add("soul", &Zombie::soul)
        .Add("hideObj", &Zombie::hideObj)
        .Add("showObj", &Zombie::showObj)
        .Add("healthCurve", &Zombie::healthCurve)
        .Add("damageCurve", &Zombie::damageCurve)
        .Add("speedCurve", &Zombie::speedCurve)
        .Add("attackSpeedCurve", &Zombie::attackSpeedCurve)
        .Add("rewardCurve", &Zombie::rewardCurve);
}

void Zombie::OnStart() {
    FullHealthOnce();
}

void Zombie::FullHealthOnce() {
    // A hit in the frame of the spawn, before the first frame, meets full health too.
    if (healthSet) return;
    healthSet = true;
    health = Truncate(AtLevel(healthCurve));
}

int Zombie::Health() {
    FullHealthOnce();
    return health;
}

void Zombie::SetHealth(int value) {
    FullHealthOnce();
    health = value;
}

int Zombie::Damage() const {
    return Truncate(AtLevel(damageCurve));
}
float Zombie::Speed() const {
    return AtLevel(speedCurve);
}
float Zombie::AttackSpeed() const {
    return AtLevel(attackSpeedCurve);
}
int Zombie::Reward() const {
    return Truncate(AtLevel(rewardCurve));
}

void Zombie::Die(DeathType deathType) {
    if (animator) animator->SetEnabled(false);
    switch (deathType) {
    case DeathType::InstantDisappear:
        sceneObject().SetActive(false);
        break;
    case DeathType::Fly:
        for (const auto& o : hideObj)
            if (o) o->SetActive(false);
        for (const auto& o : showObj)
            if (o) o->SetActive(true);
        break;
    }
}
