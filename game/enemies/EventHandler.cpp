/*
 * Forwards animation events from a model to its zombie controller or soldier. Listen binds the
 * three event names to the methods here, and an event whose target reference is empty is dropped.
 */
#include "game/enemies/EventHandler.h"

#include "engine/animation/AnimationEvents.h"
#include "game/enemies/ZombieController.h"
#include "game/towers/Soldier.h"

void EventHandler::Fields(engine::FieldList<EventHandler>& f) {
    f.Add("zombie", &EventHandler::zombie).Add("soldier", &EventHandler::soldier);
}

void EventHandler::OnCreate() {
    Listen();
}

void EventHandler::Listen() {
    // Both the pool and OnCreate may call this; the flag keeps each handler from being registered
    // twice, which could pass one event on twice.
    if (listening) return;
    listening = true;
    engine::AnimationEvents::On(sceneObject(), "Damage", *this, &EventHandler::Damage);
    engine::AnimationEvents::On(sceneObject(), "ChangeAttack", *this, &EventHandler::ChangeAttack);
    engine::AnimationEvents::On(sceneObject(), "Shoot", *this, &EventHandler::Shoot);
}

void EventHandler::Damage() {
    if (ZombieController* z = zombie.Get()) z->Damage();
}

void EventHandler::ChangeAttack() {
    if (ZombieController* z = zombie.Get()) z->ChangeAttack();
}

void EventHandler::Shoot() {
    if (Soldier* s = soldier.Get()) s->Shoot();
}
