/*
 * Applies material, flash and clip to a car part; the private flag first carries over from one
 * call to the next and decides whether an animated change pops.
 */
#include "game/player/CarPart.h"

#include "engine/core/SceneObject.h"

void CarPart::SetMaterial(const std::shared_ptr<engine::Material>& mat) {
    for (const auto& r : renderers)
        if (r) r->SetSharedMaterial(mat);
}

void CarPart::Pop() {
    for (const auto& a : anims)
        if (a) a->Play("pop");
}

void CarPart::Activate(const std::shared_ptr<engine::Material>& mat, bool animate, bool test) {
    sceneObject().SetActive(true);
    if (mat) SetMaterial(mat);
    if (animate) {
        if (highlight) highlight->HitFlash();
        if (test || first) Pop();
    }
    // Set last, so the very first activation flashes without popping unless test is given.
    first = true;
}

void CarPart::ChangeMaterial(const std::shared_ptr<engine::Material>& mat, bool animate) {
    // Unlike Activate, this hands an empty mat on to the renderers too.
    SetMaterial(mat);
    if (animate) {
        if (highlight) highlight->HitFlash();
        if (first) Pop();
    }
}
