/*
 * Reads a variant's stats from its curves at the saved level counter, holds its health and
 * switches its objects at death. Damage, speed, attack speed and reward are evaluated at each call
 * and so follow the counter. Health is taken from its curve once, by whichever of OnStart, Health
 * and SetHealth runs first, and after that changes only through SetHealth.
 */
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
// An integer stat: the whole number the curve gives there.
int WholeAtLevel(const engine::Curve& curve) {
    return curve.EvaluateWhole(static_cast<float>(SA::GetLevel()));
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
    health = WholeAtLevel(healthCurve);
}

int Zombie::Health() {
    FullHealthOnce();
    return health;
}

void Zombie::SetHealth(int value) {
    // Marks health as filled before writing, or OnStart would later replace the value with the
    // curve's. With full health 100, a hit of 30 before the first frame stores 70, and OnStart
    // leaves it at 70.
    FullHealthOnce();
    health = value;
}

int Zombie::Damage() const {
    return WholeAtLevel(damageCurve);
}
float Zombie::Speed() const {
    return AtLevel(speedCurve);
}
float Zombie::AttackSpeed() const {
    return AtLevel(attackSpeedCurve);
}
int Zombie::Reward() const {
    return WholeAtLevel(rewardCurve);
}

void Zombie::Die(DeathType deathType) {
    if (animator) animator->SetEnabled(false);
    switch (deathType) {
    case DeathType::InstantDisappear:
        sceneObject().SetActive(false);
        break;
    case DeathType::Fly:
        // The variant's own object stays active here, unlike at InstantDisappear, so that death
        // objects placed under it can be seen.
        for (const auto& o : hideObj)
            if (o) o->SetActive(false);
        for (const auto& o : showObj)
            if (o) o->SetActive(true);
        break;
    }
}
