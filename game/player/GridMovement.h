#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics.h"
#include "game/player/LayerMask.h"

// The car's swipe movement on the road grid. A swipe picks one of the four horizontal directions; a ray
// finds the next wall or obstacle on `collisionLayer` that way, and the car drives at constant speed to
// `stopDistance` before that object's centre, then waits for the next swipe. It moves its own object,
// the car's root, and tells the car (Player) when a move starts and ends.
//
// The pointer is the engine's primary pointer, in pixels with y upwards.
class GridMovement : public engine::Component {
public:
    LayerMask collisionLayer;      // what the direction ray can hit: the map's walls and obstacles
    float sensitivity = 25;        // pixels a drag must exceed before it counts; not scaled by screen size
    float speed = 50;              // world units per second; the car's speed stat at every move start
    float stopDistance = 1;        // the car stops this far before the centre of what the ray hit
    bool immediateCenter = false;  // put the car on the centre line of its new road at once
    bool redirect = false;         // a new swipe may turn the car while it moves
    bool withoutRelease = false;   // on arrival a held finger starts a new swipe where it is
    float minRedirectDistance = 1; // a redirect is refused when the new blocking object is closer than this
    bool moving = false;
    bool swipeCheck = false; // master switch for swipe input (the game manager, the tower market)

    // The accepted direction of the present or last move: one of the four axis directions once a move
    // was accepted, zero before.
    glm::vec3 Direction() const { return fixedDirection; }
    // The hit distance of the last accepted direction.
    float Distance() const { return distance; }

    // The per-frame step: swipe input, then motion.
    void CheckMovement();
    // Starts the move towards the target, or refuses it on the first level (only forward and back there).
    void StartMoving();
    // Tells the car the move has ended.
    void StopMoving();

    static void Fields(engine::FieldList<GridMovement>& f);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void CalculateDirection();

    bool holding = false; // the primary pointer was pressed (seen here) and not yet released
    engine::Transform* tr = nullptr;
    bool checkInput = false; // a swipe may be evaluated now
    glm::vec3 down{0.0f};    // pointer position where the present swipe began
    glm::vec3 current{0.0f}; // latest pointer position while held
    glm::vec3 slideDirection{0.0f};
    glm::vec3 fixedDirection{0.0f};
    glm::vec3 preCalc{0.0f};   // the candidate direction of the last swipe, before the ray
    glm::vec3 targetPos{0.0f}; // where the present move ends; y is always 0
    struct {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f};
    } ray;
    engine::RaycastHit hit;
    float distance = 0;
    float remainDistance = 0;
};
