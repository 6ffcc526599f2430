#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// One flying icon of the interface: flies from a start point to an end point along a Bézier curve bent
// to a random side, paced by its speed curve, in real time, and reports its arrival once.
class UIMover : public engine::Component {
public:
    engine::Curve speedCurve; // elapsed fraction of the flight (0..1) -> position on the path (0..1)
    bool active = false;      // a flight is in progress

    // Keeps the own transform for the flights.
    void Init();
    // Starts a flight now; a flight under way is dropped without its arrival.
    void StartMove(const glm::vec3& start, const glm::vec3& end, float duration,
                   const engine::Event& onReached);
    // Advances the flight by one frame of real time.
    void Move();

    // Half-width of the sideways displacement of the control point, in the path's units (pixels).
    float Radius() const { return r; }
    const glm::vec3& Mid() const { return mid; }

    static void Fields(engine::FieldList<UIMover>& f);

private:
    glm::vec3 GetRadomMid(const glm::vec3& start, const glm::vec3& end) const;

    engine::Ref<engine::Transform> tr;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec3 mid{0.0f};
    float duration = 0;      // seconds
    engine::Event onReached; // invoked once when the flight ends
    float r = 400;
    float t = 0; // elapsed fraction of the flight
};
