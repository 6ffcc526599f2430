#include "engine/navigation/NavigationSurface.h"

#include <algorithm>
#include <cmath>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/VectorMath.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace navigation_detail {
// Avoidance roles (Detour obstacle-avoidance configuration index), chosen per agent each frame from
// its neighbours' priorities; see NavigationAgent.
enum Role : int { kKeepCourse = 0, kAvoid = 1, kGiveWay = 2 };
} // namespace navigation_detail

using namespace navigation_detail;

namespace {

constexpr int kQueryNodes = 2048;
// The crowd's largest agent radius: sizes its neighbour grid (cells of three radii) and how far it looks
// for the mesh under an agent that slipped off.
constexpr float kCrowdAgentRadius = 0.5f;
constexpr int kMaxAgentsLimit = 4096;
// How far from the agent's position a mesh point is looked for when it joins, and around a destination.
constexpr float kPlaceReach = 2.0f;
// Longest crowd step; a long frame is split so the avoidance stays smooth.
constexpr float kMaxCrowdStep = 1.0f / 30.0f;
// A transform moved further than this since the agent put it there was moved from outside.
constexpr float kTeleportDistance = 1e-3f;
// Slower than this the agent keeps its facing (being nudged by others does not turn it).
constexpr float kTurnMinSpeed = 0.1f;
// An agent that, over a stretch it meant to walk, got less than a fifth of the way is blocked, and
// steers straight at its corners for a while.
constexpr float kProgressStretch = 0.5f;
constexpr float kBlockedShare = 0.2f;
constexpr float kStraightSeconds = 2.0f;

void SetAvoidanceConfigurations(dtCrowd& crowd) {
    dtObstacleAvoidanceParams normal = *crowd.getObstacleAvoidanceParams(0); // Detour's defaults
    normal.velBias = 0.5f;
    normal.adaptiveDivs = 5;
    normal.adaptiveRings = 2;
    normal.adaptiveDepth = 2;

    dtObstacleAvoidanceParams giveWay = normal; // reacts early and strongly, and leaves its path readily
    giveWay.weightToi = 5.0f;
    giveWay.weightSide = 1.5f;
    giveWay.weightDesVel = 1.0f;
    giveWay.horizTime = 3.0f;

    crowd.setObstacleAvoidanceParams(kKeepCourse, &normal); // unused: keeping course turns avoidance off
    crowd.setObstacleAvoidanceParams(kAvoid, &normal);
    crowd.setObstacleAvoidanceParams(kGiveWay, &giveWay);
}

int ClampPriority(int p) {
    return std::clamp(p, 0, 99);
}

} // namespace

NavigationSurface::NavigationSurface() = default;

NavigationSurface::~NavigationSurface() {
    for (NavigationAgent* a : members_) a->Left();
    members_.clear();
    FreeNavigation();
}

void NavigationSurface::Fields(FieldList<NavigationSurface>& f) {
    f.Add("walkableLayers", &NavigationSurface::walkableLayers)
        .Add("obstacleLayers", &NavigationSurface::obstacleLayers)
        .Add("agentRadius", &NavigationSurface::agentRadius)
        .Add("agentHeight", &NavigationSurface::agentHeight)
        .Add("agentClimb", &NavigationSurface::agentClimb)
        .Add("maxSlope", &NavigationSurface::maxSlope)
        .Add("cellSize", &NavigationSurface::cellSize)
        .Add("cellHeight", &NavigationSurface::cellHeight)
        .Add("tileSize", &NavigationSurface::tileSize)
        .Add("maxAgents", &NavigationSurface::maxAgents);
}

void NavigationSurface::OnEnable() {
    registered_ = true;
    Engine::Current().GetService<NavigationWorld>().AddSurface(*this);
}

void NavigationSurface::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    Engine::Current().GetService<NavigationWorld>().RemoveSurface(*this);
}

void NavigationSurface::OnStart() {
    if (!IsBaked()) Bake();
}

void NavigationSurface::OnDestroy() {
    OnDisable();
    ReleaseAgents();
    FreeNavigation();
}

NavigationBuildSettings NavigationSurface::Settings() const {
    NavigationBuildSettings s;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.maxSlope = maxSlope;
    s.tileSize = tileSize;
    return s;
}

namespace {
// Every side and every coordinate of a collider the surface takes, in metres: far beyond any level, and
// far within what the surface's grid can count.
constexpr float kMaxColliderMetres = 100000.0f;

bool WithinLimits(const glm::mat4& box) {
    for (int column = 0; column < 4; ++column) {
        const glm::vec3 v(box[column]);
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(v[i]) || std::abs(v[i]) > kMaxColliderMetres) return false;
    }
    return true;
}
} // namespace

std::vector<NavigationBox> NavigationSurface::CollectGeometry() const {
    std::vector<NavigationBox> boxes;
    const auto walkMask = static_cast<unsigned>(walkableLayers);
    const auto obstacleMask = static_cast<unsigned>(obstacleLayers);
    for (const Collider* c : sceneObject().GetComponentsInChildren<Collider>()) {
        if (!c->Enabled() || c->isTrigger) continue;
        const int layer = c->sceneObject().layer;
        if (layer < 0 || layer > 31) continue;
        const unsigned bit = 1u << layer;
        const bool obstacle = (obstacleMask & bit) != 0;
        if (!obstacle && (walkMask & bit) == 0) continue;

        const Transform& t = c->transform();
        const glm::mat4 at = t.LocalToWorld() * glm::translate(glm::mat4(1.0f), c->center);
        if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
            const glm::mat4 placed = at * glm::scale(glm::mat4(1.0f), box->size);
            if (!WithinLimits(placed)) {
                Log::Error("NavigationSurface '" + sceneObject().name + "': the box collider of '" +
                           c->sceneObject().name + "' is larger or farther than " +
                           std::to_string(static_cast<int>(kMaxColliderMetres)) +
                           " m (or not a number); it is left out of the surface");
                continue;
            }
            boxes.push_back({placed, !obstacle});
        } else if (!obstacle) {
            continue; // only boxes are ground
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
            // Cut out the sphere's bounding cube, turned with the object.
            const glm::vec3 s = t.LossyScale();
            const float r = sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
            const glm::vec3 centre(at[3]);
            boxes.push_back({glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(t.Rotation()) *
                                 glm::scale(glm::mat4(1.0f), glm::vec3(2.0f * r)),
                             false});
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) {
            // Cut out the capsule's bounding box in the object's frame.
            glm::vec3 size(2.0f * capsule->radius);
            const int axis = std::clamp(capsule->direction, 0, 2);
            size[axis] = std::max(capsule->height, 2.0f * capsule->radius);
            boxes.push_back({at * glm::scale(glm::mat4(1.0f), size), false});
        }
    }
    return boxes;
}

bool NavigationSurface::Bake() {
    return Bake(CollectGeometry());
}

bool NavigationSurface::Bake(const std::vector<NavigationBox>& boxes) {
    NavigationBuildResult built = BuildNavMesh(boxes, Settings());
    if (!built.mesh) {
        Log::Error("NavigationSurface '" + sceneObject().name + "': cannot bake: " + built.error +
                   (IsBaked() ? "; the previous mesh stays" : ""));
        return false;
    }
    const int full = std::clamp(maxAgents, 1, kMaxAgentsLimit);
    if (full != maxAgents)
        Log::Warning("NavigationSurface '" + sceneObject().name + "': maxAgents " +
                     std::to_string(maxAgents) + " is out of range; the crowd takes " + std::to_string(full));
    fullCapacity_ = full;
    const int capacity = BakeCapacity();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    if (!query || dtStatusFailed(query->init(built.mesh.get(), kQueryNodes)) || !crowd ||
        !crowd->init(capacity, std::max(kCrowdAgentRadius, agentRadius), built.mesh.get())) {
        dtFreeNavMeshQuery(query);
        dtFreeCrowd(crowd);
        Log::Error("NavigationSurface '" + sceneObject().name +
                   "': cannot bake: out of memory for the crowd");
        return false;
    }
    SetAvoidanceConfigurations(*crowd);

    // Agents of the old crowd move over where they stand, keeping their destinations and speed.
    const std::vector<Carried> carried = TakeMembers();
    FreeNavigation();
    mesh_ = std::move(built.mesh);
    query_ = query;
    crowd_ = crowd;
    boundsMin_ = built.boundsMin;
    boundsMax_ = built.boundsMax;
    warnedFull_ = false;
    members_.reserve(static_cast<std::size_t>(capacity));
    JoinAgain(carried);
    if (registered_) Engine::Current().GetService<NavigationWorld>().SurfaceReady(*this);
    return true;
}

int NavigationSurface::BakeCapacity() const {
    const int full = std::clamp(maxAgents, 1, kMaxAgentsLimit);
    return fitted_ > 0 ? std::min(fitted_, full) : full;
}

void NavigationSurface::FitCrowd(int agents) {
    fitted_ = std::max(1, agents);
    if (crowd_) {
        const int capacity = std::min(fitted_, fullCapacity_);
        if (capacity != crowd_->getAgentCount()) RemakeCrowd(capacity);
    }
}

bool NavigationSurface::RemakeCrowd(int capacity) {
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, std::max(kCrowdAgentRadius, agentRadius), mesh_.get())) {
        dtFreeCrowd(crowd);
        return false; // the crowd as it is stays
    }
    SetAvoidanceConfigurations(*crowd);
    const std::vector<Carried> carried = TakeMembers();
    dtFreeCrowd(crowd_);
    crowd_ = crowd;
    members_.reserve(static_cast<std::size_t>(capacity));
    JoinAgain(carried);
    return true;
}

std::vector<NavigationSurface::Carried> NavigationSurface::TakeMembers() {
    std::vector<Carried> carried;
    carried.reserve(members_.size());
    for (NavigationAgent* a : members_) {
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        carried.push_back({a, {ag->npos[0], ag->npos[1], ag->npos[2]}, {ag->vel[0], ag->vel[1], ag->vel[2]}});
        a->Left();
    }
    members_.clear();
    return carried;
}

void NavigationSurface::JoinAgain(const std::vector<Carried>& carried) {
    NavigationWorld& world = Engine::Current().GetService<NavigationWorld>();
    for (const Carried& c : carried) {
        if (!registered_ || !Join(*c.agent, c.position)) {
            world.Wait(*c.agent);
            continue;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(c.agent->crowdIndex_);
        ag->vel[0] = c.velocity.x;
        ag->vel[1] = c.velocity.y;
        ag->vel[2] = c.velocity.z;
    }
}

void NavigationSurface::FreeNavigation() {
    // The crowd and the query point into the mesh: they go first.
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
    mesh_.reset();
}

bool NavigationSurface::FindPoint(const glm::vec3& point, const float* halfExtents, dtPolyRef& ref,
                                  glm::vec3& onMesh) const {
    ref = 0;
    if (!query_ || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, halfExtents, crowd_->getFilter(0), &ref, nearest)) ||
        ref == 0)
        return false;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavigationSurface::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh) const {
    if (!(maxDistance > 0)) return false;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    return FindPoint(point, ext, ref, onMesh);
}

float NavigationSurface::DistanceTo(const glm::vec3& p) const {
    const float dx = std::max({boundsMin_.x - p.x, 0.0f, p.x - boundsMax_.x});
    const float dz = std::max({boundsMin_.z - p.z, 0.0f, p.z - boundsMax_.z});
    return std::sqrt(dx * dx + dz * dz);
}

bool NavigationSurface::Join(NavigationAgent& agent, const glm::vec3& position) {
    if (!crowd_) return false;
    const float ext[3] = {kPlaceReach, std::max(kPlaceReach, agentHeight), kPlaceReach};
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (!FindPoint(position, ext, ref, onMesh)) return false;
    dtCrowdAgentParams params;
    agent.FillParams(params, kAvoid);
    int index = crowd_->addAgent(&onMesh.x, &params);
    // A crowd fitted to fewer agents than maxAgents makes room for one more than it was told of.
    if (index < 0 && crowd_->getAgentCount() < fullCapacity_ &&
        static_cast<int>(members_.size()) >= crowd_->getAgentCount() && RemakeCrowd(fullCapacity_)) {
        agent.FillParams(params, kAvoid);
        index = crowd_->addAgent(&onMesh.x, &params);
    }
    if (index < 0) {
        if (!warnedFull_)
            Log::Warning("NavigationSurface '" + sceneObject().name + "': the crowd is full (" +
                         std::to_string(crowd_->getAgentCount()) + " agents); raise maxAgents");
        warnedFull_ = true;
        return false;
    }
    members_.push_back(&agent);
    agent.Joined(*this, index, onMesh);
    return true;
}

bool NavigationSurface::IsFull() const {
    return crowd_ && static_cast<int>(members_.size()) >= std::max(fullCapacity_, crowd_->getAgentCount());
}

void NavigationSurface::Leave(NavigationAgent& agent) {
    if (agent.surface_ != this) return;
    if (crowd_ && agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
    const auto it = std::find(members_.begin(), members_.end(), &agent);
    if (it != members_.end()) {
        *it = members_.back();
        members_.pop_back();
    }
    agent.Left();
}

bool NavigationSurface::Relocate(NavigationAgent& agent, const glm::vec3& position) {
    if (agent.surface_ != this || !crowd_) return false;
    const float ext[3] = {kPlaceReach, std::max(kPlaceReach, agentHeight), kPlaceReach};
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (!FindPoint(position, ext, ref, onMesh)) return false;
    // Detour has no teleport: the agent is taken out and put back, which frees the slot it takes again.
    crowd_->removeAgent(agent.crowdIndex_);
    dtCrowdAgentParams params;
    agent.FillParams(params, agent.applied_.role < 0 ? kAvoid : agent.applied_.role);
    agent.Joined(*this, crowd_->addAgent(&onMesh.x, &params), onMesh);
    return true;
}

void NavigationSurface::TrackProgress(NavigationAgent& a, const dtCrowdAgent& ag, float dt) {
    if (a.straightFor_ > 0) a.straightFor_ = std::max(0.0f, a.straightFor_ - dt);
    const bool walking = ag.state == DT_CROWDAGENT_STATE_WALKING &&
                         ag.targetState == DT_CROWDAGENT_TARGET_VALID && !a.isStopped && ag.desiredSpeed > 0;
    if (!walking) {
        a.progressFrom_ = a.placed_;
        a.meantToWalk_ = 0.0f;
        return;
    }
    a.meantToWalk_ += ag.desiredSpeed * dt;
    if (a.meantToWalk_ < kProgressStretch) return;
    const glm::vec2 moved(a.placed_.x - a.progressFrom_.x, a.placed_.z - a.progressFrom_.z);
    if (glm::length(moved) < kBlockedShare * a.meantToWalk_) a.straightFor_ = kStraightSeconds;
    a.progressFrom_ = a.placed_;
    a.meantToWalk_ = 0.0f;
}

void NavigationSurface::ReleaseAgents() {
    NavigationWorld* world =
        Engine::HasCurrent() ? Engine::Current().FindService<NavigationWorld>() : nullptr;
    while (!members_.empty()) {
        NavigationAgent* a = members_.back();
        Leave(*a);
        if (world) world->Wait(*a, false); // the surface went away, not the agent off it
    }
}

void NavigationSurface::Step(float dt) {
    if (!crowd_ || members_.empty()) return;
    NavigationWorld& world = Engine::Current().GetService<NavigationWorld>();

    // Outside changes first: moved transforms, stops and restarts.
    for (std::size_t i = 0; i < members_.size();) {
        NavigationAgent* a = members_[i];
        const glm::vec3 at = a->transform().Position();
        const glm::vec3 d = at - a->placed_;
        if (glm::dot(d, d) > kTeleportDistance * kTeleportDistance && !a->Warp(at)) {
            Leave(*a); // moved off this mesh: it waits where it was put
            world.Wait(*a);
            continue;
        }
        if (a->isStopped != a->stoppedApplied_) a->ApplyDestination();
        ++i;
    }

    // Priorities: each agent's role from the neighbours the crowd found last step.
    for (NavigationAgent* a : members_) {
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        const int own = ClampPriority(a->avoidancePriority);
        int best = 100;
        for (int j = 0; j < ag->nneis; ++j) {
            const dtCrowdAgent* other = crowd_->getAgent(ag->neis[j].idx);
            if (!other->active || !other->params.userData) continue;
            best = std::min(
                best, ClampPriority(
                          static_cast<const NavigationAgent*>(other->params.userData)->avoidancePriority));
        }
        // Alone it keeps its course too: no one to avoid, and the corridor already keeps it off walls.
        const int role = best < own ? kGiveWay : (best > own ? kKeepCourse : kAvoid);
        const NavigationAgent::Applied& ap = a->applied_;
        const int straight = a->straightFor_ > 0 ? 1 : 0;
        if (ap.role != role || ap.speed != a->speed || ap.acceleration != a->acceleration ||
            ap.radius != a->radius || ap.height != a->height || ap.straight != straight) {
            dtCrowdAgentParams params;
            a->FillParams(params, role);
            crowd_->updateAgentParameters(a->crowdIndex_, &params);
        }
    }

    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxCrowdStep - 1e-4f)));
    for (int s = 0; s < steps; ++s) crowd_->update(dt / static_cast<float>(steps), nullptr);

    for (NavigationAgent* a : members_) {
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        Transform& t = a->transform();
        t.SetPosition({ag->npos[0], ag->npos[1], ag->npos[2]});
        a->placed_ = t.Position();
        TrackProgress(*a, *ag, dt);

        const glm::vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
        const float speed = std::sqrt(glm::dot(flat, flat));
        if (speed < kTurnMinSpeed || !(a->angularSpeed > 0)) continue;
        const glm::quat target = LookRotation(flat / speed);
        const glm::quat current = t.Rotation();
        const float cosHalf = std::min(1.0f, std::abs(glm::dot(current, target)));
        const float angle = glm::degrees(2.0f * std::acos(cosHalf));
        const float turn = a->angularSpeed * dt;
        t.SetRotation(angle <= turn ? target : glm::slerp(current, target, turn / angle));
    }
}

} // namespace engine
