#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCapsuleCollision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/RigidBody.h"

namespace engine {
namespace {

// What a Bullet object stands for (user index: the collider's id for a collider of its own, 0 for a
// body) and how it takes part (user index 2). User index 3 holds the number of the step in which the
// object last moved.
enum Flags : int { kTrigger = 1, kDynamic = 2, kShapeless = 4 };
// A body's parts beyond this many are not seen by trigger volumes.
constexpr int kMaxTriggerParts = 60;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// A world placement read from a transform's matrix.
struct Placement {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

Placement Decompose(const glm::mat4& m) {
    Placement p;
    p.position = glm::vec3(m[3]);
    glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    for (int i = 0; i < 3; ++i) {
        p.scale[i] = glm::length(axes[i]);
        axes[i] = p.scale[i] > 1e-12f ? axes[i] / p.scale[i] : glm::vec3(i == 0, i == 1, i == 2);
    }
    glm::mat3 r(axes[0], axes[1], axes[2]);
    if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0) { // a mirroring scale
        r[0] = -r[0];
        p.scale.x = -p.scale.x;
    }
    p.rotation = glm::normalize(glm::quat_cast(r));
    return p;
}

btTransform Placed(const Placement& p, const glm::vec3& localOffset) {
    return btTransform(ToBt(p.rotation), ToBt(p.position + p.rotation * (p.scale * localOffset)));
}

bool ScaleChanged(const glm::vec3& now, const glm::vec3& built) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(now[i] - built[i]) > 1e-5f * std::max(1.0f, std::abs(built[i]))) return true;
    return false;
}

// A body's inertia from the box around its shape: what Bullet gives a compound shape, for plain shapes
// as well, so a body of one collider moves the same whichever shape it has.
void InertiaOfBounds(const btCollisionShape& shape, float mass, btVector3& inertia) {
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        shape.calculateLocalInertia(mass, inertia);
        return;
    }
    btVector3 low, high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * btScalar(0.5);
    const btScalar lx = 2 * half.x(), ly = 2 * half.y(), lz = 2 * half.z();
    inertia.setValue(mass / 12 * (ly * ly + lz * lz), mass / 12 * (lx * lx + lz * lz),
                     mass / 12 * (lx * lx + ly * ly));
}

bool IsCollider(const btCollisionObject* o) {
    return o->getUserIndex() != 0;
}

SceneObject& OwnerOf(const btCollisionObject* o) {
    if (IsCollider(o)) return static_cast<Collider*>(o->getUserPointer())->sceneObject();
    return static_cast<RigidBody*>(o->getUserPointer())->sceneObject();
}

// The collider a contact or ray hit on a Bullet object belongs to; for a body, its compound child.
Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
    if (IsCollider(o)) return static_cast<Collider*>(o->getUserPointer());
    const auto& parts = static_cast<RigidBody*>(o->getUserPointer())->Parts();
    if (childIndex >= 0 && childIndex < static_cast<int>(parts.size())) return parts[childIndex];
    return parts.size() == 1 ? parts[0] : nullptr;
}

// Which pairs Bullet looks at: a trigger with anything, a dynamic body with anything. Never two
// colliders of one object, nor a body with colliders on its own children. Solid colliders without a
// dynamic body never touch each other.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
        if ((fa | fb) & kShapeless) return false;
        if (!((fa | fb) & (kTrigger | kDynamic))) return false;
        SceneObject& oa = OwnerOf(a);
        SceneObject& ob = OwnerOf(b);
        if (&oa == &ob) return false;
        if (!IsCollider(a) && ob.transform().IsChildOf(oa.transform())) return false;
        if (!IsCollider(b) && oa.transform().IsChildOf(ob.transform())) return false;
        return true;
    }
};

struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        overlapping.clear();
        walkedStep = step;
        btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    }

    int step = 0;
    btManifoldArray manifolds; // kept from pair to pair
    // The trigger pairs whose volumes overlap, found while every pair is walked in the step numbered
    // walkedStep; the step's report reads these instead of walking every pair once more.
    std::vector<const btBroadphasePair*> overlapping;
    int walkedStep = -1;
};

// A solid pair keeps in the pair what its manifold held after its last test, so that the next step can
// tell without reading the manifold: whether it held no contact (kEmptyManifold; bit 0 stays clear, it
// marks trigger results) and, above, the distance at which it makes contacts. Only the pair's own test
// changes its manifold, and a pair made anew or whose test was dropped starts without the mark.
constexpr std::uintptr_t kEmptyManifold = 2;

std::uintptr_t ManifoldMark(const btBroadphasePair& pair, Dispatcher& dispatcher) {
    if (!pair.m_algorithm) return 0;
    btScalar reach;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const int types = a->getCollisionShape()->getShapeType() | b->getCollisionShape()->getShapeType() << 8;
    if (types == (BOX_SHAPE_PROXYTYPE | CAPSULE_SHAPE_PROXYTYPE << 8) ||
        types == (CAPSULE_SHAPE_PROXYTYPE | BOX_SHAPE_PROXYTYPE << 8)) {
        // The dispatcher's algorithm for these shapes knows without a look at the manifold.
        const auto& test = *static_cast<const BoxCapsuleCollision*>(pair.m_algorithm);
        if (!test.HasManifold() || test.Touching()) return 0;
        reach = test.BreakingThreshold();
    } else {
        dispatcher.manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(dispatcher.manifolds);
        if (dispatcher.manifolds.size() != 1 || dispatcher.manifolds[0]->getNumContacts() != 0) return 0;
        reach = dispatcher.manifolds[0]->getContactBreakingThreshold();
    }
    std::uint32_t bits;
    std::memcpy(&bits, &reach, sizeof bits);
    return (std::uintptr_t{bits} << 32) | kEmptyManifold;
}

// Whether a solid pair met before can be left alone this step: its manifold holds no contact and the
// two bounds, grown by the distance at which contacts are made, are apart, so the pair's test would
// find nothing. Most pairs of a death piece and the crowd's capsules are only neighbours in the
// broadphase. A pair meeting for the first time is always tested (its test makes its manifold).
bool NothingToFind(const btBroadphasePair& pair) {
    const auto mark = reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
    if (!pair.m_algorithm || !(mark & kEmptyManifold)) return false;
    const auto bits = static_cast<std::uint32_t>(mark >> 32);
    btScalar reach;
    std::memcpy(&reach, &bits, sizeof reach);
    const btVector3 grow(reach, reach, reach);
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    return !TestAabbAgainstAabb2(a->m_aabbMin - grow, a->m_aabbMax + grow, b->m_aabbMin, b->m_aabbMax);
}

bool SphereBoxOverlap(const btCollisionShape* sphere, const btTransform& ts, const btCollisionShape* box,
                      const btTransform& tb) {
    const btVector3 half = static_cast<const btBoxShape*>(box)->getHalfExtentsWithMargin();
    const btVector3 c = tb.invXform(ts.getOrigin());
    const btVector3 closest(btClamped(c.x(), -half.x(), half.x()), btClamped(c.y(), -half.y(), half.y()),
                            btClamped(c.z(), -half.z(), half.z()));
    const btScalar r = static_cast<const btSphereShape*>(sphere)->getRadius();
    return c.distance2(closest) <= r * r;
}

// A capsule's core segment in the world.
void CapsuleSegment(const btCollisionShape* capsule, const btTransform& t, btVector3& p0, btVector3& p1) {
    const auto* c = static_cast<const btCapsuleShape*>(capsule);
    btVector3 axis(0, 0, 0);
    axis[c->getUpAxis()] = c->getHalfHeight();
    p0 = t(-axis);
    p1 = t(axis);
}

bool SphereCapsuleOverlap(const btCollisionShape* sphere, const btTransform& ts,
                          const btCollisionShape* capsule, const btTransform& tc) {
    btVector3 p0, p1;
    CapsuleSegment(capsule, tc, p0, p1);
    const btVector3 d = p1 - p0, centre = ts.getOrigin();
    const btScalar length2 = d.length2();
    const btScalar t = length2 > 0 ? btClamped((centre - p0).dot(d) / length2, btScalar(0), btScalar(1)) : 0;
    const btScalar r = static_cast<const btSphereShape*>(sphere)->getRadius() +
                       static_cast<const btCapsuleShape*>(capsule)->getRadius();
    return centre.distance2(p0 + d * t) <= r * r;
}

// Against the box with its margin rounding its edges, as Bullet's GJK sees it.
bool BoxCapsuleOverlap(const btCollisionShape* box, const btTransform& tb, const btCollisionShape* capsule,
                       const btTransform& tc) {
    const auto* b = static_cast<const btBoxShape*>(box);
    btVector3 p0, p1;
    CapsuleSegment(capsule, tc, p0, p1);
    const BoxCapsuleCollision::Nearest nearest = BoxCapsuleCollision::NearestOnSegment(
        b->getHalfExtentsWithoutMargin(), tb.invXform(p0), tb.invXform(p1));
    const btScalar r = static_cast<const btCapsuleShape*>(capsule)->getRadius() + b->getMargin();
    return nearest.distance2 <= r * r;
}

// Whether two convex shapes placed in the world overlap (touching counts). Bullet's GJK measures the
// shapes without their margins, so the margins are added back; spheres, boxes and capsules (the game's
// trigger volumes and zombies) get exact tests with the same margins.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb) {
    const int typeA = a->getShapeType(), typeB = b->getShapeType();
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == CAPSULE_SHAPE_PROXYTYPE)
        return SphereCapsuleOverlap(a, ta, b, tb);
    if (typeA == CAPSULE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE)
        return SphereCapsuleOverlap(b, tb, a, ta);
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == CAPSULE_SHAPE_PROXYTYPE)
        return BoxCapsuleOverlap(a, ta, b, tb);
    if (typeA == CAPSULE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE)
        return BoxCapsuleOverlap(b, tb, a, ta);
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(a)->getRadius() +
                           static_cast<const btSphereShape*>(b)->getRadius();
        return ta.getOrigin().distance2(tb.getOrigin()) <= r * r;
    }
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE)
        return SphereBoxOverlap(a, ta, b, tb);
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE)
        return SphereBoxOverlap(b, tb, a, ta);
    if (!a->isConvex() || !b->isConvex()) return false;
    const auto* ca = static_cast<const btConvexShape*>(a);
    const auto* cb = static_cast<const btConvexShape*>(b);
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), result)) return true;
    return result.distance <= ca->getMargin() + cb->getMargin();
}

// Which of a body's parts (bit i: part i; bit 0 for a lone collider) overlap a trigger volume.
std::uintptr_t OverlapMask(const btCollisionObject* trigger, const btCollisionObject* other) {
    const btCollisionShape* shape = other->getCollisionShape();
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE)
        return ShapesOverlap(trigger->getCollisionShape(), trigger->getWorldTransform(), shape,
                             other->getWorldTransform())
                   ? 1u
                   : 0u;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    std::uintptr_t mask = 0;
    const int n = std::min(compound->getNumChildShapes(), kMaxTriggerParts);
    for (int i = 0; i < n; ++i)
        if (ShapesOverlap(trigger->getCollisionShape(), trigger->getWorldTransform(),
                          compound->getChildShape(i),
                          other->getWorldTransform() * compound->getChildTransform(i)))
            mask |= std::uintptr_t{1} << i;
    return mask;
}

// Trigger pairs are Bullet's broadphase pairs with our own overlap test: nothing pushes anything, so
// no contacts are made. The pair keeps the result (1 | parts mask << 1) for the step's report. A
// trigger pair whose objects did not move keeps its last result: most volumes and walls stand still.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const int flags = a->getUserIndex2() | b->getUserIndex2();
    auto& walk = static_cast<Dispatcher&>(dispatcher);
    if (!(flags & kTrigger)) {
        if (NothingToFind(pair)) return;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        pair.m_internalInfo1 = reinterpret_cast<void*>(ManifoldMark(pair, walk));
        return;
    }
    auto result = reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
    const int step = walk.step;
    if (!(result & 1) || (flags & kDynamic) || a->getUserIndex3() >= step || b->getUserIndex3() >= step) {
        const bool aIsTrigger = a->getUserIndex2() & kTrigger;
        result = std::uintptr_t{1} | (OverlapMask(aIsTrigger ? a : b, aIsTrigger ? b : a) << 1);
        pair.m_internalInfo1 = reinterpret_cast<void*>(result);
    }
    if (result >> 1) walk.overlapping.push_back(&pair);
}

// Asks for every cache line of `size` bytes from `p` ahead of their use.
void PrefetchLines(const void* p, std::size_t size) {
    const auto* bytes = static_cast<const char*>(p);
    for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + size - 1);
}

// How much a moving solid collider's broadphase leaf grows around it when it moves out of it, metres.
constexpr btScalar kMovingSolidMargin = 0.25f;

bool PairsWithAnything(const void* clientObject) {
    const int flags = static_cast<const btCollisionObject*>(clientObject)->getUserIndex2();
    return (flags & (kTrigger | kDynamic)) && !(flags & kShapeless);
}

// Bullet's broadphase for a world where most objects pair with nothing: a solid collider without a
// dynamic body only ever pairs with a trigger volume or a dynamic body (PairFilter). When such an
// object moves, it looks for new pairs among those alone, kept in a small tree of their own that copies
// their leaves in Bullet's two trees, instead of among the whole level and crowd. A trigger or dynamic
// body looks among everything as before. The pairs found are the ones Bullet's own search keeps.
class Broadphase : public btDbvtBroadphase {
public:
    Broadphase() { active_.reserve(256); }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* user, int group, int mask, btDispatcher* dispatcher) override {
        if (PairsWithAnything(user)) {
            auto* proxy = static_cast<btDbvtProxy*>(
                btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, user, group, mask, dispatcher));
            btDbvtVolume volume = proxy->leaf->volume;
            active_.push_back({proxy, copies_.insert(volume, proxy)});
            return proxy;
        }
        m_deferedcollide = true; // no search among everything
        auto* proxy = static_cast<btDbvtProxy*>(
            btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, user, group, mask, dispatcher));
        m_deferedcollide = false;
        if (copies_.m_root && !(static_cast<const btCollisionObject*>(user)->getUserIndex2() & kShapeless)) {
            AddPairs add(*this, proxy);
            copies_.collideTV(copies_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), add);
        }
        return proxy;
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        for (std::size_t i = 0; i < active_.size(); ++i)
            if (active_[i].proxy == proxy) {
                copies_.remove(active_[i].copy);
                active_[i] = active_.back();
                active_.pop_back();
                break;
            }
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }

    void setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override {
        auto* proxy = static_cast<btDbvtProxy*>(absproxy);
        if (PairsWithAnything(proxy->m_clientObject)) {
            btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
            for (Active& a : active_)
                if (a.proxy == proxy) {
                    Copy(a);
                    break;
                }
            return;
        }
        // Bullet searches for pairs when the leaf left the fixed tree or had to grow.
        const bool wasFixed = proxy->stage == STAGECOUNT;
        const btDbvtVolume before = proxy->leaf->volume;
        // A walking zombie's leaf grows by more than Bullet's usual margin when it has to move, so it
        // moves (and looks for pairs) every few steps instead of nearly every step. The pairs a
        // larger leaf finds are tested shape against shape as any other.
        const btScalar margin = gDbvtMargin;
        gDbvtMargin = kMovingSolidMargin;
        m_deferedcollide = true;
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        m_deferedcollide = false;
        gDbvtMargin = margin;
        if (!copies_.m_root ||
            (static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex2() & kShapeless))
            return;
        if (wasFixed || !SameVolume(before, proxy->leaf->volume)) {
            const bool collider = IsCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            AddPairs add(*this, proxy, collider ? &before : nullptr);
            copies_.collideTTpersistentStack(copies_.m_root, proxy->leaf, add);
        }
    }

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
        // Leaves that stood still moved to the fixed tree with their bounds made tight again.
        for (Active& a : active_) Copy(a);
    }

private:
    struct Active {
        btDbvtProxy* proxy;
        btDbvtNode* copy; // in copies_
    };

    // Adds the pairs of a new or moved leaf with the copies it meets. `known`, for a moved collider of
    // its own, is its leaf before the move: a trigger volume's leaf that met that one already has its
    // pair with it, or was refused it by a filter that never changes its mind for two colliders of
    // their own (their kinds and objects stay), since a leaf that grows or moves always looks for its
    // pairs and a pair is dropped only once the leaves are apart. Finding it again in the pair cache
    // (and asking the filter) would be the same; it is still counted, as Bullet counts new pairs
    // to pace its clean-up.
    struct AddPairs : btDbvt::ICollide {
        AddPairs(Broadphase& b, btDbvtProxy* moved, const btDbvtVolume* known = nullptr)
            : broadphase(b), moved(moved), known(known) {}
        void Process(const btDbvtNode* active, const btDbvtNode*) override { Add(active); }
        void Process(const btDbvtNode* active) override { Add(active); }
        void Add(const btDbvtNode* active) {
            auto* proxy = static_cast<btDbvtProxy*>(active->data);
            if (!known || !Intersect(active->volume, *known) ||
                !IsCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
                broadphase.m_paircache->addOverlappingPair(proxy, moved);
            ++broadphase.m_newpairs;
        }
        Broadphase& broadphase;
        btDbvtProxy* moved;
        const btDbvtVolume* known;
    };

    static bool SameVolume(const btDbvtVolume& a, const btDbvtVolume& b) {
        for (int i = 0; i < 3; ++i)
            if (a.Mins()[i] != b.Mins()[i] || a.Maxs()[i] != b.Maxs()[i]) return false;
        return true;
    }

    void Copy(Active& a) {
        if (SameVolume(a.copy->volume, a.proxy->leaf->volume)) return;
        btDbvtVolume volume = a.proxy->leaf->volume;
        copies_.update(a.copy, volume);
    }

    btDbvt copies_; // one leaf per object that pairs with anything, its data the proxy
    std::vector<Active> active_;
};

// Hands the islands Bullet built to the solver in batches, as Bullet's own island callback does (an
// island's bodies and manifolds join the batch; a batch holding more manifolds than the solver info's
// least batch size is solved), but without the manifolds that hold no contact. Such a manifold gives
// the solver nothing to solve, yet costs its setup (both its objects looked up) and counts towards a
// batch: among a crowd, most manifolds are those of a death piece's neighbours that it does not touch.
// The islands are built and sorted by Bullet as before, so the manifolds left reach the solver in the
// same order; islands share no body that moves, so solving more of them in one batch gives each the
// same result. An island whose bodies all ask for fewer solver rounds than the world's goes to a batch
// of its own, solved with that many rounds; the islands of the default rounds keep their batches.
class ContactBatches : public btSimulationIslandManager::IslandCallback {
public:
    void Begin(btConstraintSolver& solver, const btContactSolverInfo& info, btIDebugDraw* drawer,
               btDispatcher* dispatcher) {
        solver_ = &solver;
        info_ = &info;
        drawer_ = drawer;
        dispatcher_ = dispatcher;
        fewer_ = info;
    }

    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override {
        const int rounds = islandId < 0 ? info_->m_numIterations : Rounds(bodies, numBodies);
        Batch& batch = rounds < info_->m_numIterations ? few_ : full_;
        if (&batch == &few_ && few_.rounds != rounds) {
            Solve(few_);
            few_.rounds = rounds;
        }
        for (int i = 0; i < numBodies; ++i) batch.bodies.push_back(bodies[i]);
        for (int i = 0; i < numManifolds; ++i)
            if (manifolds[i]->getNumContacts() > 0) batch.manifolds.push_back(manifolds[i]);
        // Islands not split, or solved one by one.
        if (islandId < 0 || info_->m_minimumSolverBatchSize <= 1 ||
            batch.manifolds.size() > info_->m_minimumSolverBatchSize)
            Solve(batch);
    }

    void Finish() {
        Solve(full_);
        Solve(few_);
    }

private:
    struct Batch {
        btAlignedObjectArray<btCollisionObject*> bodies;
        btAlignedObjectArray<btPersistentManifold*> manifolds;
        int rounds = 0; // the fewer rounds' batch: how many
    };

    // The most rounds any dynamic body of the island asks for; the world's own for a body that leaves
    // it to the world.
    int Rounds(btCollisionObject** bodies, int numBodies) const {
        int rounds = 0;
        for (int i = 0; i < numBodies && rounds < info_->m_numIterations; ++i) {
            const btCollisionObject* o = bodies[i];
            if (IsCollider(o) || !(o->getUserIndex2() & kDynamic)) continue;
            const int asked = static_cast<const RigidBody*>(o->getUserPointer())->solverIterations;
            rounds = std::max(rounds, asked > 0 ? asked : info_->m_numIterations);
        }
        return rounds > 0 ? std::min(rounds, info_->m_numIterations) : info_->m_numIterations;
    }

    void Solve(Batch& batch) {
        if (batch.bodies.size() == 0 && batch.manifolds.size() == 0) return;
        const btContactSolverInfo* info = info_;
        if (&batch == &few_) {
            fewer_.m_numIterations = batch.rounds;
            info = &fewer_;
        }
        solver_->solveGroup(batch.bodies.size() ? &batch.bodies[0] : nullptr, batch.bodies.size(),
                            batch.manifolds.size() ? &batch.manifolds[0] : nullptr, batch.manifolds.size(),
                            nullptr, 0, *info, drawer_, dispatcher_);
        batch.bodies.resize(0);
        batch.manifolds.resize(0);
    }

    btConstraintSolver* solver_ = nullptr;
    const btContactSolverInfo* info_ = nullptr;
    btContactSolverInfo fewer_;
    btIDebugDraw* drawer_ = nullptr;
    btDispatcher* dispatcher_ = nullptr;
    Batch full_, few_;
};

// The dynamics world refreshes the bounds of moving dynamic bodies only; the world refreshes the
// bounds of colliders and kinematic bodies itself when their transforms change.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && !body->isKinematicObject()) updateSingleAabb(body);
        }
    }

    // Bullet's own step for a world with joints (the game makes none); without them, its islands go to
    // the solver without their empty manifolds.
    void solveConstraints(btContactSolverInfo& info) override {
        if (getNumConstraints() > 0) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        batches_.Begin(*m_constraintSolver, info, getDebugDrawer(), getDispatcher());
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
        m_islandManager->buildAndProcessIslands(getDispatcher(), this, &batches_);
        batches_.Finish();
        m_constraintSolver->allSolved(info, getDebugDrawer());
    }

private:
    ContactBatches batches_;
};

// The first solid hit on the mask's layers.
struct RayCallback : btCollisionWorld::RayResultCallback {
    explicit RayCallback(std::uint32_t mask) : mask(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex2() & (kTrigger | kShapeless)) return false;
        if (mask == Physics::AllLayers) return true;
        return (Physics::LayerBit(OwnerOf(o).layer) & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c =
            ColliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    std::uint32_t mask;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
};

// Walks the broadphase along the ray. Boxes (the level's walls) get the exact slab test in the box's
// own frame; every other shape goes through Bullet's ray test of a single object.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, std::uint32_t mask) : from(from), to(to), hits(mask) {
        const btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!hits.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE && IsCollider(o)) {
            const btTransform& t = o->getWorldTransform();
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btVector3 localFrom = t.invXform(from), localTo = t.invXform(to);
            if (btOutcode(localFrom, half) == 0) return true; // starts inside: not a hit
            btScalar fraction = hits.m_closestHitFraction;
            btVector3 n;
            if (btRayAabb(localFrom, localTo, -half, half, fraction, n) &&
                fraction < hits.m_closestHitFraction) {
                hits.m_closestHitFraction = fraction;
                hits.m_collisionObject = o;
                hits.collider = static_cast<Collider*>(o->getUserPointer());
                hits.normal = t.getBasis() * -n; // Bullet gives the normal facing into the box
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), o, shape,
                                        o->getWorldTransform(), hits);
        return true;
    }

    btVector3 from, to;
    RayCallback hits;
};

// The hit of a piece of a ray that starts `start` along it and is `length` long.
bool FillHit(const RayCallback& callback, const glm::vec3& origin, const glm::vec3& unit, float start,
             float length, RaycastHit& hit) {
    hit.distance = start + callback.m_closestHitFraction * length;
    hit.point = origin + unit * hit.distance;
    const glm::vec3 n = ToGlm(callback.normal);
    hit.normal = glm::length(n) > 0 ? glm::normalize(n) : -unit;
    hit.collider = callback.collider;
    hit.transform = &callback.collider->transform();
    return true;
}

// Calls a trigger hook on every enabled component of an active object.
void Notify(Collider& self, Collider& other, bool enter) {
    SceneObject& o = self.sceneObject();
    if (!o.ActiveInHierarchy()) return;
    const auto& list = o.Components();
    for (std::size_t i = 0; i < list.size(); ++i) { // a hook may add components
        Component* c = list[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

} // namespace

struct PhysicsWorld::Bullets {
    btDefaultCollisionConfiguration config;
    BoxCapsuleCollision::CreateFunc boxCapsule{true}, capsuleBox{false};
    Dispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btSphereShape placeholder{0.05f}; // the shape of a body without solid colliders

    Bullets() {
        dispatcher.overlapping.reserve(2048);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&NearCallback);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
        dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
};

PhysicsWorld::PhysicsWorld() : bullet_((PhysicsMemory::Install(), std::make_unique<Bullets>())) {
    // Room for a busy level's bodies and trigger overlaps from the start: a list that first grows in
    // play allocates in that frame.
    colliders_.reserve(4096);
    syncing_.reserve(4096);
    moved_.reserve(4096 / 64);
    bodies_.reserve(512);
    overlaps_.reserve(2048);
    found_.reserve(2048);
    events_.reserve(512);
    Engine::Current().AddStageHook(Engine::Stage::PhysicsStep, [this] { Step(Time::FixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still here when the engine goes away is let go without callbacks.
    for (RigidBody* b : bodies_) {
        if (b->inBullet_) bullet_->world.removeRigidBody(b->body_);
        delete b->body_;
        delete b->compound_;
        b->body_ = nullptr;
        b->compound_ = nullptr;
        b->parts_.clear();
        b->inWorld_ = b->inBullet_ = false;
        b->world_ = nullptr;
        b->slot_ = -1;
    }
    for (Collider* c : colliders_) {
        if (c->object_) {
            bullet_->world.removeCollisionObject(c->object_);
            delete c->object_;
            c->object_ = nullptr;
        }
        c->watch_.Watch(nullptr);
        c->body_ = nullptr;
        c->inWorld_ = false;
        c->world_ = nullptr;
        c->id_ = 0;
        c->slot_ = -1;
    }
}

PhysicsWorld& PhysicsWorld::Get() {
    return Engine::Current().GetService<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() {
    return bullet_->world;
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(bullet_->world.getGravity());
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    bullet_->world.setGravity(ToBt(gravity));
}

// ---- colliders ----

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.inWorld_) return;
    if (++nextId_ == 0) ++nextId_;
    c.world_ = this;
    c.id_ = nextId_;
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    if (moved_.size() * 64 < colliders_.size()) moved_.push_back(0);
    c.inWorld_ = true;
    c.watch_.collider = &c;
    c.watch_.Watch(&c.transform());
    Attach(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.inWorld_ || c.world_ != this) return;
    Detach(c);
    delete c.shape_;
    c.shape_ = nullptr;
    c.watch_.Watch(nullptr);
    // The last collider takes the slot, with its mark.
    Collider* last = colliders_.back();
    const int from = last->slot_;
    const bool lastMoved = (moved_[from >> 6] >> (from & 63)) & 1;
    moved_[from >> 6] &= ~(std::uint64_t{1} << (from & 63));
    moved_[c.slot_ >> 6] &= ~(std::uint64_t{1} << (c.slot_ & 63));
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    if (lastMoved && last != &c) MarkMoved(*last);
    colliders_.pop_back();
    ForgetPairs(c.id_);
    c.id_ = 0;
    c.slot_ = -1;
    c.inWorld_ = false;
}

void PhysicsWorld::RefreshCollider(Collider& c) {
    if (!c.inWorld_ || c.world_ != this) return;
    Detach(c);
    Attach(c);
}

void PhysicsWorld::MarkMoved(const Collider& c) {
    moved_[c.slot_ >> 6] |= std::uint64_t{1} << (c.slot_ & 63);
}

void Collider::MoveWatch::Moved() {
    collider->world_->MarkMoved(*collider);
}

void PhysicsWorld::Attach(Collider& c) {
    c.syncedStamp_ = 0;
    MarkMoved(c);
    const Placement p = Decompose(c.transform().LocalToWorld());
    delete c.shape_;
    c.shape_ = c.MakeShape(p.scale, nullptr);
    c.shapeScale_ = p.scale;
    c.shapeTrigger_ = c.isTrigger;
    RigidBody* body = c.isTrigger ? nullptr : c.sceneObject().GetComponent<RigidBody>();
    if (body && body->inWorld_ && body->world_ == this) {
        c.body_ = body;
        body->parts_.push_back(&c);
        RebuildBody(*body);
    } else {
        MakeOwnObject(c);
    }
}

void PhysicsWorld::Detach(Collider& c) {
    if (RigidBody* body = c.body_) {
        c.body_ = nullptr;
        std::erase(body->parts_, &c);
        RebuildBody(*body);
    } else {
        DropOwnObject(c);
    }
}

void PhysicsWorld::MakeOwnObject(Collider& c) {
    const Placement p = Decompose(c.transform().LocalToWorld());
    auto* o = new btCollisionObject();
    o->setCollisionShape(c.shape_);
    o->setWorldTransform(Placed(p, c.center));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.shapeTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->forceActivationState(DISABLE_DEACTIVATION);
    o->setUserPointer(&c);
    o->setUserIndex(static_cast<int>(c.id_));
    o->setUserIndex2(c.shapeTrigger_ ? kTrigger : 0);
    o->setUserIndex3(stepNumber_ + 1);
    c.object_ = o;
    c.syncedStamp_ = 0;
    MarkMoved(c);
    ++joinedSinceOptimize_;
    bullet_->world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::DropOwnObject(Collider& c) {
    if (!c.object_) return;
    bullet_->world.removeCollisionObject(c.object_);
    delete c.object_;
    c.object_ = nullptr;
}

void PhysicsWorld::SyncCollider(Collider& c) {
    // The same world matrix as when the last sync was done gives the same placement again.
    const std::uint64_t stamp = c.transform().WorldStamp();
    if (stamp == c.syncedStamp_) return;
    const Placement p = Decompose(c.transform().LocalToWorld());
    if (ScaleChanged(p.scale, c.shapeScale_)) {
        if (c.body_)
            ResizePart(*c.body_, c, p.scale);
        else
            RefreshCollider(c);
        return;
    }
    c.syncedStamp_ = stamp;
    if (c.body_) return; // the body places it
    const btTransform t = Placed(p, c.center);
    if (t == c.object_->getWorldTransform()) return;
    c.object_->setWorldTransform(t);
    c.object_->setInterpolationWorldTransform(t);
    bullet_->world.updateSingleAabb(c.object_);
    c.object_->setUserIndex3(stepNumber_ + 1);
}

void PhysicsWorld::ForgetPairs(std::uint32_t id) {
    std::erase_if(overlaps_, [id](const Pair& p) {
        return static_cast<std::uint32_t>(p.key >> 32) == id || static_cast<std::uint32_t>(p.key) == id;
    });
}

// ---- bodies ----

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.inWorld_) return;
    b.world_ = this;
    b.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    b.inWorld_ = true;

    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &bullet_->placeholder);
    b.body_ = new btRigidBody(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(0);
    const Placement p = Decompose(b.transform().LocalToWorld());
    const btTransform t(ToBt(p.rotation), ToBt(p.position));
    b.body_->setWorldTransform(t);
    b.body_->setInterpolationWorldTransform(t);
    b.writtenPosition_ = p.position;
    b.writtenRotation_ = p.rotation;

    for (const auto& component : b.sceneObject().Components()) { // in order, without a list made for it
        auto* c = dynamic_cast<Collider*>(component.get());
        if (!c || !c->inWorld_ || c->world_ != this || c->shapeTrigger_ || c->body_) continue;
        DropOwnObject(*c);
        c->body_ = &b;
        b.parts_.push_back(c);
    }
    RebuildBody(b);
    b.body_->setLinearVelocity(ToBt(b.velocity_));
    b.body_->setAngularVelocity(ToBt(b.angularVelocity_));
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    if (!b.inWorld_ || b.world_ != this) return;
    b.velocity_ = ToGlm(b.body_->getLinearVelocity());
    b.angularVelocity_ = ToGlm(b.body_->getAngularVelocity());
    if (b.inBullet_) bullet_->world.removeRigidBody(b.body_);
    b.inBullet_ = false;
    // Its colliders stay in the world on their own, keeping their overlaps.
    for (Collider* c : b.parts_) {
        c->body_ = nullptr;
        MakeOwnObject(*c);
    }
    b.parts_.clear(); // keeps its room for the next time the body joins
    delete b.body_;
    delete b.compound_;
    b.body_ = nullptr;
    b.compound_ = nullptr;
    RigidBody* last = bodies_.back();
    bodies_[b.slot_] = last;
    last->slot_ = b.slot_;
    bodies_.pop_back();
    b.slot_ = -1;
    b.inWorld_ = false;
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
    b.syncedStamp_ = 0; // a body made dynamic again compares its transform with what it last wrote
    if (b.inBullet_) bullet_->world.removeRigidBody(b.body_);
    b.inBullet_ = false;

    btCompoundShape* old = b.compound_;
    b.compound_ = nullptr;
    const bool shapeless = b.parts_.empty();
    if (PlainShape(b)) {
        b.body_->setCollisionShape(b.parts_[0]->shape_);
    } else if (!shapeless) {
        b.compound_ = new btCompoundShape(false, static_cast<int>(b.parts_.size()));
        for (Collider* c : b.parts_)
            b.compound_->addChildShape(
                btTransform(btQuaternion::getIdentity(), ToBt(c->shapeScale_ * c->center)), c->shape_);
        b.body_->setCollisionShape(b.compound_);
    } else {
        b.body_->setCollisionShape(&bullet_->placeholder);
    }
    delete old;

    const bool dynamic = !b.isKinematic;
    SetMassProps(b, dynamic);

    int flags = b.body_->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body_->setCollisionFlags(flags);

    // Drag as a game programmer knows it: each step the velocity is divided by (1 + drag * step).
    const float dt = std::max(Time::FixedDeltaTime(), 1e-4f);
    auto damping = [dt](float drag) {
        if (!(drag > 0)) return 0.0f;
        return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
    };
    b.body_->setDamping(damping(b.drag), damping(b.angularDrag));

    int bodyFlags = b.body_->getFlags();
    if (dynamic && b.useGravity) {
        bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
        b.body_->setFlags(bodyFlags);
        b.body_->setGravity(bullet_->world.getGravity());
    } else {
        b.body_->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b.body_->setGravity(btVector3(0, 0, 0));
    }
    if (dynamic) {
        b.body_->forceActivationState(ACTIVE_TAG);
        b.body_->activate(true);
    } else {
        b.body_->forceActivationState(DISABLE_DEACTIVATION);
    }
    b.body_->setUserIndex2((dynamic ? kDynamic : 0) | (shapeless ? kShapeless : 0));
    b.body_->setUserIndex3(stepNumber_ + 1);
    b.builtDynamic_ = dynamic;

    bullet_->world.addRigidBody(b.body_);
    b.inBullet_ = true;
}

bool PhysicsWorld::PlainShape(const RigidBody& b) {
    return b.parts_.size() == 1 && b.parts_[0]->center == glm::vec3(0.0f);
}

void PhysicsWorld::SetMassProps(RigidBody& b, bool dynamic) {
    const float mass = dynamic ? std::max(b.mass, 1e-4f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (b.parts_.empty()) {
            const float i = 0.4f * mass * 0.25f; // a half-metre sphere
            inertia.setValue(i, i, i);
        } else {
            InertiaOfBounds(*b.body_->getCollisionShape(), mass, inertia);
        }
    }
    b.body_->setMassProps(mass, inertia);
    b.body_->updateInertiaTensor();
}

void PhysicsWorld::ResizePart(RigidBody& b, Collider& c, const glm::vec3& scale) {
    // The shape is made again where it was, so the body (or its compound) keeps pointing at it; the
    // body stays in the world with its pairs and contacts.
    c.shape_ = c.MakeShape(scale, c.shape_);
    c.shapeScale_ = scale;
    if (b.compound_) {
        for (std::size_t i = 0; i < b.parts_.size(); ++i)
            if (b.parts_[i] == &c)
                b.compound_->updateChildTransform(
                    static_cast<int>(i),
                    btTransform(btQuaternion::getIdentity(), ToBt(c.shapeScale_ * c.center)));
    }
    SetMassProps(b, b.builtDynamic_);
    if (b.builtDynamic_) b.body_->activate(true);
    bullet_->world.updateSingleAabb(b.body_);
    b.body_->setUserIndex3(stepNumber_ + 1);
}

void PhysicsWorld::SyncBody(RigidBody& b) {
    const std::uint64_t stamp = b.transform().WorldStamp();
    if (stamp == b.syncedStamp_) return;
    b.syncedStamp_ = stamp;
    const Placement p = Decompose(b.transform().LocalToWorld());
    const btTransform t(ToBt(p.rotation), ToBt(p.position));
    if (b.builtDynamic_) {
        // Moved by hand since the body last wrote its transform: a teleport.
        if (p.position == b.writtenPosition_ && p.rotation == b.writtenRotation_) return;
        b.body_->setWorldTransform(t);
        b.body_->setInterpolationWorldTransform(t);
        b.body_->activate(true);
        b.writtenPosition_ = p.position;
        b.writtenRotation_ = p.rotation;
    } else {
        if (t == b.body_->getWorldTransform()) return;
        b.body_->setWorldTransform(t);
    }
    bullet_->world.updateSingleAabb(b.body_);
    b.body_->setUserIndex3(stepNumber_ + 1);
}

// ---- stepping ----

void PhysicsWorld::SyncTransforms() {
    // Many colliders joined (a level was built): rebuild the broadphase tree once for quick queries.
    if (joinedSinceOptimize_ > 32 && joinedSinceOptimize_ * 4 > colliders_.size()) {
        bullet_->broadphase.optimize();
        joinedSinceOptimize_ = 0;
    }
    // Only the marked colliders, in the order of their slots; the level's walls, roads and kerbs stand
    // still and are never looked at. A collider marked again while it syncs (made anew at another
    // size) is synced in the next step.
    syncing_.clear();
    for (std::size_t w = 0; w < moved_.size(); ++w) {
        std::uint64_t bits = moved_[w];
        moved_[w] = 0;
        while (bits) {
            const int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            syncing_.push_back(colliders_[w * 64 + bit]);
        }
    }
    // Each sync reads the collider, its transform, its Bullet object and that object's broadphase
    // proxy and shape: for a walking crowd, trips to memory that would be made one after the other.
    // They are asked for a few colliders ahead, each as soon as the one it is reached through is near.
    const std::size_t n = syncing_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 12 < n) __builtin_prefetch(syncing_[i + 12]);
        if (i + 8 < n) {
            const Collider& c = *syncing_[i + 8];
            PrefetchLines(&c.transform(), sizeof(Transform));
            if (c.object_) PrefetchLines(c.object_, sizeof(btCollisionObject));
        }
        if (i + 4 < n) {
            const Collider& c = *syncing_[i + 4];
            if (c.object_) {
                __builtin_prefetch(c.object_->getBroadphaseHandle());
                __builtin_prefetch(c.object_->getCollisionShape());
            }
        }
        SyncCollider(*syncing_[i]);
    }
    for (std::size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
}

void PhysicsWorld::Step(float seconds) {
    SyncTransforms();
    ++stepNumber_;
    bullet_->dispatcher.step = stepNumber_;
    if (seconds > 0) bullet_->world.stepSimulation(seconds, 0, seconds);

    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody& b = *bodies_[i];
        if (!b.builtDynamic_ || !b.body_->isActive()) continue;
        const btTransform& t = b.body_->getWorldTransform();
        b.transform().SetPositionAndRotation(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
        // Read back what the transform holds, so the next step can tell a hand-made move.
        const Placement p = Decompose(b.transform().LocalToWorld());
        b.writtenPosition_ = p.position;
        b.writtenRotation_ = p.rotation;
        b.syncedStamp_ = b.transform().WorldStamp();
    }

    CollectOverlaps();
    ReportTriggers();
}

void PhysicsWorld::CollectOverlaps() {
    found_.clear();
    const Dispatcher& walk = bullet_->dispatcher;
    if (walk.walkedStep == stepNumber_) {
        // The step's walk over every pair listed the overlapping trigger pairs.
        for (const btBroadphasePair* pair : walk.overlapping) CollectOverlap(*pair);
    } else {
        // No walk in this step (a step of no time): every pair as it stands.
        const btBroadphasePairArray& pairs =
            bullet_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) CollectOverlap(pairs[i]);
    }
    std::sort(found_.begin(), found_.end());
}

void PhysicsWorld::CollectOverlap(const btBroadphasePair& pair) {
    const std::uintptr_t result = reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
    std::uintptr_t mask = result >> 1;
    if (!(result & 1) || !mask) return;
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool firstIsTrigger = o0->getUserIndex2() & kTrigger;
    const btCollisionObject* triggerObject = firstIsTrigger ? o0 : o1;
    const btCollisionObject* other = firstIsTrigger ? o1 : o0;
    Collider* trigger = ColliderOf(triggerObject, 0);
    if (IsCollider(other)) {
        // Two colliders of their own: their ids are on their objects, so neither is looked at.
        auto idA = static_cast<std::uint32_t>(triggerObject->getUserIndex());
        auto idB = static_cast<std::uint32_t>(other->getUserIndex());
        Collider* b = static_cast<Collider*>(other->getUserPointer());
        Collider* a = trigger;
        if (idA > idB) {
            std::swap(a, b);
            std::swap(idA, idB);
        }
        found_.push_back(Pair{(static_cast<std::uint64_t>(idA) << 32) | idB, a, b});
        return;
    }
    for (int part = 0; mask; ++part, mask >>= 1) {
        if (!(mask & 1)) continue;
        Collider* a = trigger;
        Collider* b = ColliderOf(other, part);
        if (!a || !b || a == b) continue;
        if (a->id_ > b->id_) std::swap(a, b);
        found_.push_back(Pair{(static_cast<std::uint64_t>(a->id_) << 32) | b->id_, a, b});
    }
}

void PhysicsWorld::ReportTriggers() {
    events_.clear();
    std::size_t i = 0, j = 0;
    while (i < overlaps_.size() || j < found_.size()) {
        if (j == found_.size() || (i < overlaps_.size() && overlaps_[i].key < found_[j].key)) {
            const Pair& p = overlaps_[i++];
            events_.push_back(Event{p.a, p.b, p.a->id_, p.b->id_, false});
        } else if (i == overlaps_.size() || found_[j].key < overlaps_[i].key) {
            const Pair& p = found_[j++];
            events_.push_back(Event{p.a, p.b, p.a->id_, p.b->id_, true});
        } else {
            ++i;
            ++j;
        }
    }
    overlaps_.swap(found_);
    found_.clear();

    // A hook may disable, deactivate or destroy colliders: from then on nothing more is said about them.
    auto live = [](const Event& e, Collider*& a, Collider*& b) {
        a = e.a.Get();
        b = e.b.Get();
        return a && b && a->inWorld_ && b->inWorld_ && a->id_ == e.idA && b->id_ == e.idB;
    };
    for (std::size_t k = 0; k < events_.size(); ++k) {
        Collider *a, *b;
        if (!live(events_[k], a, b)) continue;
        Notify(*a, *b, events_[k].enter);
        if (!live(events_[k], a, b)) continue;
        Notify(*b, *a, events_[k].enter);
    }
    events_.clear();
}

// ---- queries ----

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t layerMask) {
    const float length = glm::length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(maxDistance > 0) || layerMask == 0) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    if (syncedFrame_ != Time::FrameCount()) {
        SyncTransforms();
        syncedFrame_ = Time::FrameCount();
    }
    const float reach = std::min(maxDistance, Physics::LongestRay);
    const glm::vec3 unit = direction / length;
    // In growing pieces: most rays meet a wall early, and Bullet's tree walk does not get shorter
    // when a hit is found. A collider the ray starts in is never hit, so a piece that starts inside
    // a collider the previous piece entered has already reported it.
    float start = 0, piece = 4.0f;
    while (start < reach) {
        const float end = std::min(reach, start + piece);
        const btVector3 from = ToBt(origin + unit * start), to = ToBt(origin + unit * end);
        RayWalk walk(from, to, layerMask);
        bullet_->broadphase.rayTest(from, to, walk);
        if (walk.hits.collider) return FillHit(walk.hits, origin, unit, start, end - start, hit);
        start = end;
        piece *= 2;
    }
    return false;
}

} // namespace engine
