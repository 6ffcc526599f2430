#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

class Soldier;
class ZombieController;

// Takes the animation events of the model it sits on and passes them to the component they are for:
// on a zombie variant the attack clip's "Damage" and "ChangeAttack" go to its controller, on a soldier's
// model the shooting clip's "Shoot" goes to the soldier.
class EventHandler : public engine::Component {
public:
    engine::Ref<ZombieController> zombie;
    engine::Ref<Soldier> soldier;

    void Damage();
    void ChangeAttack();
    void Shoot();
    // Registers for the events now, once (again from OnCreate it does nothing): the pool that makes a
    // zombie calls it for every variant, so that a variant first shown in play allocates nothing.
    void Listen();

    static void Fields(engine::FieldList<EventHandler>& f);

    void OnCreate() override;

private:
    bool listening = false;
};
