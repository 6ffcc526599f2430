/*
 * Reads and sets the current engine's clock, holding no state of its own. During a physics step,
 * the delta and game time come from the fixed clock, so code shared by both kinds of update sees
 * matching values.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

float Time::DeltaTime() {
    const Clock& c = Engine::Current().clock();
    return c.inFixedStep ? c.fixedDelta : c.gameDelta;
}
float Time::UnscaledDeltaTime() { return Engine::Current().clock().realDelta; }
float Time::FixedDeltaTime() { return Engine::Current().clock().fixedDelta; }
double Time::GameTime() {
    const Clock& c = Engine::Current().clock();
    return c.inFixedStep ? c.fixedTime : c.gameTime;
}
double Time::RealTime() { return Engine::Current().clock().realTime; }
float Time::TimeScale() { return Engine::Current().clock().timeScale; }
// Negative scales become 0, so -1 pauses game time instead of reversing it.
void Time::SetTimeScale(float scale) { Engine::Current().clock().timeScale = scale < 0 ? 0 : scale; }
float Time::MaximumDeltaTime() { return Engine::Current().clock().maximumDelta; }
void Time::SetMaximumDeltaTime(float seconds) { Engine::Current().clock().maximumDelta = seconds; }
long long Time::FrameCount() { return Engine::Current().clock().frame; }

} // namespace engine
