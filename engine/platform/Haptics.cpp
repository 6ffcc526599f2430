#include "engine/platform/Haptics.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// The record keeps the latest pulses only: a long session plays one at every kill, and a record
// that grew with them would allocate now and then in play and hold on to all of it.
constexpr std::size_t kKept = 1024;

struct HapticsState {
    HapticsState() { played.reserve(kKept); }
    std::vector<Haptics::Pulse> played;
    std::function<void(int)> device;
};
HapticsState& State() {
    static HapticsState s;
    return s;
}
} // namespace

void Haptics::Play(int kind) {
    double t = 0;
    long long frame = 0;
    if (Engine::HasCurrent()) {
        t = Engine::Current().clock().realTime;
        frame = Engine::Current().clock().frame;
    }
    std::vector<Pulse>& played = State().played;
    if (played.size() == kKept) played.erase(played.begin(), played.begin() + kKept / 2);
    played.push_back(Pulse{kind, t, frame});
    Log::Trace("haptic " + std::to_string(kind));
    if (State().device) State().device(kind);
}

const std::vector<Haptics::Pulse>& Haptics::Played() { return State().played; }
void Haptics::ClearPlayed() { State().played.clear(); }
void Haptics::SetDevice(std::function<void(int)> device) { State().device = std::move(device); }

} // namespace engine
