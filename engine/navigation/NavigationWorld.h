// The navigation layer's service: the live surfaces, the agents waiting for one, and the per-frame step.
#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class NavigationAgent;
class NavigationSurface;

class NavigationWorld : public Service {
public:
    // Hooks the crowd step into the current engine's animation stage.
    NavigationWorld();
    ~NavigationWorld() override;

    // Steps every surface's crowd by `dt` seconds and writes the agents' transforms. Runs once per
    // frame with the frame's game time; nothing is allocated here.
    void Update(float dt);

    const std::vector<NavigationSurface*>& Surfaces() const { return surfaces_; }
    int WaitingAgents() const { return static_cast<int>(waiting_.size()); }

    // ---- used by the surfaces and agents ----
    void AddSurface(NavigationSurface& surface);
    void RemoveSurface(NavigationSurface& surface);
    // A surface (re)baked: waiting agents try to join it.
    void SurfaceReady(NavigationSurface& surface);
    // Puts the agent on the nearest baked surface that takes it, or makes it wait.
    void AddAgent(NavigationAgent& agent);
    void RemoveAgent(NavigationAgent& agent);
    // The agent waits for a surface; `warn`: say once that it stands on none.
    void Wait(NavigationAgent& agent, bool warn = true);

private:
    bool TryJoin(NavigationAgent& agent);
    void RetryWaiting(bool onlyMoved);

    std::vector<NavigationSurface*> surfaces_;
    std::vector<NavigationAgent*> waiting_;
};

} // namespace engine
