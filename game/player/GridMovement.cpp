/*
 * Each frame turns pointer input into a target first and then steps towards it, so an accepted
 * swipe moves the car in the same frame. The flag checkInput arms the evaluation: a press, the
 * last stretch of a move or a refused sideways swipe sets it, and CalculateDirection uses it up.
 * CalculateDirection leaves its result in fixedDirection and targetPos, which StartMoving and the
 * motion step read, so it has to run before StartMoving.
 */
#include "game/player/GridMovement.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/platform/Input.h"
#include "game/core/GameSounds.h"
#include "game/core/SA.h"
#include "game/player/Player.h"
#include "game/ui/ConditionalHideAttribute.h"

using StandardAssets::SA;

namespace {
constexpr float kRayLength = 100;
constexpr float kRayLift = 0.05f; // the ray leaves just above the road
} // namespace

void GridMovement::Fields(engine::FieldList<GridMovement>& f) {
    f.Add("collisionLayer", &GridMovement::collisionLayer)
        .Add("sensitivity", &GridMovement::sensitivity)
        .Add("speed", &GridMovement::speed)
        .Add("stopDistance", &GridMovement::stopDistance)
        .Add("immediateCenter", &GridMovement::immediateCenter)
        .Add("redirect", &GridMovement::redirect)
        .Add("withoutRelease", &GridMovement::withoutRelease)
        .Add("minRedirectDistance", &GridMovement::minRedirectDistance)
        .With(StandardAssets::ConditionalHideAttribute("redirect", true))
        .Add("moving", &GridMovement::moving)
        .Add("swipeCheck", &GridMovement::swipeCheck);
}

void GridMovement::OnStart() {
    tr = &transform();
}

void GridMovement::OnUpdate() {
    CheckMovement();
}

void GridMovement::CheckMovement() {
    if (!tr) tr = &transform();
    using engine::Input;
    // During a move, input is read only if redirect allows turning or the car is near enough to
    // its target to have been armed again.
    if (swipeCheck && (!moving || redirect || checkInput)) {
        if (Input::GetMouseButtonDown(0)) {
            down = Input::MousePosition();
            checkInput = true;
            SA::PlayHaptic(SA::HapticTypes::LightImpact);
            holding = true;
        }
        // A release that falls while this block is skipped leaves holding set, so the button
        // itself is asked as well.
        if (checkInput && holding && Input::GetMouseButton(0)) {
            current = Input::MousePosition();
            if (glm::length(down - current) > sensitivity) {
                CalculateDirection();
                StartMoving();
            }
        }
        if (Input::GetMouseButtonUp(0)) holding = false;
    }

    if (!moving) return;
    glm::vec3 position = tr->Position();
    const glm::vec3 d = targetPos - position;
    const float step = speed * engine::Time::DeltaTime();
    const float squared = glm::dot(d, d);
    // The zero test keeps the division below from dividing by zero, and the step test prevents
    // overshooting. At speed 50 and a frame of 0.02 s the step is 1, so a gap of 0.8 (0.64 against
    // 1) lands exactly on the target.
    if (squared == 0.0f || (step >= 0.0f && squared <= step * step))
        position = targetPos;
    else
        position += d / std::sqrt(squared) * step;
    tr->SetPosition(position);
    remainDistance = glm::length(position - targetPos);
    if (remainDistance < 0.5f) checkInput = true; // the next swipe is taken shortly before arrival
    if (remainDistance < 0.1f) {
        tr->SetPosition(targetPos);
        moving = false;
        StopMoving();
        // The next drag is measured from where the finger is now; otherwise the old starting point
        // stays and the same drag would count again.
        if (withoutRelease) {
            down = Input::MousePosition();
            checkInput = true;
        }
    }
}

void GridMovement::CalculateDirection() {
    distance = 0;
    checkInput = false; // each evaluation uses up the arming
    // At unit length the two components cannot both exceed 0.75 in size. A swipe of (0.6, 0.8)
    // passes only the forward test, while (0.7, 0.71) passes forward and then right, and ends as
    // right.
    slideDirection = engine::Normalized(current - down);
    const glm::vec3 s = slideDirection;
    // Later tests overwrite earlier ones, so near a diagonal the horizontal direction wins.
    if (s.y > 0 && s.x >= -0.75f && s.x <= 0.75f) preCalc = engine::kForward;
    if (s.y < 0 && s.x > -0.75f && s.x < 0.75f) preCalc = engine::kBack;
    if (s.x < 0 && s.y >= -0.75f && s.y <= 0.75f) preCalc = engine::kLeft;
    if (s.x > 0 && s.y > -0.75f && s.y < 0.75f) preCalc = engine::kRight;

    ray.origin = tr->Position() + engine::kUp * kRayLift;
    ray.direction = preCalc;
    if (engine::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength, collisionLayer.value)) {
        // Returning here keeps the old direction and target, so the car carries on with its
        // present move.
        if (moving && redirect && hit.distance < minRedirectDistance) return;
        distance = hit.distance;
        fixedDirection = preCalc;
        const glm::vec3 p = hit.transform->Position(); // the blocking object's centre, not the hit point
        // With the object at (10, 0, 4), direction (1, 0, 0) and stopDistance 1, the target is (9,
        // 0, 4): the object's centre also sets the line the car ends on.
        targetPos = {p.x - fixedDirection.x * stopDistance, 0.0f, p.z - fixedDirection.z * stopDistance};
    }
    if (immediateCenter) {
        const glm::vec3 here = tr->Position();
        // Only the axis across the direction jumps to the target's line; the axis of travel keeps
        // its value, to be covered by driving.
        tr->SetPosition({std::abs(fixedDirection.z) == 1.0f ? targetPos.x : here.x, here.y,
                         std::abs(fixedDirection.x) == 1.0f ? targetPos.z : here.z});
    }
}

void GridMovement::StartMoving() {
    // The first level teaches forward and back only; a sideways swipe re-arms the input at once.
    if (SA::GetLevel() == 0 && !engine::VectorEquals(fixedDirection, engine::kForward) &&
        !engine::VectorEquals(fixedDirection, engine::kBack)) {
        // The start point down is kept, so the same drag can still become a forward or back swipe
        // while the finger stays down.
        checkInput = true;
        return;
    }
    moving = true;
    // A finger held against a wall starts a move of no length every frame: only a real move sounds.
    if (tr && glm::length(targetPos - tr->Position()) >= 0.1f) GameSounds::Play(GameSound::SwipeStart);
    if (Player* car = Player::scr.Get()) car->StartMoving();
}

void GridMovement::StopMoving() {
    if (Player* car = Player::scr.Get()) car->StopMoving();
}
