#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/animation/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"

class Car;
class GridMovement;

// The player's car: its ramming damage and travel speed, the car model in use, and the visible parts
// that show the saved upgrade levels (armour for health, a weapon for damage, wheel colours for speed).
// It turns to each move's direction, plays the run and bump looks, and while moving damages every
// zombie it runs into.
class Player : public engine::Component {
public:
    static engine::Ref<Player> scr;

    engine::Ref<engine::Transform> tr; // the car root; turned to the move direction
    engine::Ref<GridMovement> gridMovement;
    engine::Ref<engine::ClipPlayer> anim;                           // plays "Run" and "Bump"
    engine::Ref<engine::ParticleEffect> wallHitParticle;            // played at a bump
    std::vector<std::shared_ptr<engine::Material>> armorMaterials1; // per tier, health parts 3 and above
    std::vector<std::shared_ptr<engine::Material>> armorMaterials2; // per tier, health parts 0, 1 and 2
    std::vector<std::shared_ptr<engine::Material>> wheelMaterials;  // per tier, the wheels
    std::vector<engine::Ref<Car>> cars;                             // the car models; carIndex is in use
    engine::Ref<Car> activeCar;                                     // cars[carIndex], set by UpdateStats
    std::int32_t carIndex = 0;
    std::int32_t damage = 0; // dealt to a zombie the moving car runs into
    float speed = 0;         // world units per second
    bool moving = false;     // from a move's start to its end

    // Recomputes damage and speed and brings the parts up to the saved levels: the first call builds
    // them all without animation, later calls apply the levels that changed.
    void UpdateStats();
    void StartMoving();
    void StopMoving();
    // Shows car model `index` and hides the one shown before; an index outside the list changes nothing.
    void ChangeCar(int index);

    static void Fields(engine::FieldList<Player>& f);

    // The curves the stats come from: the upgrade controller's. Null where a scene has no upgrade
    // controller: the stat keeps its designer-set value.
    static const engine::Curve* DamageCurve();
    static const engine::Curve* SpeedCurve();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    // Ramming: a zombie whose hit volume the moving car's trigger volume meets takes `damage`.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ActivateHealthPart(int level, bool animate);
    void ActivateDamagePart(int level, bool animate);
    void ActivateSpeedPart(int level, bool animate);
    void TurnToDirection();

    std::int32_t oldIndex = 0;
    std::int32_t oldHealthLevel = 0;
    std::int32_t lastHealthIndex = 0; // the health part the next health step shows
    std::int32_t healthPartLevel = 0; // the material tier the next health step uses
    std::int32_t oldDamageLevel = 0;
    std::int32_t oldSpeedLevel = 0;
    bool firstStateUpdate = true;
    glm::vec3 previousDirection{0.0f}; // the move direction at the last stop
};
