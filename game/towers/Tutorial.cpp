/*
 * Walks the player through one lesson at a time with pointers taken from the HUD. OnStart chooses
 * the step from the learned flags of the saved progress, or disables the component when none
 * applies; OnUpdate then runs that step's method each frame until it clears tutorial. The helpers
 * silently skip a missing HUD or hint, so the steps need no checks for them.
 */
#include "game/towers/Tutorial.h"

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/enemies/Level.h"
#include "game/player/Player.h"
#include "game/towers/FollowOnScreen.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/towers/TowerMarket.h"

using StandardAssets::SA;

namespace {

bool LevelBeingPlayed() {
    const GameManager* gm = GameManager::instance.Get();
    return gm && gm->UpdateCheck();
}

engine::SceneObject* Hint(int index) {
    const UIController* hud = UIController::scr.Get();
    if (!hud || index < 0 || static_cast<std::size_t>(index) >= hud->tutorialObjects.size()) return nullptr;
    return hud->tutorialObjects[static_cast<std::size_t>(index)].Get();
}

void ShowHint(int index, bool shown) {
    if (engine::SceneObject* hint = Hint(index)) hint->SetActive(shown);
}

// Puts a hint on a screen position; the hint keeps its own depth.
void PlaceHint(int index, const glm::vec3& screen) {
    if (engine::SceneObject* hint = Hint(index)) {
        engine::Transform& tr = hint->transform();
        tr.SetPosition({screen.x, screen.y, tr.Position().z});
    }
}

} // namespace

void Tutorial::OnStart() {
    // The steps dereference SaveData without a check, so it must exist from here on.
    if (!SA::SaveData) SA::SaveData = std::make_shared<StandardAssets::SaveData>();
    const StandardAssets::SaveData& save = *SA::SaveData;
    Level* level = Level::scr.Get();
    if (!save.tutorial3Learned && level) {
        // The first active tower of the level, in hierarchy order.
        t = level->sceneObject().GetComponentInChildren<Tower>();
    }
    // The first two lessons need no tower; the third runs only if one was found in the level.
    if (!save.tutorial1Learned || !save.tutorial2Learned)
        tutorial = true;
    else
        tutorial = !save.tutorial3Learned && t;
    if (level) level->tutorial = tutorial;
    // The number of learned flags is the step: with swipe and upgrade learned, 1 + 1 + 0 = 2,
    // which is BuyTower.
    if (tutorial)
        tutorialIndex = int(save.tutorial1Learned) + int(save.tutorial2Learned) + int(save.tutorial3Learned);
    else
        SetEnabled(false);
}

void Tutorial::OnUpdate() {
    if (!tutorial) return;
    switch (tutorialIndex) {
    case Swipe:
        SwipeStep();
        break;
    case Upgrade:
        UpgradeStep();
        break;
    case BuyTower:
        TowerStep();
        break;
    default:
        break;
    }
}

void Tutorial::SwipeStep() {
    if (!LevelBeingPlayed()) return;
    ShowHint(kSwipeHint, true);
    const Player* player = Player::scr.Get();
    if (player && player->moving) {
        ShowHint(kSwipeHint, false);
        ShowHint(kUpgradeHint, false);
        SA::SaveData->tutorial1Learned = true;
        tutorial = false;
    }
}

void Tutorial::UpgradeStep() {
    ShowHint(kUpgradeHint, true);
    // This step only waits for the flag and does not set it itself.
    if (SA::SaveData->tutorial2Learned) {
        ShowHint(kUpgradeHint, false);
        tutorial = false;
    }
}

void Tutorial::TowerStep() {
    if (!LevelBeingPlayed()) return;
    Tower* tower = t.Get();
    const Soldier* soldier = tower ? tower->soldier.Get() : nullptr;
    if (!soldier) return; // the plot has not made its soldier yet, or was removed
    const TowerMarket* market = TowerMarket::scr.Get();
    const bool open = market && market->showing;
    const int price = TowerMarket::NextPrice(*soldier);
    if (SA::SaveData->coins < price) {
        // Not yet affordable: the pointer only leads out of the market, so that play goes on.
        ShowHint(kTowerHint, open);
        if (open && market->exit) PlaceHint(kTowerHint, market->exit->transform().Position());
    } else {
        ShowHint(kTowerHint, true);
        glm::vec3 screen;
        // With the market open the pointer goes to the buy button, otherwise to the plot. When
        // ToScreen returns false the hint stays where it last was and screen is not read.
        if (open) {
            if (market->confirm1) PlaceHint(kTowerHint, market->confirm1->transform().Position());
        } else if (FollowOnScreen::ToScreen(tower->transform().Position(), screen)) {
            PlaceHint(kTowerHint, screen);
        }
    }
    // Tested outside both branches: after the purchase NextPrice gives the following level's
    // price, which the coins may not cover, and the lesson must still end. It comes last so that a
    // hint shown above is hidden again.
    if (tower->bought) {
        ShowHint(kTowerHint, false);
        SA::SaveData->tutorial3Learned = true;
        tutorial = false;
    }
}
