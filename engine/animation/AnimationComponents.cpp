/*
 * Registers the two animation components under fixed names, each with one member function offered
 * as a named operation.
 */
#include "engine/animation/AnimationComponents.h"

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAnimationComponents() {
    TypeRegistry::Get().Register<Animator>("Animator").Operation("Reset", &Animator::Reset);
    TypeRegistry::Get().Register<ClipPlayer>("ClipPlayer").Operation("Stop", &ClipPlayer::Stop);
}

} // namespace engine
