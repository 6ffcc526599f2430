#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class NavigationAgent;
} // namespace engine
class Zombie;
class ZombieBase;

// A zombie: walks on the level's navigation surface to the player's base, attacks it while standing in
// the base's trigger volume, takes hits from bullets and the car, and dies when its health runs out:
// it books the death with its base, sends its coins flying to the counter and shows its death look.
// The object carrying it is tagged "Zombie" and holds the hit collider, so whoever touches the collider
// finds the controller on the same object.
class ZombieController : public engine::Component {
public:
    // Also the index of the variant in `zombies`.
    enum class ZombieType : std::int32_t { Zombie1 = 0, Zombie2 = 1, Zombie3 = 2 };

    engine::Ref<engine::Transform> tr;     // the zombie's root
    ZombieType type = ZombieType::Zombie1; // the variant shown; set at spawn
    engine::Ref<engine::NavigationAgent> agent;
    engine::Ref<engine::Collider> col;        // the hit volume
    std::vector<engine::Ref<Zombie>> zombies; // the variants, at the index of their type
    float speedModifier = 1;                  // animation playback speed per unit of walking speed

    bool IsDead() const { return dead; }
    // The variant in use; null before the first spawn.
    Zombie* ActiveZombie() const;

    // Deactivates the zombie's root: into the pool, and again before a spawn.
    void Init();
    // Starts the zombie at `position` as variant `_type`, facing the player's base.
    void Spawn(ZombieType _type, ZombieBase& _myBase, const glm::vec3& position);
    // One attack hit on the player's base: the attack clip's "Damage" event.
    void Damage();
    // The attack clip's "ChangeAttack" event; nothing changes.
    void ChangeAttack();
    // A hit by a bullet or the car. Counts only while a level is being played.
    void GetDamage(int damage);
    void Die();

    static void Fields(engine::FieldList<ZombieController>& f);

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // The coin flight's arrival: the reward, read at that moment.
    void EarnMoney();
    void StartCoinFlight();

    engine::Ref<Zombie> activeZombie;
    glm::vec3 target{0.0f};
    float animatorSpeed = 0;
    bool run = false;
    bool nearPlayerBase = false;
    bool dead = false;
    engine::Ref<ZombieBase> myBase;
    engine::Event coinArrived; // made once: holds EarnMoney
};

constexpr auto EnumEntries(ZombieController::ZombieType) {
    using E = ZombieController::ZombieType;
    return std::array{std::pair{"Zombie1", E::Zombie1}, std::pair{"Zombie2", E::Zombie2},
                      std::pair{"Zombie3", E::Zombie3}};
}
