/*
 * Switches a car's exhaust effects together, passing over empty list entries.
 */
#include "game/player/Car.h"

void Car::Exhaust(bool active) {
    for (const auto& e : exhausts) {
        if (!e) continue;
        if (active)
            e->Play();
        else
            e->Stop();
    }
}
