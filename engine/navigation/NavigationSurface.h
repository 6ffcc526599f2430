// The walkable surface of a level: a navigation mesh baked at run time from the box colliders under its
// object, and the crowd that moves the agents on it.
#pragma once
#include <memory>
#include <vector>

#include <DetourNavMesh.h>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/navigation/NavMeshBuilder.h"

struct dtCrowdAgent;
class dtCrowd;
class dtNavMeshQuery;

namespace engine {

class NavigationAgent;
class NavigationWorld;

class NavigationSurface : public Component {
public:
    // Layer masks, bit n for layer n. Non-trigger box colliders on a walkable layer are ground (their
    // top faces are walked on); colliders on an obstacle layer (walls, obstacles, towers) are cut out
    // with the agent radius around them (spheres and capsules by their bounding boxes). A layer in
    // both masks is an obstacle layer.
    int walkableLayers = -1;
    int obstacleLayers = 0;
    // The agent the mesh is built for, world units. The defaults suit a level of 1-unit road cells.
    float agentRadius = 0.2f;
    float agentHeight = 1.0f;
    float agentClimb = 0.2f;
    float maxSlope = 45.0f;   // degrees
    float cellSize = 0.1f;    // voxel edge on the ground plane
    float cellHeight = 0.05f; // voxel height
    int tileSize = 0;         // cells per tile side; 0 for one tile
    int maxAgents = 1000;     // crowd capacity, read when baking [1, 4096]

    NavigationSurface();
    ~NavigationSurface() override;

    // Bakes the mesh from the colliders under this object as they are now (active objects, enabled
    // non-trigger colliders). Runs by itself on the surface's first frame unless baked before. When
    // the surface was baked already, its agents carry over to the new mesh where they stand, with
    // their destinations. On failure the error is logged and the previous mesh (if any) stays.
    bool Bake();
    // Bakes from boxes given in world space instead of the colliders.
    bool Bake(const std::vector<NavigationBox>& boxes);
    // The boxes Bake() would use.
    std::vector<NavigationBox> CollectGeometry() const;

    bool IsBaked() const { return mesh_ != nullptr; }
    // The point of the mesh nearest to `point` within `maxDistance` (on each axis); false if none.
    bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh) const;
    // Agents on this surface's crowd now.
    int AgentCount() const { return static_cast<int>(members_.size()); }
    // True when the crowd has no free place.
    bool IsFull() const;
    // The most agents the game will put on this surface at once (a level knows its zombie pool). The
    // crowd is then made for that many instead of maxAgents, now and at later bakes: Detour walks every
    // place of its crowd, used or not, several times a step. Never more than maxAgents; at least one.
    // More agents may still come: the first that finds no place has the crowd made again for maxAgents,
    // its agents carried over where they stand, as a bake carries them.
    void FitCrowd(int agents);
    glm::vec3 BoundsMin() const { return boundsMin_; }
    glm::vec3 BoundsMax() const { return boundsMax_; }
    // The Detour objects, null until baked.
    dtNavMesh* NavMesh() const { return mesh_.get(); }
    dtCrowd* Crowd() const { return crowd_; }
    const dtNavMeshQuery* Query() const { return query_; }

    static void Fields(FieldList<NavigationSurface>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    friend class NavigationAgent;
    friend class NavigationWorld;

    NavigationBuildSettings Settings() const;
    // Horizontal distance from `p` to the mesh bounds (0 inside), for picking the surface under an agent.
    float DistanceTo(const glm::vec3& p) const;
    // Puts the agent on the crowd at the mesh point nearest to `position`; false when the point is off
    // this mesh or the crowd is full.
    bool Join(NavigationAgent& agent, const glm::vec3& position);
    void Leave(NavigationAgent& agent);
    // Moves an agent of this crowd to the mesh point nearest `position`; false (and no change) when
    // there is none.
    bool Relocate(NavigationAgent& agent, const glm::vec3& position);
    // Every agent leaves the crowd and waits for a surface again.
    void ReleaseAgents();
    // Places of the crowd a bake makes: maxAgents as it was read, or fewer once the crowd was fitted.
    int BakeCapacity() const;
    // A new crowd on the present mesh with the given capacity, this crowd's agents carried over.
    bool RemakeCrowd(int capacity);
    // The agents leave the crowd now, to join the next one where they stand with their speed.
    struct Carried {
        NavigationAgent* agent;
        glm::vec3 position, velocity;
    };
    std::vector<Carried> TakeMembers();
    void JoinAgain(const std::vector<Carried>& carried);
    // One frame of the crowd: agent settings in, steering, positions and turns out.
    void Step(float dt);
    // Measures whether an agent gets anywhere on the stretch it means to walk; see NavigationAgent.
    static void TrackProgress(NavigationAgent& agent, const dtCrowdAgent& crowdAgent, float dt);
    bool FindPoint(const glm::vec3& point, const float* halfExtents, dtPolyRef& ref, glm::vec3& onMesh) const;
    void FreeNavigation();

    NavMeshPtr mesh_;
    dtNavMeshQuery* query_ = nullptr;       // owned
    dtCrowd* crowd_ = nullptr;              // owned
    std::vector<NavigationAgent*> members_; // agents on the crowd; capacity reserved at bake
    glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    bool registered_ = false; // in the navigation world's list
    bool warnedFull_ = false; // said once since the bake that the crowd is full
    int fitted_ = 0;          // FitCrowd's number of agents; 0 until fitted
    int fullCapacity_ = 0;    // maxAgents (within its limits) at the last bake
};

} // namespace engine
