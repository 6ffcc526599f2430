/*
 * Keeps the base's current and full health and shows both on the health bar. SetFullHealth sets
 * the two together, first from startHealth at creation and later from the upgrade curve, while
 * GetDamage lowers only the current value. A hit that leaves 0 or less ends the level as lost.
 */
#include "game/enemies/PlayerBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/Healthbar.h"
#include "game/core/GameSounds.h"

using StandardAssets::SA;

engine::Ref<PlayerBase> PlayerBase::scr;

void PlayerBase::Fields(engine::FieldList<PlayerBase>& f) {
    f.Add("tr", &PlayerBase::tr)
        .Add("healthbar", &PlayerBase::healthbar)
        .Add("open", &PlayerBase::open)
        .Add("closed", &PlayerBase::closed)
        .Add("startHealth", &PlayerBase::startHealth);
}

void PlayerBase::OnCreate() {
    scr = this;
    if (!tr) tr = &transform();
    SetFullHealth(startHealth);
}

glm::vec3 PlayerBase::BasePosition() const {
    return tr ? tr->Position() : transform().Position();
}

void PlayerBase::ChangeView() {
    if (open) open->SetActive(false);
    if (closed) closed->SetActive(true);
}

void PlayerBase::UpdateStats(const engine::Curve& healthUpgradeCurve) {
    const int level = UpgradeController::PlayLevel(0);
    SetFullHealth(healthUpgradeCurve.EvaluateWhole(static_cast<float>(level)));
}

void PlayerBase::SetFullHealth(int fullHealth) {
    baseHealth = health = fullHealth;
    if (Healthbar* bar = healthbar.Get())
        bar->Set(static_cast<float>(baseHealth), static_cast<float>(baseHealth));
}

void PlayerBase::GetDamage(int damage) {
    if (!SA::IsGame()) return;
    GameSounds::Play(GameSound::BaseHit);
    // Subtracting in 64 bits and clamping keeps a large hit from wrapping round to positive
    // health: -10 less 2147483647 is -2147483657, which is stored as -2147483648.
    const long long left = static_cast<long long>(health) - damage;
    health = static_cast<int>(std::max<long long>(left, std::numeric_limits<int>::min()));
    Healthbar* bar = healthbar.Get();
    if (bar) bar->Set(static_cast<float>(baseHealth), static_cast<float>(health));
    if (health <= 0) {
        // The bar never reads below 0.
        if (bar) bar->Set(static_cast<float>(baseHealth), 0);
        // Without a GameManager in the scene the loss goes straight to SA, so the level still
        // ends.
        if (GameManager* gm = GameManager::instance.Get())
            gm->Lose();
        else
            SA::EndGame(false, 0, false, true);
    }
}
