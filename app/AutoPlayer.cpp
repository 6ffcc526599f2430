#include "app/AutoPlayer.h"

#include <cmath>
#include <limits>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/core/Template.h"
#include "game/ui/ButtonClick.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace {

constexpr double kThinkEvery = 0.4; // seconds of real time between decisions
constexpr int kSwipeFrames = 6;      // a swipe is fed over this many frames
constexpr float kSwipeLength = 240;  // pixels
constexpr float kTooClose = 60;      // pixels: a zombie this near the car is passed over for a farther one
const char* const kUpgrades[] = {"Canvas/Menu/pan_safeArea/Upgrades/Damage Button/Frame",
                                 "Canvas/Menu/pan_safeArea/Upgrades/Health Button/Frame",
                                 "Canvas/Menu/pan_safeArea/Upgrades/Speed Button/Frame"};

void CollectMarketButtons(engine::SceneObject& o, std::vector<engine::SceneObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (o.GetComponent<StandardAssets::ButtonClick>()) out.push_back(&o);
    for (const auto& child : o.Children()) CollectMarketButtons(*child, out);
}

void CollectTagged(engine::SceneObject& o, const std::string& tag, std::vector<engine::SceneObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (o.tag == tag) out.push_back(&o);
    for (const auto& child : o.Children()) CollectTagged(*child, tag, out);
}

std::vector<engine::SceneObject*> Tagged(const std::string& tag) {
    std::vector<engine::SceneObject*> out;
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots()) CollectTagged(*root, tag, out);
    return out;
}

} // namespace

bool AutoPlayer::TapIfShown(const std::string& path) {
    engine::SceneObject* o = engine::EventSystem::FindObject(path);
    if (!o || !o->ActiveInHierarchy()) return false;
    return engine::EventSystem::Tap(path);
}

void AutoPlayer::BeforeFrame(double realTime) {
    if (swipeFrames_ > 0) {
        // Keep feeding the swipe in progress: the finger moves, then lifts.
        --swipeFrames_;
        const float f = static_cast<float>(kSwipeFrames - swipeFrames_) / kSwipeFrames;
        const glm::vec2 p(atX_ + swipeX_ * f, atY_ + swipeY_ * f);
        if (swipeFrames_ == 0) engine::Input::FeedPointerUp(p);
        else engine::Input::FeedPointerMove(p);
        return;
    }
    if (realTime < nextDecision_) return;
    nextDecision_ = realTime + kThinkEvery;
    if (TapIfShown("Canvas/Win/pan_safeArea/Next Button") ||
        TapIfShown("Canvas/Lose/pan_safeArea/Retry Button")) {
        upgradedInMenu_ = false;
        return;
    }
    engine::SceneObject* menu = engine::EventSystem::FindObject("Canvas/Menu");
    if (menu && menu->ActiveInHierarchy()) {
        // One upgrade attempt per menu visit, in turn; a refused one costs nothing.
        if (!upgradedInMenu_ && TapIfShown(kUpgrades[upgradeTurn_ % 3])) {
            upgradedInMenu_ = true;
            ++upgradeTurn_;
            return;
        }
        if (TapIfShown("Canvas/Menu/pan_safeArea/Start Button")) upgradedInMenu_ = false;
        return;
    }
    if (TryTower()) return;
    SwipeTowardZombies();
}

bool AutoPlayer::TryTower() {
    // The market open: buy when the button takes it, else close it again.
    engine::SceneObject* dialog = engine::EventSystem::FindObject("Canvas/Tower Market/Dialog");
    if (dialog && dialog->ActiveInHierarchy()) {
        engine::SceneObject* buy = engine::EventSystem::FindObject("Canvas/Tower Market/Dialog/Window/Buy Button");
        auto* image = buy ? buy->GetComponent<engine::Image>() : nullptr;
        const bool greyed = image && image->color.a < 0.99f && image->color.r < 0.6f;
        if (!greyed && TapIfShown("Canvas/Tower Market/Dialog/Window/Buy Button")) return true;
        return TapIfShown("Canvas/Tower Market/Dialog/Window/Close Button");
    }
    // Now and then, a plot's market button in the level.
    if (static_cast<int>(nextDecision_ / kThinkEvery) % 12 != 0) return false;
    std::vector<engine::SceneObject*> buttons;
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots())
        if (root->name != "Canvas") CollectMarketButtons(*root, buttons);
    if (buttons.empty()) return false;
    const auto pick = buttons[static_cast<std::size_t>(nextDecision_ * 7) % buttons.size()];
    return engine::EventSystem::Tap(engine::HierarchyPath(*pick));
}

void AutoPlayer::SwipeTowardZombies() {
    engine::Camera* camera = engine::Camera::Main();
    const auto cars = Tagged("Player");
    if (!camera || cars.empty()) return;
    const glm::vec3 car = camera->WorldToScreenPoint(cars.front()->transform().Position());
    // The nearest zombie that is not already at the car: the car only hurts what it drives into.
    glm::vec2 best(0);
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::SceneObject* z : Tagged("Zombie")) {
        const glm::vec3 p = camera->WorldToScreenPoint(z->transform().Position());
        if (p.z <= 0) continue;
        const glm::vec2 d(p.x - car.x, p.y - car.y);
        const float distance = d.x * d.x + d.y * d.y;
        if (distance > kTooClose * kTooClose && distance < bestDistance) {
            bestDistance = distance;
            best = d;
        }
    }
    const bool stuck = std::abs(car.x - lastCarX_) < 4 && std::abs(car.y - lastCarY_) < 4;
    lastCarX_ = car.x;
    lastCarY_ = car.y;
    if (bestDistance == std::numeric_limits<float>::max()) {
        // Nothing to chase: keep moving, back the way it came.
        if (stuck) Swipe(-lastDx_, -lastDy_);
        return;
    }
    // Along the screen axis with the larger distance: the grid only moves straight. A car that did not
    // move on the last swipe tries the other axis.
    bool horizontal = std::abs(best.x) > std::abs(best.y);
    if (stuck && (horizontal ? lastDx_ != 0 : lastDy_ != 0)) horizontal = !horizontal;
    Swipe(horizontal ? std::copysign(kSwipeLength, best.x) : 0, horizontal ? 0 : std::copysign(kSwipeLength, best.y));
}

void AutoPlayer::Swipe(float dx, float dy) {
    if (dx == 0 && dy == 0) dy = kSwipeLength;
    swipeX_ = dx;
    swipeY_ = dy;
    lastDx_ = dx;
    lastDy_ = dy;
    atX_ = engine::Screen::Width() * 0.5f;
    atY_ = engine::Screen::Height() * 0.35f;
    engine::Input::FeedPointerDown({atX_, atY_});
    swipeFrames_ = kSwipeFrames;
}
