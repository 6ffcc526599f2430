#include "engine/core/Routine.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
// Clock readings compare with a microsecond of slack (waits are given in float seconds) so that a wait of 0.25 s at a frame time of 1/60 s ends in
// frame 15, the first frame at or after it, despite rounding.
constexpr double kSlack = 1e-6;
} // namespace

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::GameTime;
    until = Engine::Current().clock().gameTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = Wait::RealTime;
    until = Engine::Current().clock().realTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = Engine::Current().clock().frame;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    frame = Engine::Current().clock().frame;
    return {};
}

bool Routine::promise_type::Due() const {
    const Clock& c = Engine::Current().clock();
    switch (wait) {
    case Wait::None: return true;
    case Wait::GameTime: return c.gameTime + kSlack >= until;
    case Wait::RealTime: return c.realTime + kSlack >= until;
    case Wait::Frame: return c.frame > frame;
    case Wait::Until: return c.frame > frame && (!condition || condition());
    }
    return true;
}

} // namespace engine
