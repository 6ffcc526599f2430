/*
 * Runs the player's car: picks the model, fits its parts to the saved upgrade levels, and reacts
 * to moving, stopping and hitting zombies. UpdateStats is the centre: it sets activeCar from
 * carIndex, reads the levels, sets damage and speed from the upgrade curves and passes changed
 * levels to the three Activate methods, which rely on activeCar being set. StartMoving hands speed
 * on to gridMovement and OnTriggerEnter deals damage, so both work with what the last UpdateStats
 * left.
 */
#include "game/player/Player.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/Collider.h"
#include "game/core/GameSounds.h"
#include "game/core/SA.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/ZombieController.h"
#include "game/player/Car.h"
#include "game/player/GridMovement.h"

using StandardAssets::SA;

engine::Ref<Player> Player::scr;

namespace {
// The designer's lists must cover every level the upgrades reach; a short list is a content mistake,
// reported instead of read past.
template <class T> const T* At(const std::vector<T>& list, int index, const char* what, const Player& p) {
    // Returns a pointer into the caller's list, or null after logging. The element itself can be
    // an empty reference, so callers that use the object test both.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        return &list[static_cast<std::size_t>(index)];
    engine::Log::Error("Player '" + p.sceneObject().name + "': " + what + " has no entry " +
                       std::to_string(index) + " (it has " + std::to_string(list.size()) + ")");
    return nullptr;
}
} // namespace

void Player::Fields(engine::FieldList<Player>& f) {
    f.Add("tr", &Player::tr)
        .Add("gridMovement", &Player::gridMovement)
        .Add("anim", &Player::anim)
        .Add("wallHitParticle", &Player::wallHitParticle)
        .Add("armorMaterials1", &Player::armorMaterials1)
        .Add("armorMaterials2", &Player::armorMaterials2)
        .Add("wheelMaterials", &Player::wheelMaterials)
        .Add("cars", &Player::cars)
        .Add("carIndex", &Player::carIndex)
        .Add("damage", &Player::damage)
        .Add("speed", &Player::speed)
        .Add("moving", &Player::moving);
}

const engine::Curve* Player::DamageCurve() {
    const UpgradeController* upgrades = UpgradeController::scr.Get();
    return upgrades ? &upgrades->damageUpgradeCurve : nullptr;
}
const engine::Curve* Player::SpeedCurve() {
    const UpgradeController* upgrades = UpgradeController::scr.Get();
    return upgrades ? &upgrades->speedUpgradeCurve : nullptr;
}

void Player::OnCreate() {
    scr = this;
    if (!tr) tr = &transform();
    // Content has no editor to run the field hook, so the designer's model choice is applied when built.
    if (carIndex != oldIndex) ChangeCar(carIndex);
}

void Player::OnStart() {
    // The upgrade controller builds the parts before its first frame; a scene without one still shows
    // the saved levels. A second first-frame call changes nothing, as no level has changed.
    if (firstStateUpdate) UpdateStats();
}

void Player::OnUpdate() {
    if (moving) TurnToDirection();
}

void Player::TurnToDirection() {
    if (tr && gridMovement) tr->SetRotation(engine::LookRotation(gridMovement->Direction()));
}

void Player::UpdateStats() {
    const auto* car = At(cars, carIndex, "cars", *this);
    activeCar = car ? *car : engine::Ref<Car>();
    // Leaving here keeps firstStateUpdate true, so the first call that finds a car still does the
    // full set-up.
    if (!activeCar) return;
    // A default-built save stands in when none is loaded, so the levels below are its starting
    // values.
    const StandardAssets::SaveData fresh;
    const StandardAssets::SaveData& save = SA::SaveData ? *SA::SaveData : fresh;
    // The levels within the upgrades' range, so that a damaged save cannot make the loop below endless.
    const int healthLevel = SA::SaveData ? UpgradeController::PlayLevel(0) : save.healthLevel;
    const int damageLevel = SA::SaveData ? UpgradeController::PlayLevel(1) : save.damageLevel;
    const int speedLevel = SA::SaveData ? UpgradeController::PlayLevel(2) : save.speedLevel;
    if (const engine::Curve* c = DamageCurve()) damage = c->EvaluateWhole(static_cast<float>(damageLevel));
    if (const engine::Curve* c = SpeedCurve()) speed = c->Evaluate(static_cast<float>(speedLevel));

    if (firstStateUpdate) {
        // Each call shows the part chosen by the call before it, so the levels must be gone
        // through from 0 up; jumping to the saved level would leave out the parts in between.
        if (healthLevel >= 1)
            for (int k = 0; k <= healthLevel; ++k) ActivateHealthPart(k, false);
        if (damageLevel >= 1) ActivateDamagePart(damageLevel, false);
        if (speedLevel >= 1) ActivateSpeedPart(speedLevel, false);
    } else {
        // After the first time only a changed level touches its parts, so a repeated call does not
        // animate them again.
        if (healthLevel != oldHealthLevel) ActivateHealthPart(healthLevel, true);
        if (damageLevel != oldDamageLevel) ActivateDamagePart(damageLevel, true);
        if (speedLevel != oldSpeedLevel) ActivateSpeedPart(speedLevel, true);
    }
    if (activeCar->carHighlight) activeCar->carHighlight->Refresh();
    firstStateUpdate = false;
}

void Player::ActivateHealthPart(int level, bool animate) {
    const auto& parts = activeCar->healthParts;
    if (parts.empty()) {
        engine::Log::Error("Player '" + sceneObject().name + "': the car has no health parts");
        return;
    }
    // The part index and material entry stored by the previous call are used here; those for the
    // next call are stored at the end.
    const int i = lastHealthIndex;
    // Parts 3 and up take the first armour list and always pop; the first three pop only once shown before.
    const bool test = i >= 3;
    const auto* material = At(test ? armorMaterials1 : armorMaterials2, healthPartLevel,
                              test ? "armorMaterials1" : "armorMaterials2", *this);
    if (const auto* part = At(parts, i, "healthParts", *this); part && *part)
        (*part)->Activate(material ? *material : nullptr, animate, test);
    // With 5 parts, level 7 stores index 2 and entry 1: the next call shows part 2 in the material
    // at entry 1, having gone once round the parts.
    const int n = static_cast<int>(parts.size());
    oldHealthLevel = level;
    lastHealthIndex = level % n;
    healthPartLevel = level / n;
}

void Player::ActivateDamagePart(int level, bool /*animate: weapons never flash or pop*/) {
    // All weapons are switched off first, so the one of the old level does not stay beside the new
    // one. The level is the index itself, without wrapping round.
    for (const auto& part : activeCar->damageParts)
        if (part) part->sceneObject().SetActive(false);
    if (const auto* part = At(activeCar->damageParts, level, "damageParts", *this); part && *part)
        (*part)->Activate(nullptr, false, false);
    oldDamageLevel = level;
}

void Player::ActivateSpeedPart(int level, bool animate) {
    if (wheelMaterials.empty()) {
        engine::Log::Error("Player '" + sceneObject().name + "': wheelMaterials is empty");
        return;
    }
    const int m = static_cast<int>(wheelMaterials.size());
    // The division gives each material as many levels as there are materials: with 3, levels 0 to
    // 2 use entry 0 and levels 3 to 5 entry 1.
    const auto* material = At(wheelMaterials, level / m, "wheelMaterials", *this);
    for (const auto& part : activeCar->speedParts)
        if (part && material) part->ChangeMaterial(*material, animate);
    oldSpeedLevel = level;
}

void Player::StartMoving() {
    TurnToDirection();
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    moving = true;
    if (gridMovement) gridMovement->speed = speed;
    if (anim) anim->Play("Run"); // from its start at every move, also when it is playing
    if (activeCar) activeCar->Exhaust(true);
}

void Player::StopMoving() {
    moving = false;
    const glm::vec3 direction = gridMovement ? gridMovement->Direction() : glm::vec3(0.0f);
    // The bump plays only if the direction differs from that at the last stop, so stopping again
    // in the same direction stays quiet. The direction is stored at each stop, bump or not.
    if (!engine::VectorEquals(direction, previousDirection)) {
        SA::PlayHaptic(SA::HapticTypes::MediumImpact);
        GameSounds::Play(GameSound::WallBump);
        if (wallHitParticle) wallHitParticle->Play();
        if (anim) anim->Play("Bump");
    }
    previousDirection = direction;
    if (activeCar) activeCar->Exhaust(false);
}

void Player::ChangeCar(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= cars.size()) return;
    carIndex = index;
    // A negative oldIndex, cast to unsigned, becomes huge and fails the size test, so nothing is
    // hidden. Hiding comes before showing, so a call with the current index leaves that car shown.
    if (static_cast<std::size_t>(oldIndex) < cars.size() && cars[oldIndex])
        cars[oldIndex]->sceneObject().SetActive(false);
    if (cars[carIndex]) cars[carIndex]->sceneObject().SetActive(true);
    oldIndex = carIndex;
}

void Player::OnTriggerEnter(engine::Collider& other) {
    if (!moving || !other.sceneObject().CompareTag("Zombie")) return; // a standing car deals no damage
    if (auto* zombie = other.sceneObject().GetComponent<ZombieController>()) {
        GameSounds::Play(GameSound::RamHit);
        zombie->GetDamage(damage);
    }
}
