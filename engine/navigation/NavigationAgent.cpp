/*
 * Drives one agent's slot in the Detour crowd that a navigation surface owns. Enabling hands the
 * agent to the navigation world; once a surface has reserved a slot it calls Joined, which places
 * the transform and sends any destination set earlier. From then on surface_ and crowdIndex_ lead
 * to the crowd, and destinations and stops reach it through ApplyDestination. Left ends that link
 * without forgetting the destination, so the agent can resume on another crowd.
 */
#include "engine/navigation/NavigationAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Engine.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

namespace {

// Callers set the destination every frame; a path is planned again only when it really moved.
constexpr float kReplanDistance = 0.01f; // horizontally
constexpr float kReplanHeight = 0.25f;
// How far around a destination a mesh point is looked for.
constexpr float kTargetReach = 2.0f;
constexpr int kMaxStraightPath = 256;

// A finite value is raised to the minimum, while NaN or infinity becomes the fallback: a radius of
// 0 gives 0.01, a NaN radius 0.2.
float Sane(float v, float minimum, float fallback) {
    return std::isfinite(v) ? std::max(v, minimum) : fallback;
}

// Separation weight per avoidance role (keep course, avoid, give way).
constexpr float kSeparation[3] = {0.0f, 1.0f, 3.0f};

} // namespace

void NavigationAgent::Fields(FieldList<NavigationAgent>& f) {
    f.Add("speed", &NavigationAgent::speed)
        .Add("angularSpeed", &NavigationAgent::angularSpeed)
        .Add("acceleration", &NavigationAgent::acceleration)
        .Add("radius", &NavigationAgent::radius)
        .Add("height", &NavigationAgent::height)
        .Add("avoidancePriority", &NavigationAgent::avoidancePriority);
}

void NavigationAgent::OnEnable() {
    Engine::Current().GetService<NavigationWorld>().AddAgent(*this);
}

// The world is only looked up, not required, as it may be gone already. The destination is cleared
// here because Left keeps it.
void NavigationAgent::OnDisable() {
    if (NavigationWorld* world = Engine::Current().FindService<NavigationWorld>()) world->RemoveAgent(*this);
    hasDestination_ = false;
}

void NavigationAgent::OnDestroy() {
    OnDisable();
}

void NavigationAgent::FillParams(dtCrowdAgentParams& p, int role) {
    role = std::clamp(role, 0, 2);
    p = dtCrowdAgentParams{};
    p.radius = Sane(radius, 0.01f, 0.2f);
    p.height = Sane(height, 0.01f, 1.0f);
    p.maxAcceleration = Sane(acceleration, 0.0f, 8.0f);
    p.maxSpeed = Sane(speed, 0.0f, 0.0f);
    // Both ranges grow with the agent: a radius of 0.2 looks for neighbours within 1.6 units and
    // for path shortcuts within 6.
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = kSeparation[role];
    const bool straight = straightFor_ > 0;
    p.updateFlags = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (!straight) p.updateFlags |= DT_CROWD_ANTICIPATE_TURNS;
    // An agent keeping its course does not steer around the others at all: they make way for it.
    if (role != 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // The role doubles as the index of the avoidance configuration the surface set up, hence the
    // clamp to 0..2.
    p.obstacleAvoidanceType = static_cast<unsigned char>(role);
    p.queryFilterType = 0;
    // The surface's Step reads neighbours' priorities through this pointer, so the agent must
    // leave the crowd before it is destroyed.
    p.userData = this;
    // Remembers the raw fields, not the corrected ones, because Step compares them with the raw
    // fields: a radius of 0 remembered as 0.01 would be sent again every step.
    applied_ = {speed, acceleration, radius, height, role, straight ? 1 : 0};
}

void NavigationAgent::Joined(NavigationSurface& surface, int index, const glm::vec3& position) {
    surface_ = &surface;
    crowdIndex_ = index;
    progressFrom_ = position;
    meantToWalk_ = 0.0f;
    waiting_ = false;
    warnedOffMesh_ = false;
    transform().SetPosition(position);
    // Read back rather than copied from the argument: Step takes a gap between this and the
    // transform for a teleport, and conversion through a parent may round.
    placed_ = transform().Position();
    stoppedApplied_ = false;
    ApplyDestination();
}

// Leaves the crowd itself alone; the caller frees the slot or the whole crowd. Resetting applied_
// makes every parameter count as changed.
void NavigationAgent::Left() {
    surface_ = nullptr;
    crowdIndex_ = -1;
    applied_ = {};
}

bool NavigationAgent::ApplyDestination() {
    if (!surface_) return false;
    dtCrowd& crowd = *surface_->crowd_;
    stoppedApplied_ = isStopped;
    if (!hasDestination_) {
        crowd.resetMoveTarget(crowdIndex_);
        return true;
    }
    if (isStopped) {
        // Brakes with its acceleration and holds; the destination is walked to again when restarted.
        const float zero[3] = {0, 0, 0};
        crowd.requestMoveVelocity(crowdIndex_, zero);
        return true;
    }
    const float ext[3] = {kTargetReach, kTargetReach, kTargetReach};
    dtPolyRef ref;
    glm::vec3 onMesh;
    // The old target is dropped so the agent does not keep walking to it, yet hasDestination_
    // stays true.
    if (!surface_->FindPoint(destination_, ext, ref, onMesh)) {
        crowd.resetMoveTarget(crowdIndex_);
        return false;
    }
    // True means the request was accepted; the path is planned during later crowd updates.
    return crowd.requestMoveTarget(crowdIndex_, ref, &onMesh.x);
}

bool NavigationAgent::SetDestination(const glm::vec3& target) {
    if (hasDestination_ && surface_) {
        const float dx = target.x - destination_.x, dz = target.z - destination_.z;
        // Measured from the last accepted destination, so slow drift adds up: moving 0.004 a
        // frame, the third frame reaches 0.012 and plans again.
        if (dx * dx + dz * dz <= kReplanDistance * kReplanDistance &&
            std::abs(target.y - destination_.y) <= kReplanHeight) {
            // A target that failed before reports false again without a new search.
            const dtCrowdAgent* ag = surface_->crowd_->getAgent(crowdIndex_);
            return ag->targetState != DT_CROWDAGENT_TARGET_NONE &&
                   ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
        }
    }
    destination_ = target;
    hasDestination_ = true;
    return ApplyDestination();
}

void NavigationAgent::ResetPath() {
    hasDestination_ = false;
    if (surface_) ApplyDestination();
}

float NavigationAgent::RemainingDistance() const {
    if (!hasDestination_) return 0.0f;
    constexpr float unknown = std::numeric_limits<float>::infinity();
    if (!surface_) return unknown;
    const dtCrowdAgent* ag = surface_->crowd_->getAgent(crowdIndex_);
    // A stopped agent keeps its corridor, so its distance is still known.
    const bool pathKnown = ag->targetState == DT_CROWDAGENT_TARGET_VALID ||
                           (stoppedApplied_ && ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY);
    const dtPathCorridor& corridor = ag->corridor;
    if (!pathKnown || corridor.getPathCount() == 0) return unknown;
    float points[kMaxStraightPath * 3];
    int count = 0;
    if (dtStatusFailed(surface_->query_->findStraightPath(corridor.getPos(), corridor.getTarget(),
                                                          corridor.getPath(), corridor.getPathCount(), points,
                                                          nullptr, nullptr, &count, kMaxStraightPath)))
        return unknown;
    // The first point is the agent's own position. Points (0,0,0), (3,0,4), (3,0,6) give 5 + 2 =
    // 7.
    float length = 0;
    for (int i = 1; i < count; ++i) {
        const float* a = points + (i - 1) * 3;
        const float* b = points + i * 3;
        length += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                            (b[2] - a[2]) * (b[2] - a[2]));
    }
    return length;
}

glm::vec3 NavigationAgent::Velocity() const {
    if (!surface_) return glm::vec3(0.0f);
    const dtCrowdAgent* ag = surface_->crowd_->getAgent(crowdIndex_);
    return {ag->vel[0], ag->vel[1], ag->vel[2]};
}

// On failure the agent keeps its place in the crowd; Step then takes it out itself.
bool NavigationAgent::Warp(const glm::vec3& position) {
    return surface_ && surface_->Relocate(*this, position);
}

} // namespace engine
