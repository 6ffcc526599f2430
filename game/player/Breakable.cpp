/*
 * Shows the broken object for tagged colliders only; repeated entries change nothing, and empty
 * references are skipped.
 */
#include "game/player/Breakable.h"

#include "engine/physics/Collider.h"

void Breakable::OnTriggerEnter(engine::Collider& other) {
    if (!other.sceneObject().CompareTag("Player")) return;
    if (normal) normal->SetActive(false);
    if (breaked) breaked->SetActive(true);
}
