#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class Healthbar;

// The player's base: the goal of every zombie. It holds the base's health and shows it, changes its
// look when play begins, and loses the level when its health runs out. Its trigger volume, tagged
// "PlayerBase", is what the zombies stop and attack in.
class PlayerBase : public engine::Component {
public:
    static engine::Ref<PlayerBase> scr;

    engine::Ref<engine::Transform> tr; // the zombies walk to its position and face it
    engine::Ref<Healthbar> healthbar;
    engine::Ref<engine::SceneObject> open;   // the look before play
    engine::Ref<engine::SceneObject> closed; // the look during play
    // Full health until the health upgrade sets it (a scene without the upgrades).
    std::int32_t startHealth = 100;

    // Shows the look of play.
    void ChangeView();
    // Restores full health from the health upgrade: the curve at the saved health level.
    void UpdateStats(const engine::Curve& healthUpgradeCurve);
    // One hit; counts only while a level is being played. Loses the level at 0 or less.
    void GetDamage(int damage);

    int Health() const { return health; }
    int BaseHealth() const { return baseHealth; }
    glm::vec3 BasePosition() const;

    static void Fields(engine::FieldList<PlayerBase>& f);

    void OnCreate() override;

private:
    void SetFullHealth(int fullHealth);

    std::int32_t health = 0;     // may fall below 0 at the fatal hit
    std::int32_t baseHealth = 0; // full health
};
