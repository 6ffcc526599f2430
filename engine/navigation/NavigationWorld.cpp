/*
 * Matches agents to surfaces and drives the crowds. An agent that no baked surface takes goes on a
 * waiting list with the position where it failed. Each update first retries the waiting agents
 * that have moved since, then steps the crowds. A surface becoming ready, or a place coming free
 * on a full crowd, retries the whole list, moved or not.
 */
#include "engine/navigation/NavigationWorld.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSurface.h"

namespace engine {

namespace {
// A waiting agent tries to join again once its transform moved this far from where it last failed.
constexpr float kRetryDistance = 1e-3f;
} // namespace

NavigationWorld::NavigationWorld() {
    // The crowds move in the animation stage, after the frame's updates set speeds and destinations.
    Engine::Current().AddStageHook(Engine::Stage::Animation, [this] { Update(Time::DeltaTime()); });
}

NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::Update(float dt) {
    // Comes before the pause check, so an agent moved while the game is paused can still join a
    // surface.
    if (!waiting_.empty()) RetryWaiting(true);
    if (!(dt > 0)) return; // paused: nothing moves
    for (NavigationSurface* s : surfaces_) s->Step(dt);
}

void NavigationWorld::AddSurface(NavigationSurface& surface) {
    if (std::find(surfaces_.begin(), surfaces_.end(), &surface) == surfaces_.end())
        surfaces_.push_back(&surface);
    if (surface.IsBaked()) SurfaceReady(surface);
}

void NavigationWorld::RemoveSurface(NavigationSurface& surface) {
    // Off the list first, so that no join tried from here on can pick this surface again.
    std::erase(surfaces_, &surface);
    surface.ReleaseAgents();
}

void NavigationWorld::SurfaceReady(NavigationSurface&) {
    RetryWaiting(false);
}

void NavigationWorld::AddAgent(NavigationAgent& agent) {
    if (agent.surface_ || agent.waiting_) return;
    if (!TryJoin(agent)) Wait(agent);
}

void NavigationWorld::RemoveAgent(NavigationAgent& agent) {
    if (agent.waiting_) {
        std::erase(waiting_, &agent);
        agent.waiting_ = false;
    }
    if (NavigationSurface* s = agent.surface_) {
        // Read before Leave, which itself frees a place and would hide that the crowd was full.
        const bool wasFull = s->IsFull();
        s->Leave(agent);
        // A place came free on a full crowd: agents kept out of it try again.
        if (wasFull && !waiting_.empty()) RetryWaiting(false);
    }
}

void NavigationWorld::Wait(NavigationAgent& agent, bool warn) {
    // Refreshed for an agent already waiting too, so movement is measured from the latest failure.
    agent.lastTried_ = agent.transform().Position();
    if (!agent.waiting_) {
        agent.waiting_ = true;
        waiting_.push_back(&agent);
    }
    const bool anyBaked = std::any_of(surfaces_.begin(), surfaces_.end(),
                                      [](const NavigationSurface* s) { return s->IsBaked(); });
    if (warn && anyBaked && !agent.warnedOffMesh_) {
        agent.warnedOffMesh_ = true;
        char at[96];
        std::snprintf(at, sizeof at, "(%.2f, %.2f, %.2f)", agent.lastTried_.x, agent.lastTried_.y,
                      agent.lastTried_.z);
        Log::Warning("NavigationAgent '" + agent.sceneObject().name + "': no navigation surface at " + at +
                     "; it waits until it stands on one");
    }
}

bool NavigationWorld::TryJoin(NavigationAgent& agent) {
    const glm::vec3 at = agent.transform().Position();
    NavigationSurface* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (NavigationSurface* s : surfaces_) {
        if (!s->IsBaked()) continue;
        const float d = s->DistanceTo(at);
        // On a tie, such as distance 0 inside the bounds of two surfaces, the one added first
        // wins.
        if (d < best) {
            best = d;
            nearest = s;
        }
    }
    if (!nearest) return false;
    if (nearest->Join(agent, at)) return true;
    // The distance is only to the mesh bounds, so the nearest surface can still refuse the agent.
    // The others are then tried in list order, not by distance.
    for (NavigationSurface* s : surfaces_)
        if (s != nearest && s->IsBaked() && s->Join(agent, at)) return true;
    return false;
}

void NavigationWorld::RetryWaiting(bool onlyMoved) {
    // Erasing moves the next agent into slot i, so i advances only when the agent stays.
    for (std::size_t i = 0; i < waiting_.size();) {
        NavigationAgent* a = waiting_[i];
        const glm::vec3 d = a->transform().Position() - a->lastTried_;
        // Compares squares: a move of 0.0005 gives 2.5e-7, under the limit of 1e-6, and is
        // skipped.
        if (onlyMoved && glm::dot(d, d) <= kRetryDistance * kRetryDistance) {
            ++i;
            continue;
        }
        if (TryJoin(*a)) {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
            a->waiting_ = false;
            continue;
        }
        Wait(*a);
        ++i;
    }
}

} // namespace engine
