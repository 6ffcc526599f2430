/*
 * Runs a zombie from the pool to its death. Spawn places it, picks its variant and activates it;
 * OnUpdate then sends the agent to the base and drives the animator, with the trigger callbacks
 * deciding between running and attacking. GetDamage takes hits off the variant's health and calls
 * Die at 0 or less. Die sets the dead flag, which stops updates and further hits, books the death
 * and starts the coin flight, whose arrival pays the reward. Stats are read from the active
 * variant, so Spawn must have chosen one first.
 */
#include "game/enemies/ZombieController.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/VectorMath.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/LevelRewards.h"
#include "game/economy/UIController.h"
#include "game/economy/UIMoveManager.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/core/GameSounds.h"

using StandardAssets::SA;

namespace {

bool LevelBeingPlayed() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->UpdateCheck();
}

// The normalised linear blend of two rotations, the short way round.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float weight) {
    // A quaternion and its negative are the same rotation, so the sign giving the shorter arc is
    // used. This also keeps the blend of two unit rotations away from length 0, which could not be
    // normalised.
    if (glm::dot(from, to) < 0) to = -to;
    const glm::quat q(from.w + (to.w - from.w) * weight, from.x + (to.x - from.x) * weight,
                      from.y + (to.y - from.y) * weight, from.z + (to.z - from.z) * weight);
    return glm::normalize(q);
}

} // namespace

void ZombieController::Fields(engine::FieldList<ZombieController>& f) {
    f.Add("tr", &ZombieController::tr)
        .Add("type", &ZombieController::type)
        .Add("agent", &ZombieController::agent)
        .Add("col", &ZombieController::col)
        .Add("zombies", &ZombieController::zombies)
        .Add("speedModifier", &ZombieController::speedModifier);
}

void ZombieController::OnCreate() {
    if (!tr) tr = &transform();
    // The callback holds a Ref and tests it, so coins that land after the controller is gone pay
    // nothing.
    engine::Ref<ZombieController> self(this);
    coinArrived.Add([self] {
        if (ZombieController* z = self.Get()) z->EarnMoney();
    });
}

Zombie* ZombieController::ActiveZombie() const {
    return activeZombie.Get();
}

void ZombieController::Init() {
    tr->Owner().SetActive(false);
}

void ZombieController::Spawn(ZombieType _type, ZombieBase& _myBase, const glm::vec3& position) {
    type = _type;
    myBase = &_myBase;

    tr->SetPosition(position);
    if (PlayerBase* base = PlayerBase::scr.Get()) {
        // Upright: the base is looked at from the zombie's own height.
        glm::vec3 look = base->BasePosition() - position;
        look.y = 0;
        // A zombie standing exactly above or below the base has no level direction to look in and
        // keeps its rotation.
        if (glm::length(look) > 0.00001f) tr->SetRotation(engine::LookRotation(look));
    }

    // A negative type turns into a huge unsigned index, so the one upper bound check below catches
    // it too.
    const auto index = static_cast<std::size_t>(type);
    Zombie* shown = index < zombies.size() ? zombies[index].Get() : nullptr;
    if (!shown) {
        engine::Log::Error("Zombie '" + tr->Owner().name + "' has no variant for type " +
                           engine::EnumName(type) + "; the first variant is shown");
        // With no variants at all this stays null: the zombie then has no stats, stays where it is
        // and ignores hits.
        shown = zombies.empty() ? nullptr : zombies[0].Get();
    }
    // Hidden before the chosen variant is shown, because the two are the same object when the
    // first variant is chosen.
    if (!zombies.empty() && zombies[0]) zombies[0]->sceneObject().SetActive(false);
    if (shown) shown->sceneObject().SetActive(true);
    activeZombie = shown;

    if (agent && shown) {
        agent->radius = shown->radius;
        agent->avoidancePriority = shown->priority;
    }
    // Activated last, so the zombie appears already in place, turned, and with its variant and
    // agent values set.
    tr->Owner().SetActive(true);
}

void ZombieController::OnUpdate() {
    if (dead) return;
    Zombie* z = activeZombie.Get();
    engine::Animator* animator = z ? z->animator.Get() : nullptr;
    const glm::vec3 own = tr->Position();

    if (LevelBeingPlayed() && z) {
        PlayerBase* base = PlayerBase::scr.Get();
        target = base ? base->BasePosition() : own;
        // Keeping the zombie's own height makes the direction to the base level, so the turn below
        // does not tilt the body.
        target.y = own.y;
        run = !nearPlayerBase;
        const float speed = z->Speed();
        // Playback follows walking speed. With speed 2, modifier 0.5 and attack factor 1.5, the
        // run plays at 1 and the attack at 1.5.
        animatorSpeed = speed * speedModifier;
        if (agent) agent->speed = speed;
        if (animator) {
            animator->SetBool("Run", run);
            animator->SetBool("Attack", !run);
            animator->speed = run ? animatorSpeed : animatorSpeed * z->AttackSpeed();
        }
        if (!run) {
            // Turns toward the base while hitting it; while running the agent turns the zombie.
            const glm::vec3 look = target - own;
            if (glm::length(look) > 0.00001f) {
                // The share of the remaining turn made this frame: about 0.17 at 60 frames per
                // second. From 0.1 seconds per frame upward it is capped at 1, so a slow frame
                // completes the turn without overshooting.
                const float weight = std::min(10.0f * engine::Time::DeltaTime(), 1.0f);
                tr->SetRotation(Nlerp(tr->Rotation(), engine::LookRotation(look), weight));
            }
        }
    } else {
        // No level being played: stand where it is, in the state neither parameter selects.
        target = own;
        // animatorSpeed still holds the last value worked out during play, or 0 if there was none
        // yet.
        if (animator) {
            animator->SetBool("Run", false);
            animator->SetBool("Attack", false);
            animator->speed = animatorSpeed;
        }
    }
    if (!agent) return;
    // Standing, the zombie drops its path rather than walking to where it is: the crowd would go on
    // spreading a group that has reached its goal, and the zombies would drift.
    if (LevelBeingPlayed())
        agent->SetDestination(target);
    else
        agent->ResetPath();
}

void ZombieController::OnTriggerEnter(engine::Collider& other) {
    // Only the flag changes here; the next OnUpdate switches from running to attacking.
    if (other.sceneObject().CompareTag("PlayerBase")) nearPlayerBase = true;
}

void ZombieController::OnTriggerExit(engine::Collider& other) {
    if (other.sceneObject().CompareTag("PlayerBase")) nearPlayerBase = false;
}

void ZombieController::Damage() {
    Zombie* z = activeZombie.Get();
    if (PlayerBase* base = PlayerBase::scr.Get(); base && z) base->GetDamage(z->Damage());
}

void ZombieController::ChangeAttack() {}

void ZombieController::GetDamage(int damage) {
    if (!SA::IsGame()) return;
    // A dead zombie's collider is off; a second hit of the same step finds it dead and counts nothing.
    if (dead) return;
    Zombie* z = activeZombie.Get();
    if (!z) return;
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    // Health() fills the variant from its curve on first use, so a hit right after the spawn is
    // taken off full health.
    z->SetHealth(z->Health() - damage);
    if (z->blood) z->blood->Play();
    if (z->highlight) z->highlight->HitFlash();
    if (z->Health() <= 0) Die();
}

void ZombieController::Die() {
    if (dead) return;
    Zombie* z = activeZombie.Get();
    SA::PlayHaptic(SA::HapticTypes::MediumImpact);
    GameSounds::Play(GameSound::ZombieDeath);
    if (z && z->soul) z->soul->Play();
    // Set before the death is booked, since booking can end the wave or the level; a call that
    // comes back to Die meanwhile returns at the top.
    dead = true;
    if (LevelRewards* rewards = LevelRewards::scr.Get()) rewards->AddKill();
    if (ZombieBase* base = myBase.Get()) base->RemoveZombie(*this);
    if (col) col->SetEnabled(false);
    if (agent) agent->SetEnabled(false);
    StartCoinFlight();
    // activeZombie is kept after death, because EarnMoney still reads the reward from it when the
    // coins land.
    if (z) z->Die(Zombie::DeathType::Fly);
}

void ZombieController::StartCoinFlight() {
    UIController* hud = UIController::scr.Get();
    UIMoveManager* flights = UIMoveManager::scr.Get();
    if (!flights) {
        // No interface to fly across: the coins are paid at once.
        EarnMoney();
        return;
    }
    const glm::vec3 end = hud && hud->coinText ? hud->coinText->transform().Position() : glm::vec3(0.0f);
    // Without a main camera the flight starts and ends at the counter, and the coins are still
    // paid through the same arrival event.
    glm::vec3 start = end;
    if (engine::Camera* camera = engine::Camera::Main()) {
        start = camera->WorldToScreenPoint(tr->Position());
        start.z = end.z; // the path lies in the plane of the interface
    }
    flights->StartMove(start, end, 1, 0, coinArrived);
}

void ZombieController::EarnMoney() {
    Zombie* z = activeZombie.Get();
    UIController* hud = UIController::scr.Get();
    // Without a variant or the interface, nothing is paid and nothing is added to the level's
    // rewards.
    if (!z || !hud) return;
    GameSounds::Play(GameSound::CoinArrival);
    // Five times the reward until the player has pressed an upgrade button once.
    const int m = SA::SaveData && SA::SaveData->tutorial2Learned ? 1 : 5;
    // The counter and the level's rewards receive the same amount: a reward of 12 pays 60 before
    // the first upgrade press and 12 after it. Missing save data counts as not pressed yet.
    hud->UpdateMoney(z->Reward() * m);
    if (LevelRewards* rewards = LevelRewards::scr.Get()) rewards->AddCoins(z->Reward() * m);
}
