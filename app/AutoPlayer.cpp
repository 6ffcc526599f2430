#include "app/AutoPlayer.h"

#include <cmath>
#include <limits>

#include "engine/canvas/EventSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace {

constexpr double kThinkEvery = 0.4; // seconds of real time between decisions
constexpr int kSwipeFrames = 6;      // a swipe is fed over this many frames
constexpr float kSwipeLength = 240;  // pixels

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
    if (TapIfShown("Canvas/Win/Next Button") || TapIfShown("Canvas/Lose/Retry Button") ||
        TapIfShown("Canvas/Menu/Start Button"))
        return;
    SwipeTowardNearestZombie();
}

void AutoPlayer::SwipeTowardNearestZombie() {
    engine::Camera* camera = engine::Camera::Main();
    const auto cars = Tagged("Player");
    if (!camera || cars.empty()) return;
    const glm::vec3 car = camera->WorldToScreenPoint(cars.front()->transform().Position());
    glm::vec2 best(0);
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::SceneObject* z : Tagged("Zombie")) {
        const glm::vec3 p = camera->WorldToScreenPoint(z->transform().Position());
        if (p.z <= 0) continue;
        const glm::vec2 d(p.x - car.x, p.y - car.y);
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = d;
        }
    }
    if (bestDistance == std::numeric_limits<float>::max()) return;
    // Along the screen axis with the larger distance: the grid only moves straight.
    const bool horizontal = std::abs(best.x) > std::abs(best.y);
    swipeX_ = horizontal ? std::copysign(kSwipeLength, best.x) : 0;
    swipeY_ = horizontal ? 0 : std::copysign(kSwipeLength, best.y);
    atX_ = engine::Screen::Width() * 0.5f;
    atY_ = engine::Screen::Height() * 0.35f;
    engine::Input::FeedPointerDown({atX_, atY_});
    swipeFrames_ = kSwipeFrames;
}
