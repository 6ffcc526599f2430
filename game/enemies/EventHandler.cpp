#include "game/enemies/EventHandler.h"

#include "engine/animation/AnimationEvents.h"
#include "game/enemies/ZombieController.h"

void EventHandler::Fields(engine::FieldList<EventHandler>& f) {
    f.Add("zombie", &EventHandler::zombie);
}

void EventHandler::OnCreate() {
    engine::AnimationEvents::On(sceneObject(), "Damage", *this, &EventHandler::Damage);
    engine::AnimationEvents::On(sceneObject(), "ChangeAttack", *this, &EventHandler::ChangeAttack);
}

void EventHandler::Damage() {
    if (ZombieController* z = zombie.Get()) z->Damage();
}

void EventHandler::ChangeAttack() {
    if (ZombieController* z = zombie.Get()) z->ChangeAttack();
}
