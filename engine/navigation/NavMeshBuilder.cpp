/*
 * Bakes a list of transformed boxes into a Detour navigation mesh. The settings are checked first,
 * and input equal to the last successful bake on the same thread is answered from a stored copy of
 * its tiles. Otherwise the boxes become one triangle soup plus obstacle outlines, the surface is
 * laid out as a grid of tiles, and each tile goes through the Recast steps from heightfield to
 * polygon mesh before Detour takes it. A failure at any point returns a result with an error text
 * and no mesh.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/VectorMath.h"

namespace engine {

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

// The one polygon flag the agents' query filter walks on.
constexpr unsigned short kWalkFlag = 1;
// Largest tile side in cells: a tile's heightfield holds one column pointer per cell.
constexpr int kMaxTileCells = 1024;
// Largest whole surface, in cells, with tiling.
constexpr long long kMaxSurfaceCells = 8192LL * 8192LL;
// Islands smaller than this (square world units) are dropped; regions smaller than the merge
// area are merged into their neighbours.
constexpr float kMinIslandArea = 0.25f;
// Square world units, turned into cells before Recast sees them: with a cellSize of 0.25 a cell
// covers 0.0625, so this becomes 64 cells and the island limit above becomes 4.
constexpr float kMergeRegionArea = 4.0f;
constexpr float kMaxEdgeLength = 12.0f;         // world units
constexpr float kMaxSimplificationError = 1.3f; // cells
// Detour's own limit per polygon; it refuses to create a tile from polygons with more.
constexpr int kVertsPerPoly = 6;

// Recast reports through its context; keep the first error for the build result.
class BuildContext : public rcContext {
public:
    // The flag switches logging on; without it Recast would not call doLog and firstError would
    // stay empty.
    BuildContext() : rcContext(true) {}
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty())
            firstError.assign(msg, static_cast<std::size_t>(len));
    }
};

// Recast objects must go back through Recast's own free functions. Held in a unique_ptr with these
// deleters, they are released on each of BuildTile's early returns.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The xz outline of an obstacle, marked unwalkable before the erosion so the agent radius is kept
// around it even where the rasterized box alone would leave a walkable top (low obstacles).
struct Footprint {
    // Packed x, y, z triples as Recast takes them. Eight is enough because the outline comes from
    // the eight corners of one box.
    std::array<float, 8 * 3> verts{};
    int count = 0;
    float hmin = 0, hmax = 0;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// The boxes as one mesh: three floats per vertex, three vertex indices per triangle, one area per
// triangle. walkMin and walkMax span the walkable boxes and mean nothing until anyWalkable is set.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<Footprint> footprints;
    glm::vec3 walkMin{0.0f}, walkMax{0.0f};
    bool anyWalkable = false;
};

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero when
// the points are in line or coincide.
float Cross2(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull of up to 8 points (monotone chain), counter-clockwise, without collinear points.
int ConvexHull(std::array<glm::vec2, 8> p, std::array<glm::vec2, 16>& hull) {
    // The chain needs its points from left to right, ties broken by y, which also puts duplicates
    // next to each other.
    std::sort(p.begin(), p.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // At most 8 + 7 = 15 points are pushed in the two passes, so k stays inside the 16 slots.
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The way back builds the upper side. Starting t above the present count keeps this pass from
    // popping the finished lower side.
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The last point pushed is the first one again, so it is not counted. An upright box gives
    // every outline corner twice; the duplicates have a zero cross product and are popped, leaving
    // 4. Points all on one line give 2.
    return k - 1;
}

// A NaN or an infinity in one matrix would spread through the bounds into the grid size, so such a
// box is refused before its corners are used.
bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Adds the box's twelve triangles to the mesh. A walkable box then widens the ground bounds, while
// any other box leaves an outline for BuildTile to cut out.
void AddBox(const NavigationBox& box, float walkableCos, Geometry& g) {
    std::array<glm::vec3, 8> corner;
    // The bits of i pick the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z. The face
    // table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
        corner[i] = glm::vec3(box.boxToWorld * local);
    }
    const glm::mat3 axes(box.boxToWorld);
    const float det = glm::determinant(axes);
    const float handedness = det < 0 ? -1.0f : 1.0f; // a mirrored box turns its faces inside out

    // Faces as corner quads, per local axis and side; the outward normal of the face on axis k is
    // the cross product of the other two axes (the cofactor), so flat boxes still know their up.
    struct Face {
        int axis;
        float side;
        int q[4];
    };
    // The four corners go round the face, so the diagonal from the first to the third splits it
    // properly. Their direction is not the same on all faces; the test against the outward normal
    // settles that.
    static constexpr Face faces[6] = {
        {0, -1, {0, 2, 6, 4}}, {0, 1, {1, 3, 7, 5}},  {1, -1, {0, 1, 5, 4}},
        {1, 1, {2, 3, 7, 6}},  {2, -1, {0, 1, 3, 2}}, {2, 1, {4, 5, 7, 6}},
    };
    // Taken before the corners are appended, since all boxes share one vertex list and the indices
    // count from its start.
    const int base = static_cast<int>(g.verts.size() / 3);
    for (const glm::vec3& c : corner) g.verts.insert(g.verts.end(), {c.x, c.y, c.z});
    for (const Face& f : faces) {
        const glm::vec3 outward =
            f.side * handedness * glm::cross(axes[(f.axis + 1) % 3], axes[(f.axis + 2) % 3]);
        int a = f.q[0], b = f.q[1], c = f.q[2], d = f.q[3];
        // Swapping b and d reverses the winding but keeps the diagonal a-c, so both triangles turn
        // together.
        if (glm::dot(glm::cross(corner[b] - corner[a], corner[c] - corner[a]), outward) < 0) std::swap(b, d);
        // Worked out again after the possible swap. With a maxSlope of 45 the limit is about
        // 0.707: a face tilted by 30 degrees gives 0.866 and passes, while an underside is
        // negative and cannot. A face squeezed to no area has length 0 and is never walkable.
        const glm::vec3 n = glm::cross(corner[b] - corner[a], corner[c] - corner[a]);
        const float len = glm::length(n);
        // Recast walks on triangles whose normal points up within the slope limit.
        const bool walk = box.walkable && len > 0 && n.y / len > walkableCos;
        // Faces that cannot be walked on are still added with the null area, because the
        // heightfield needs them to block the space they fill.
        const unsigned char area = walk ? RC_WALKABLE_AREA : RC_NULL_AREA;
        g.tris.insert(g.tris.end(), {base + a, base + b, base + c, base + a, base + c, base + d});
        g.areas.insert(g.areas.end(), {area, area});
    }

    glm::vec3 lo = corner[0], hi = corner[0];
    for (const glm::vec3& c : corner) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    if (box.walkable) {
        g.walkMin = g.anyWalkable ? glm::min(g.walkMin, lo) : lo;
        g.walkMax = g.anyWalkable ? glm::max(g.walkMax, hi) : hi;
        g.anyWalkable = true;
        return;
    }
    // On the ground plane: the y of these 2D points holds the world z.
    std::array<glm::vec2, 8> flat;
    for (int i = 0; i < 8; ++i) flat[i] = {corner[i].x, corner[i].z};
    std::array<glm::vec2, 16> hull;
    const int n = ConvexHull(flat, hull);
    if (n < 3) return; // no footprint to speak of; the rasterized box still blocks what it covers
    Footprint fp;
    fp.count = std::min(n, 8);
    // The height stored per point is a filler for the triple; Recast tests the outline in x and z
    // and takes the vertical range from hmin and hmax.
    for (int i = 0; i < fp.count; ++i) {
        fp.verts[i * 3 + 0] = hull[i].x;
        fp.verts[i * 3 + 1] = lo.y;
        fp.verts[i * 3 + 2] = hull[i].y;
    }
    fp.hmin = lo.y;
    fp.hmax = hi.y;
    fp.minX = lo.x;
    fp.minZ = lo.z;
    fp.maxX = hi.x;
    fp.maxZ = hi.z;
    g.footprints.push_back(fp);
}

// Returns the first problem found, or an empty string when the settings can be used. The later
// divisions by cellSize and cellHeight depend on this.
std::string CheckSettings(const NavigationBuildSettings& s) {
    // Needed beside the range tests because every comparison with NaN is false: a NaN cellSize
    // would pass "<= 0" unnoticed.
    auto bad = [](float v) { return !std::isfinite(v); };
    if (bad(s.cellSize) || s.cellSize <= 0) return "cellSize must be greater than 0";
    if (bad(s.cellHeight) || s.cellHeight <= 0) return "cellHeight must be greater than 0";
    if (bad(s.agentRadius) || s.agentRadius < 0) return "agentRadius must be 0 or more";
    if (bad(s.agentHeight) || s.agentHeight <= 0) return "agentHeight must be greater than 0";
    if (bad(s.agentClimb) || s.agentClimb < 0) return "agentClimb must be 0 or more";
    // Staying below 90 degrees keeps the cosine AddBox compares with above zero, so walls and
    // undersides cannot count as ground.
    if (bad(s.maxSlope) || s.maxSlope < 0 || s.maxSlope >= 90) return "maxSlope must be in [0, 90) degrees";
    if (s.tileSize != 0 && (s.tileSize < 16 || s.tileSize > kMaxTileCells))
        return "tileSize must be 0 (one tile) or 16.." + std::to_string(kMaxTileCells) + " cells";
    if (std::ceil(s.agentRadius / s.cellSize) > 250) return "agentRadius is too large for the cellSize";
    if (std::ceil(s.agentHeight / s.cellHeight) > 1000) return "agentHeight is too large for the cellHeight";
    return {};
}

// Three outcomes: an error text, data to be added to the mesh, or neither when the tile holds
// nothing to walk on. The receiver owns data and must hand it to Detour or release it with dtFree.
struct TileOutput {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// Builds the tile whose cell rectangle starts at (x0, z0), `sx` × `sz` cells of the surface grid.
TileOutput BuildTile(const Geometry& g, const rcConfig& base, const NavigationBuildSettings& s, int tx,
                     int tz, int x0, int z0, int sx, int sz, int maxPolys) {
    TileOutput out;
    BuildContext ctx;
    // A copy, because the size and bounds differ from tile to tile while the other values are
    // shared.
    rcConfig cfg = base;
    // The border makes the tile see geometry of its neighbours, so erosion and regions near the
    // edge come out as if the surface went on there.
    cfg.width = sx + cfg.borderSize * 2;
    cfg.height = sz + cfg.borderSize * 2;
    cfg.tileSize = std::max(sx, sz);
    // The origin moves back by the border: with x0 = 64, a border of 5 and cells of 0.25, the
    // heightfield starts 14.75 from the surface's edge and the tile proper 16.
    cfg.bmin[0] = base.bmin[0] + (x0 - cfg.borderSize) * cfg.cs;
    cfg.bmin[2] = base.bmin[2] + (z0 - cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = base.bmin[0] + (x0 + sx + cfg.borderSize) * cfg.cs;
    cfg.bmax[2] = base.bmin[2] + (z0 + sz + cfg.borderSize) * cfg.cs;
    // The tile proper, without its border, is what Detour sees.
    const float tileMin[3] = {base.bmin[0] + x0 * cfg.cs, base.bmin[1], base.bmin[2] + z0 * cfg.cs};
    const float tileMax[3] = {base.bmin[0] + (x0 + sx) * cfg.cs, base.bmax[1],
                              base.bmin[2] + (z0 + sz) * cfg.cs};

    // Appends Recast's first logged error to the step's name when there is one. It is used only
    // before tile data exists, so nothing is left to free.
    auto fail = [&](const char* step) {
        out.error = std::string(step) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError);
        return out;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the heightfield");
    // The climb given last lets spans whose tops lie that close together merge and keep the
    // walkable mark.
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), g.tris.data(),
                              g.areas.data(), static_cast<int>(g.areas.size()), *solid, cfg.walkableClimb))
        return fail("rasterizing the geometry failed");
    // This filter goes first because it can make spans walkable, such as the top of a low obstacle
    // one step above the ground. The two after it only take the mark away; run earlier, their work
    // could be undone.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("building the compact heightfield failed");
    // The compact form holds all that later steps read, so the larger heightfield is released
    // before they allocate more.
    solid.reset();
    if (chf->spanCount == 0) return out; // nothing walkable in this tile

    // Obstacles are compared with the bounds including the border: one just outside the tile must
    // still push the walkable area back inside it.
    for (const Footprint& fp : g.footprints) {
        if (fp.maxX < cfg.bmin[0] || fp.minX > cfg.bmax[0] || fp.maxZ < cfg.bmin[2] || fp.minZ > cfg.bmax[2])
            continue;
        // From a step below the obstacle's base (the ground it stands on) to a step above its top.
        rcMarkConvexPolyArea(&ctx, fp.verts.data(), fp.count, fp.hmin - s.agentClimb - cfg.ch,
                             fp.hmax + s.agentClimb + cfg.ch, RC_NULL_AREA, *chf);
    }
    // Erosion measures from unwalkable cells, so it has to follow the marking above; in the other
    // order agents could walk right up to an obstacle's outline. A radius of 0 cells leaves the
    // area as it is.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("eroding the walkable area failed");
    // The regions are grown from these distances, so the field must exist first.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field failed");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("building the regions failed");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("building the contours failed");
    // Filtering and erosion may leave no region at all; that makes an empty tile, not a failed
    // one.
    if (cset->nconts == 0) return out;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("building the polygon mesh failed");
    // The detail mesh adds height samples, so positions on a polygon follow the ground more
    // closely than its flat outline.
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("building the detail mesh failed");
    if (pmesh->npolys == 0) return out;
    // Detour stores vertex indices in 16 bits and would refuse such a tile; testing here gives an
    // error that says what to change.
    if (pmesh->nverts >= 0xffff) {
        out.error = "a tile has too many vertices; set a smaller tileSize";
        return out;
    }
    // The polygon number has to fit the bits left for it in a polygon reference, which
    // BuildNavMesh works out from the tile count.
    if (pmesh->npolys > maxPolys) {
        out.error = "a tile has more polygons than the mesh can number; set a larger cellSize";
        return out;
    }

    // Detour's query filter passes over polygons whose flags match none of its include flags, so a
    // polygon left at 0 could not be reached.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = kWalkFlag;
    }

    // The parameters only point into the two meshes. Detour copies everything into one block, so
    // the meshes may be freed when this function returns.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // In world units here, unlike the fields of the same names in cfg, which count cells.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // The heights are kept from the mesh; x and z are replaced just below.
    std::copy(pmesh->bmin, pmesh->bmin + 3, params.bmin);
    std::copy(pmesh->bmax, pmesh->bmax + 3, params.bmax);
    // Detour needs the tile's own rectangle on the ground plane (the poly mesh bounds include the border).
    params.bmin[0] = tileMin[0];
    params.bmin[2] = tileMin[2];
    params.bmax[0] = tileMax[0];
    params.bmax[2] = tileMax[2];
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets Detour find the polygons near a point without testing all those of the tile.
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.error = "creating the Detour tile failed";
        return out;
    }
    out.polygons = pmesh->npolys;
    return out;
}

// The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 or less gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The last mesh built on this thread, kept with what it was built from. A level started again (played
// once more, or after the menu) bakes the same boxes with the same settings; Recast would build the
// same tiles, so they are copied from here instead. Only the tiles as Recast made them are kept (Detour
// writes its links into a tile it holds).
struct KeptBake {
    // False until a bake succeeds and again while a new one runs, so the other fields are read
    // only when they belong together.
    bool valid = false;
    std::vector<NavigationBox> boxes;
    NavigationBuildSettings settings;
    dtNavMeshParams params{};
    std::vector<std::vector<unsigned char>> tiles; // in the order they were added
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    int polygons = 0;
};

// One per thread, so no lock is needed; a bake made on one thread is not found from another.
KeptBake& Kept() {
    static thread_local KeptBake kept;
    return kept;
}

// Bitwise equality is stricter than needed: -0 against 0, or the same boxes in another order,
// leads to a new bake, which costs time but cannot return the wrong mesh.
bool SameInput(const KeptBake& k, const std::vector<NavigationBox>& boxes, const NavigationBuildSettings& s) {
    if (!k.valid || k.boxes.size() != boxes.size()) return false;
    const NavigationBuildSettings& t = k.settings;
    if (!SameBits(t.cellSize, s.cellSize) || !SameBits(t.cellHeight, s.cellHeight) ||
        !SameBits(t.agentRadius, s.agentRadius) || !SameBits(t.agentHeight, s.agentHeight) ||
        !SameBits(t.agentClimb, s.agentClimb) || !SameBits(t.maxSlope, s.maxSlope) ||
        t.tileSize != s.tileSize)
        return false;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (k.boxes[i].walkable != boxes[i].walkable || !SameBits(k.boxes[i].boxToWorld, boxes[i].boxToWorld))
            return false;
    return true;
}

// The kept mesh made again from its tiles; an empty result when Detour cannot take them.
NavigationBuildResult FromKept(const KeptBake& k) {
    NavigationBuildResult result;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&k.params))) return result;
    for (const auto& tile : k.tiles) {
        // A fresh copy for each tile: Detour writes into the block and frees it with the mesh,
        // while the kept bytes must stay as they were for the next use.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
        if (!data) return result;
        std::memcpy(data, tile.data(), tile.size());
        if (dtStatusFailed(
                mesh->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // Detour takes the block over only when adding succeeds. Tiles added earlier are freed
            // with the mesh.
            dtFree(data);
            return result;
        }
    }
    result.tiles = static_cast<int>(k.tiles.size());
    result.polygons = k.polygons;
    result.boundsMin = k.boundsMin;
    result.boundsMax = k.boundsMax;
    // Set last, so a null mesh tells the caller that the rebuild did not finish.
    result.mesh = std::move(mesh);
    return result;
}

// The bits needed to number v things, rounded up: 16 gives 4, 5 gives 3, and 1 gives 0.
int Log2(int v) {
    int r = 0;
    while ((1 << r) < v) ++r;
    return r;
}

} // namespace

NavigationBuildResult BuildNavMesh(const std::vector<NavigationBox>& boxes,
                                   const NavigationBuildSettings& s) {
    NavigationBuildResult result;
    // An empty error means success, here and for the caller.
    result.error = CheckSettings(s);
    if (!result.error.empty()) return result;
    KeptBake& kept = Kept();
    if (SameInput(kept, boxes, s)) {
        NavigationBuildResult again = FromKept(kept);
        // Without a mesh the kept tiles could not be used, and the full bake below takes over.
        if (again.mesh) return again;
    }
    // Cleared before the work starts, so a bake that fails, or an exception while the fields are
    // replaced at the end, leaves nothing that could pass for a match.
    kept.valid = false;
    std::vector<std::vector<unsigned char>> keptTiles;

    Geometry g;
    const float walkableCos = std::cos(glm::radians(s.maxSlope));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!Finite(boxes[i].boxToWorld)) {
            result.error = "box " + std::to_string(i) + " has a non-finite transform";
            return result;
        }
        AddBox(boxes[i], walkableCos, g);
    }
    if (!g.anyWalkable) {
        result.error = "nothing walkable to bake (no boxes on the walkable layers)";
        return result;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounded up so the clearance is never less than the agent needs: a height of 2 with cells of
    // 0.3 gives 7. Recast asks for at least 3.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    // Rounded down so no step is higher than the agent can climb: 0.5 with cells of 0.2 gives 2
    // cells, or 0.4.
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    // The small subtraction absorbs float error in the division: 3.00001 stays 3 cells instead of
    // becoming 4, while 3.2 still rounds up to 4.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = kMaxSimplificationError;
    // At least one cell, because with coarse cells the division falls below 1 and would be cut to
    // 0.
    cfg.minRegionArea = std::max(1, static_cast<int>(kMinIslandArea / (s.cellSize * s.cellSize)));
    cfg.mergeRegionArea = std::max(1, static_cast<int>(kMergeRegionArea / (s.cellSize * s.cellSize)));
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    // Wide enough for the erosion to reach in from outside the tile, with three cells to spare.
    cfg.borderSize = cfg.walkableRadius + 3;

    // The surface covers the ground boxes; in height, from just below the lowest ground to well above
    // the highest, so walls are tall enough in the heightfield to block the agents' clearance.
    const float pad = s.cellSize;
    cfg.bmin[0] = g.walkMin.x - pad;
    cfg.bmin[1] = g.walkMin.y - s.cellHeight * 2;
    cfg.bmin[2] = g.walkMin.z - pad;
    cfg.bmax[0] = g.walkMax.x + pad;
    // With an agent 2 high, a climb of 0.4 and cells of 0.2, the grid ends 3.2 above the highest
    // ground and starts 0.4 below the lowest.
    cfg.bmax[1] = g.walkMax.y + s.agentHeight + s.agentClimb + s.cellHeight * 4;
    cfg.bmax[2] = g.walkMax.z + pad;
    // Recast keeps span heights in a bit field of fixed width, so the number of height cells has a
    // hard limit.
    if ((cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) {
        result.error = "the ground spans more height than the cellHeight allows";
        return result;
    }
    // Measured in doubles first: a grid side past the int range would overflow Recast's own count.
    const double sideX = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
    const double sideZ = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
    if (!std::isfinite(sideX) || !std::isfinite(sideZ) ||
        sideX * sideZ > static_cast<double>(kMaxSurfaceCells)) {
        result.error = "the surface is too large for the cellSize";
        return result;
    }
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    // Tested again because Recast rounds the sides to whole cells, which can push the product past
    // the limit. The product is taken in 64 bits.
    if (static_cast<long long>(gw) * gh > kMaxSurfaceCells) {
        result.error = "the surface is too large for the cellSize";
        return result;
    }
    const int tileW = s.tileSize > 0 ? s.tileSize : gw;
    const int tileH = s.tileSize > 0 ? s.tileSize : gh;
    // Reached only with a tileSize of 0, since CheckSettings already limits any other value.
    if (tileW > kMaxTileCells || tileH > kMaxTileCells) {
        result.error = "the surface is " + std::to_string(gw) + " x " + std::to_string(gh) +
                       " cells, too large for one tile; set tileSize";
        return result;
    }
    // Rounded up: 1000 cells in tiles of 256 make 4 tiles. The last one keeps its full size and
    // reaches past the surface.
    const int tilesX = (gw + tileW - 1) / tileW;
    const int tilesZ = (gh + tileH - 1) / tileH;
    // A 32-bit Detour reference holds tile number, polygon number and a salt of at least 10 bits,
    // which leaves 22 for the first two. 12 tiles round up to 16 and take 4 bits, leaving 18, or
    // 262144 polygons per tile; the limit of 14 still leaves 256.
    const int tileBits = Log2(NextPow2(tilesX * tilesZ));
    if (tileBits > 14) {
        result.error = "too many tiles; set a larger tileSize";
        return result;
    }
    const int polyBits = 22 - tileBits;

    dtNavMeshParams params{};
    // The origin has no border, so tile (tx, tz) starts exactly where BuildTile places its own
    // rectangle and neighbours can be linked along their edges.
    std::copy(cfg.bmin, cfg.bmin + 3, params.orig);
    params.tileWidth = tileW * cfg.cs;
    params.tileHeight = tileH * cfg.cs;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        result.error = "initializing the Detour mesh failed";
        return result;
    }

    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = tx * tileW, z0 = tz * tileH;
            TileOutput tile = BuildTile(g, cfg, s, tx, tz, x0, z0, tileW, tileH, params.maxPolys);
            if (!tile.error.empty()) {
                result.error = "tile " + std::to_string(tx) + "," + std::to_string(tz) + ": " + tile.error;
                return result;
            }
            // An empty tile leaves a gap in the grid and is not an error.
            if (!tile.data) continue;
            // Copied before the tile is added, because adding it writes links into the block.
            keptTiles.emplace_back(tile.data, tile.data + tile.size);
            if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                // A refused tile still belongs to this function.
                dtFree(tile.data);
                result.error = "adding tile " + std::to_string(tx) + "," + std::to_string(tz) + " failed";
                return result;
            }
            result.tiles += 1;
            result.polygons += tile.polygons;
        }
    }
    // Each tile may be empty on its own, but a mesh without any polygon is reported as a failure.
    if (result.polygons == 0) {
        result.error = "nothing walkable is left once walls, obstacles and the agent radius are cut out";
        return result;
    }
    result.boundsMin = {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]};
    result.boundsMax = {cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]};
    result.mesh = std::move(mesh);
    // Replaced only after a complete bake, from the input exactly as given, so SameInput compares
    // like with like.
    kept.boxes = boxes;
    kept.settings = s;
    kept.params = params;
    kept.tiles = std::move(keptTiles);
    kept.boundsMin = result.boundsMin;
    kept.boundsMax = result.boundsMax;
    kept.polygons = result.polygons;
    // Last, once all the fields above describe the same bake.
    kept.valid = true;
    return result;
}

} // namespace engine
