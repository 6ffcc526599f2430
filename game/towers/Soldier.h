#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class RectTransform;
class SphereCollider;
} // namespace engine
class Gun;
class ZombieController;

// The soldier on a tower: keeps the zombies inside its range in the order they came, turns toward the
// first of them and, once it faces it within 3 degrees, lets its shooting animation run; each "Shoot"
// event of that clip fires the gun. Its level, raised by the tower market, sets damage, range and rate
// of fire through level curves.
class Soldier : public engine::Component {
public:
    static constexpr float kAimAngle = 3;  // degrees: closer than this to the target, the soldier shoots
    static constexpr float kTurnRate = 12; // blend weight per second of the turn toward the target

    std::string header;                 // the soldier's name in the tower market
    std::string icon;                   // sprite resource of its picture in the tower market
    engine::Curve costCurve;            // coins that level n costs
    engine::Curve damageCurve;          // bullet damage at a level; its last key is the highest level
    engine::Curve rangeCurve;           // range radius at a level, world units
    engine::Curve attackSpeedCurve;     // playback factor of the shooting animation at a level
    std::int32_t level = 0;             // the template's value is the level before the tower is bought
    engine::Ref<engine::Transform> tr;  // turns to aim
    engine::Ref<engine::Animator> anim; // boolean parameter "Shoot"
    engine::Ref<engine::SphereCollider> sphereCollider; // the range, a trigger volume
    engine::Ref<Gun> gun;
    engine::Ref<engine::RectTransform> range1, range2; // range indicators on the ground, 2 × range across
    std::vector<engine::Ref<ZombieController>>
        nearZombies; // in range, in the order they came; may hold dead ones

    bool Max() const { return max; }
    // Makes the gun's pool, applies the level's values and activates the soldier: the tower is bought.
    void Buy();
    // One level up.
    void Upgrade();
    // One shot of the gun along the present aim: the shooting clip's "Shoot" event.
    void Shoot();

    int Damage() const { return damage; }
    float AttackSpeed() const { return attackSpeed; }
    float Angle() const { return angle; }
    const glm::vec3& ShootDirection() const { return shootDirection; }

    static void Fields(engine::FieldList<Soldier>& f);

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void SetLevelValues();
    void SetShooting(bool shoot, float speed);

    bool max = false;
    std::int32_t damage = 0;
    float attackSpeed = 1;
    glm::vec3 direction{0.0f};      // the aim without its height
    glm::vec3 shootDirection{0.0f}; // unit vector from the soldier to the target
    float angle = 0;                // degrees between the horizontal aim and the soldier's facing
};
