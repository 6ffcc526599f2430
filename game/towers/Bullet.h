#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

// One pooled bullet of a gun. It flies straight along its own forward axis at a constant speed, passes
// through everything but zombies, and stops at the first zombie it touches, hurting it, or after two
// seconds of flight. A stopped bullet stays visible where it is for a quarter of a second, then goes back
// under its gun's magazine and to the end of its gun's free list.
class Bullet : public engine::Component {
public:
    static constexpr float kFlightTime = 2;      // seconds of flight before a bullet that hit nothing stops
    static constexpr float kReturnDelay = 0.25f; // seconds a stopped bullet stays before it returns

    engine::Ref<engine::Transform> tr; // the bullet's root, which flies
    engine::Ref<engine::Collider> col; // the bullet's trigger volume

    // Launches the bullet from `startPositon` along `direction`: it leaves its parent and flies in world
    // space until it stops, then returns under `_returnParent` and to the end of `_bulletList`.
    void Fly(const glm::vec3& startPositon, const glm::vec3& direction, int _damage, float _speed,
             engine::Transform& _returnParent, std::vector<engine::Ref<Bullet>>& _bulletList);
    // The list this bullet returns to is going away (its gun is destroyed): the bullet will not return.
    void ForgetList() { bulletList = nullptr; }

    bool Flying() const { return fly; }
    float FlightTime() const { return t; }
    int Damage() const { return damage; }

    static void Fields(engine::FieldList<Bullet>& f);

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Transform& Root() const;
    void Hit();
    void Deactivate();

    std::int32_t damage = 0;
    float speed = 0; // units per second
    engine::Ref<engine::Transform> returnParent;
    std::vector<engine::Ref<Bullet>>* bulletList = nullptr; // the gun's free list; its gun outlives it
    float t = 0;                                            // seconds flown in this flight
    bool fly = false;
};
