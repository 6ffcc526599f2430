/*
 * Aims a soldier at the zombie that has been in range the longest and fires its gun. The trigger
 * events maintain nearZombies; OnUpdate takes its front entry, stores the aim in shootDirection
 * and sets the animator's "Shoot" flag. Shoot fires along that stored aim, so it depends on
 * OnUpdate having found a live target before. Damage, range and attack speed are read from the
 * curves on purchase and upgrade, not per frame.
 */
#include "game/towers/Soldier.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Level.h"
#include "game/enemies/ZombieController.h"
#include "game/towers/Gun.h"
#include "game/towers/LevelValue.h"

namespace {

// The normalised linear blend of two rotations, the short way round.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float weight) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would take the long way, so one end is negated.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * weight, from.x + (to.x - from.x) * weight,
                                    from.y + (to.y - from.y) * weight, from.z + (to.z - from.z) * weight));
}

// Degrees between two directions; 0 when either has no length.
float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float root = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (root < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, for example to 1.0000001, where acos gives
    // NaN; the clamp prevents that.
    return std::acos(std::clamp(glm::dot(a, b) / root, -1.0f, 1.0f)) * 57.29578f;
}

ZombieController* ZombieOf(engine::Collider& other) {
    if (!other.sceneObject().CompareTag("Zombie")) return nullptr;
    return other.sceneObject().GetComponent<ZombieController>();
}

} // namespace

void Soldier::Fields(engine::FieldList<Soldier>& f) {
    f.Add("header", &Soldier::header)
        .Add("icon", &Soldier::icon)
        .With(engine::SpriteField{})
        .Add("costCurve", &Soldier::costCurve)
        .Add("damageCurve", &Soldier::damageCurve)
        .Add("rangeCurve", &Soldier::rangeCurve)
        .Add("attackSpeedCurve", &Soldier::attackSpeedCurve)
        .Add("level", &Soldier::level)
        .Add("tr", &Soldier::tr)
        .Add("anim", &Soldier::anim)
        .Add("sphereCollider", &Soldier::sphereCollider)
        .Add("gun", &Soldier::gun)
        .Add("range1", &Soldier::range1)
        .Add("range2", &Soldier::range2)
        .Add("nearZombies", &Soldier::nearZombies);
}

void Soldier::OnCreate() {
    if (!tr) tr = &transform();
    // A level's zombies fit without growing the list during play, also all of them at once.
    std::size_t room = 32;
    if (const Level* level = Level::scr.Get()) room = std::max(room, level->ZombiesAskedFor());
    nearZombies.reserve(room);
}

void Soldier::Buy() {
    if (Gun* g = gun.Get()) g->Init();
    SetLevelValues();
    sceneObject().SetActive(true);
}

void Soldier::Upgrade() {
    ++level;
    SetLevelValues();
    // With the last damage key at 10, the step from level 9 to 10 sets max.
    max = damageCurve.LastKeyTime() <= static_cast<float>(level);
}

void Soldier::SetLevelValues() {
    damage = LevelInt(damageCurve, level);
    const float range = rangeCurve.Evaluate(static_cast<float>(level));
    if (engine::SphereCollider* sphere = sphereCollider.Get()) sphere->SetRadius(range);
    for (const auto& indicator : {range1, range2})
        if (engine::RectTransform* rt = indicator.Get()) rt->sizeDelta = glm::vec2(2 * range);
    attackSpeed = attackSpeedCurve.Evaluate(static_cast<float>(level));
}

void Soldier::Shoot() {
    if (Gun* g = gun.Get()) g->Shoot(damage, shootDirection);
}

void Soldier::SetShooting(bool shoot, float speed) {
    if (engine::Animator* a = anim.Get()) {
        a->SetBool("Shoot", shoot);
        // A negative speed means keep the present one: callers pass -1 when only the flag should
        // change.
        if (speed >= 0) a->speed = speed;
    }
}

void Soldier::OnUpdate() {
    if (nearZombies.empty()) {
        SetShooting(false, 1);
        return;
    }
    // First in, first out: the zombie that came first is the target until it leaves or dies. The dead
    // are dropped only from the front, one per frame, and that frame does not shoot.
    ZombieController* target = nearZombies.front().Get();
    if (!target || target->IsDead()) {
        nearZombies.erase(nearZombies.begin());
        SetShooting(false, -1);
        return;
    }
    if (engine::Animator* a = anim.Get()) a->speed = attackSpeed;

    engine::Transform& self = tr ? *tr : transform();
    const glm::vec3 at = target->tr ? target->tr->Position() : target->transform().Position();
    const glm::vec3 d = engine::Normalized(at - self.Position());
    shootDirection = d;
    direction = glm::vec3(d.x, 0, d.z);
    // Measured before this frame's turn, so the shooting decision below uses the facing the
    // soldier had on entry. With the target straight overhead the flat direction is zero, the
    // angle comes out as 0 and the soldier still shoots.
    angle = AngleBetween(direction, self.Forward());
    // A target straight above or below gives no way to face; the soldier keeps its facing then.
    if (glm::dot(direction, direction) > 0) {
        // At 60 frames per second the weight is 12 / 60 = 0.2 of the remaining turn. A frame
        // longer than 1/12 second would give more than 1 and swing past the target, hence the cap.
        const float weight = std::min(kTurnRate * engine::Time::DeltaTime(), 1.0f);
        self.SetRotation(Nlerp(self.Rotation(), engine::LookRotation(direction), weight));
    }
    SetShooting(angle < kAimAngle, -1);
}

void Soldier::OnTriggerEnter(engine::Collider& other) {
    if (ZombieController* z = ZombieOf(other)) nearZombies.emplace_back(z);
}

void Soldier::OnTriggerExit(engine::Collider& other) {
    ZombieController* z = ZombieOf(other);
    if (!z) return;
    // The zombie may already be gone from the list, since OnUpdate drops dead ones from the front
    // without waiting for an exit event. Erasing in place keeps the others in arrival order, which
    // decides the next target.
    const auto it = std::find(nearZombies.begin(), nearZombies.end(), z);
    if (it != nearZombies.end()) nearZombies.erase(it);
}
