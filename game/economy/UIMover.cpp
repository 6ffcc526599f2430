#include "game/economy/UIMover.h"

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/VectorMath.h"
#include "game/economy/CurveManager.h"

void UIMover::Fields(engine::FieldList<UIMover>& f) {
    f.Add("speedCurve", &UIMover::speedCurve).Add("active", &UIMover::active);
}

void UIMover::Init() {
    tr = &transform();
}

void UIMover::StartMove(const glm::vec3& from, const glm::vec3& to, float seconds,
                        const engine::Event& reached) {
    if (!tr) Init();
    sceneObject().SetActive(true);
    // The points are world positions of the interface (screen pixels on a screen-space canvas).
    tr->SetPosition(from);
    t = 0;
    start = from;
    end = to;
    duration = seconds;
    onReached = reached; // the earlier flight's arrival is dropped with it
    mid = GetRadomMid(from, to);
    active = true;
}

glm::vec3 UIMover::GetRadomMid(const glm::vec3& from, const glm::vec3& to) const {
    const glm::vec3 d = to - from;
    const glm::vec3 n = engine::Normalized(d);
    // Right-hand perpendicular of the path in the screen plane.
    const glm::vec3 side = glm::cross(n, engine::kForward);
    engine::Random& random = engine::Random::Shared();
    const float a = random.Range(0.0f, 0.5f);
    const float o = random.Range(-r, r);
    return from + d * a + side * o;
}

void UIMover::Move() {
    if (!active) return;
    // A flight without a positive duration ends on its first frame.
    t += duration > 0 ? engine::Time::UnscaledDeltaTime() / duration : 1.0f;
    const float v = speedCurve.Evaluate(t);
    tr->SetPosition(CurveManager::Curve(start, mid, end, v));
    if (t >= 1) {
        active = false;
        sceneObject().SetActive(false);
        if (!onReached.Empty()) onReached.Invoke();
    }
}
