#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AnimationComponent;
class RigidBody;
} // namespace engine

// Removes its object after a delay, optionally shrinking it to nothing first: a death look clears
// itself away. Deactivates the object; it is not destroyed.
class DisappearAfter : public engine::Component {
public:
    bool runOnEnable = false; // start the disappearance whenever the object is enabled
    float delay = 0;          // seconds of game time before the disappearance
    bool hasRagdoll = false;  // on enabling: let every body below fall freely while shrinking
    bool shrink = false;
    float shrinkTime = 0;                 // seconds
    engine::Ref<engine::Transform> pivot; // what shrinks; the object itself when empty

    // Each starts a disappearance unless one is under way (then nothing changes).
    void Run(float delay);
    void Run(float delay, bool shrink, float shrinkTime);
    void Run(float delay, bool shrink, float shrinkTime, bool disableRagdoll);

    bool Running() const { return running; }

    static void Fields(engine::FieldList<DisappearAfter>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine RunRoutine(float delay, bool shrink, float shrinkTime, bool disableRagdoll);
    // Gives the own body and animation back to physics and playback.
    void Restore();

    bool running = false;
    engine::Transform* tr = nullptr;
    engine::Ref<engine::RigidBody> rb;            // the body on the object itself, if any
    engine::Ref<engine::AnimationComponent> anim; // the animation player on the object itself, if any
    float t = 0;                                  // the shrink duration of this disappearance
    float e = 0;                                  // time shrunk so far
    glm::vec3 startScale{1.0f};
};
