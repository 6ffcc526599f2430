// Moves its object on the navigation surface under it toward a destination, giving way to other agents.
#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

struct dtCrowdAgentParams;

namespace engine {

class NavigationSurface;
class NavigationWorld;

// While enabled on an active object the agent is on the crowd of the nearest baked navigation surface
// (it waits for one otherwise). Each frame the navigation world moves the object's transform to the
// agent's place on the mesh (height from the mesh) and turns it toward its motion. Moving the transform
// from outside teleports the agent there. Disabled (or its object deactivated) it leaves the crowd,
// stops where it is and forgets its destination; enabled again it joins at its current position.
//
// Avoidance priority: an agent gives way to agents with a lower priority number. Before each crowd
// step every agent looks at its neighbours: with a more important neighbour (lower number) it steers
// as a yielding agent (strong avoidance, strong separation); with only less important neighbours it
// keeps its course (no avoidance, no separation: the others move out of its way); among equals it
// avoids normally. Alone it simply follows its path. Pushes from overlapping agents stay mutual.
class NavigationAgent : public Component {
public:
    float speed = 3.5f;          // top speed, units per second [>= 0]
    float angularSpeed = 120.0f; // fastest turn toward the motion, degrees per second [>= 0]
    float acceleration = 8.0f;   // units per second squared [>= 0]
    float radius = 0.2f;         // the agent's size for avoidance, units [> 0]
    float height = 1.0f;         // units [> 0]; agents overlapping in height avoid each other
    int avoidancePriority = 50;  // 0..99, lower is more important
    bool isStopped = false;      // brakes and holds its place while true; the destination stays

    // Walks to the mesh point nearest `target`. False when the agent is not on a surface (the destination
    // is kept and walked to once it joins one) or no mesh point is near the target.
    bool SetDestination(const glm::vec3& target);
    // Drops the destination; the agent brakes.
    void ResetPath();
    bool HasDestination() const { return hasDestination_; }
    glm::vec3 Destination() const { return destination_; }
    // Length of the path left to the destination: 0 without one, infinity while no path is known.
    float RemainingDistance() const;
    // Current velocity on the mesh, units per second; zero while off the crowd.
    glm::vec3 Velocity() const;
    // Moves the agent to the mesh point nearest `position` at once, keeping its destination.
    bool Warp(const glm::vec3& position);
    bool IsOnSurface() const { return surface_ != nullptr; }
    NavigationSurface* Surface() const { return surface_; }

    static void Fields(FieldList<NavigationAgent>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationSurface;
    friend class NavigationWorld;

    // What was last given to the crowd, to send changes only.
    struct Applied {
        float speed = -1, acceleration = -1, radius = -1, height = -1;
        int role = -1;
        int straight = -1;
    };

    // Fills the crowd parameters for the given avoidance role and remembers them as applied.
    void FillParams(dtCrowdAgentParams& params, int role);
    void Joined(NavigationSurface& surface, int index, const glm::vec3& position);
    void Left();
    // Sends the destination (or the stop) to the crowd.
    bool ApplyDestination();

    NavigationSurface* surface_ = nullptr; // the surface whose crowd holds this agent, or null
    int crowdIndex_ = -1;
    glm::vec3 destination_{0.0f};
    bool hasDestination_ = false;
    bool stoppedApplied_ = false;
    Applied applied_;
    glm::vec3 placed_{0.0f};    // where this agent last put its transform; elsewhere means a teleport
    glm::vec3 lastTried_{0.0f}; // where joining last failed
    bool waiting_ = false;      // enabled, but on no surface
    // Rounding a corner, the crowd aims past it for a smooth turn. An agent that comes to rest within a
    // hair of a wall's corner can then aim into the wall for good, nudged back and forth on the spot.
    // An agent that has barely moved over a stretch it meant to walk steers straight at its corners
    // for a while, which slides it along the wall and round the corner.
    glm::vec3 progressFrom_{0.0f}; // where the stretch being measured began
    float meantToWalk_ = 0.0f;     // distance its desired speed would have covered since then
    float straightFor_ = 0.0f;     // seconds of straight steering left
    bool warnedOffMesh_ = false;
};

} // namespace engine
