// Turns boxes of level geometry into a Detour navigation mesh with Recast.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class dtNavMesh;

namespace engine {

// One box of the geometry to bake, in world space: the unit cube [-0.5, 0.5]^3 carried by boxToWorld
// (so a box collider is LocalToWorld × translate(center) × scale(size)).
struct NavigationBox {
    glm::mat4 boxToWorld{1.0f};
    // Ground: its top face is walked on. Otherwise an obstacle: its footprint is cut out of the mesh,
    // together with the agent radius around it.
    bool walkable = true;
};

// How fine the mesh is and for which agent it is built. Lengths in world units.
struct NavigationBuildSettings {
    float cellSize = 0.1f;    // voxel edge on the ground plane [> 0]
    float cellHeight = 0.05f; // voxel height [> 0]
    float agentRadius = 0.2f; // the mesh keeps this far from walls and obstacles [>= 0]
    float agentHeight = 1.0f; // clearance needed above the ground [> 0]
    float agentClimb = 0.2f;  // highest step walked up or down [>= 0]
    float maxSlope = 45.0f;   // steepest walkable ground, degrees [0, 90)
    int tileSize = 0;         // cells per tile side; 0 builds a single tile over the whole surface
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavigationBuildResult {
    NavMeshPtr mesh;   // null when the build failed
    std::string error; // why there is no mesh
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    int tiles = 0; // tiles holding polygons
    int polygons = 0;
};

// Builds the mesh. Fails with a readable error on bad settings, on non-finite boxes, when nothing is
// walkable, or when the surface is too large for the cell size.
NavigationBuildResult BuildNavMesh(const std::vector<NavigationBox>& boxes,
                                   const NavigationBuildSettings& settings);

} // namespace engine
