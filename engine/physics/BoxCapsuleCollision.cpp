#include "engine/physics/BoxCapsuleCollision.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace engine {
namespace {

btScalar Distance2(const btVector3& half, const btVector3& p) {
    btScalar d2 = 0;
    for (int k = 0; k < 3; ++k) {
        const btScalar over = std::abs(p[k]) - half[k];
        if (over > 0) d2 += over * over;
    }
    return d2;
}

} // namespace

BoxCapsuleCollision::Nearest BoxCapsuleCollision::NearestOnSegment(const btVector3& half, const btVector3& p0,
                                                                   const btVector3& p1) {
    const btVector3 d = p1 - p0;
    // Where the moving point crosses a face's plane; between two crossings each axis adds either
    // nothing (inside its slab) or the square of a line in t.
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0) continue;
        for (btScalar face : {-half[k], half[k]}) {
            const btScalar t = (face - p0[k]) / d[k];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    std::sort(cuts, cuts + n);
    struct Piece {
        btScalar from, to, t, distance2;
        bool level; // the same distance all along
    };
    Piece pieces[7];
    int count = 0;
    Nearest best{0, 0, Distance2(half, p0)};
    for (int i = 0; i + 1 < n; ++i) {
        const btScalar from = cuts[i], to = cuts[i + 1];
        if (!(to > from)) continue;
        const btScalar mid = (from + to) / 2;
        btScalar a = 0, b = 0; // the piece's quadratic: a t^2 + b t + c
        for (int k = 0; k < 3; ++k) {
            const btScalar v = p0[k] + mid * d[k];
            if (v > half[k]) {
                a += d[k] * d[k];
                b += 2 * (p0[k] - half[k]) * d[k];
            } else if (v < -half[k]) {
                a += d[k] * d[k];
                b += 2 * (p0[k] + half[k]) * d[k];
            }
        }
        const btScalar t = a > 0 ? std::clamp(-b / (2 * a), from, to) : mid;
        const Piece piece{from, to, t, Distance2(half, p0 + d * t), a == 0};
        pieces[count++] = piece;
        if (piece.distance2 < best.distance2) best = {t, t, piece.distance2};
    }
    if (Distance2(half, p1) < best.distance2) best = {1, 1, Distance2(half, p1)};
    // A stretch level with a face (or inside the box) is nearest all along: the whole of it, with the
    // level pieces on either side at the same distance.
    auto join = [&](const Piece& piece) {
        if (!piece.level || piece.distance2 > best.distance2 * (1 + 1e-6f) + 1e-12f) return;
        if (piece.to < best.from || piece.from > best.to) return;
        best.from = std::min(best.from, piece.from);
        best.to = std::max(best.to, piece.to);
    };
    for (int i = 0; i < count; ++i) join(pieces[i]);
    for (int i = count; i-- > 0;) join(pieces[i]);
    return best;
}

BoxCapsuleCollision::BoxCapsuleCollision(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool boxFirst)
    : btActivatingCollisionAlgorithm(ci, body0, body1), boxFirst_(boxFirst) {
    const btCollisionObject* capsule = (boxFirst ? body1 : body0)->getCollisionObject();
    const btCollisionObject* box = (boxFirst ? body0 : body1)->getCollisionObject();
    if (m_dispatcher->needsCollision(capsule, box)) {
        manifold_ = m_dispatcher->getNewManifold(capsule, box);
        breaking_ = manifold_->getContactBreakingThreshold();
    }
}

BoxCapsuleCollision::~BoxCapsuleCollision() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void BoxCapsuleCollision::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_) manifolds.push_back(manifold_);
}

void BoxCapsuleCollision::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                           btManifoldResult* result) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = boxFirst_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = boxFirst_ ? body0 : body1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    const btTransform& boxPlace = boxWrap->getWorldTransform();
    const btTransform toBox = boxPlace.inverseTimes(capsuleWrap->getWorldTransform());
    btVector3 axis(0, 0, 0);
    axis[capsule->getUpAxis()] = capsule->getHalfHeight();
    const btVector3 p0 = toBox(-axis), p1 = toBox(axis);
    const btVector3 half = box->getHalfExtentsWithoutMargin();
    const btScalar reach = capsule->getRadius() + box->getMargin();

    // A pair that finds nothing has only its kept contacts to let go of: the manifold, a trip to
    // memory for each of the hundreds of neighbours a piece has in a crowd, is read only if it held one.
    auto apartNow = [&] {
        if (touching_) {
            result->refreshContactPoints();
            touching_ = manifold_->getNumContacts() > 0;
        }
    };
    // Most pairs of a piece and the crowd's capsules are only neighbours whose bounds overlap. Where
    // the segment lies beyond one of the box's faces by more than the reach, so does its nearest
    // point, and the exact test below would find nothing either; the slack leaves the pairs at the
    // edge to it.
    const btScalar apart = reach + breaking_ + btScalar(1e-4);
    for (int k = 0; k < 3; ++k)
        if (std::min(p0[k], p1[k]) - half[k] > apart || -half[k] - std::max(p0[k], p1[k]) > apart) {
            apartNow();
            return;
        }

    const Nearest nearest = NearestOnSegment(half, p0, p1);
    if (nearest.distance2 > 0) {
        if (std::sqrt(nearest.distance2) - reach > breaking_) {
            apartNow();
            return;
        }
        // A segment level with a face touches along a stretch: a point at each end holds a piece
        // lying across a capsule (or a capsule lying on a piece) steady.
        auto touch = [&](btScalar t) {
            const btVector3 onSegment = p0.lerp(p1, t);
            btVector3 onBox;
            for (int k = 0; k < 3; ++k) onBox[k] = std::clamp(onSegment[k], -half[k], half[k]);
            const btScalar distance = onSegment.distance(onBox);
            if (!(distance > 0)) return;
            const btVector3 normal = (onSegment - onBox) / distance;
            result->addContactPoint(boxPlace.getBasis() * normal, boxPlace(onBox + normal * box->getMargin()),
                                    distance - reach);
        };
        touch(nearest.from);
        if (nearest.to > nearest.from + btScalar(1e-3)) touch(nearest.to);
    } else {
        // The core segment passes through the box's core: out through the nearest face, from the point
        // of the segment nearest the box's centre where that lies inside, as Bullet does for a sphere.
        const btVector3 d = p1 - p0;
        const btScalar length2 = d.length2();
        const btScalar t = length2 > 0 ? std::clamp(-p0.dot(d) / length2, btScalar(0), btScalar(1)) : 0;
        btVector3 onSegment = p0 + d * t;
        if (Distance2(half, onSegment) > 0) onSegment = p0.lerp(p1, (nearest.from + nearest.to) / 2);
        int face = 0;
        btScalar least = half[0] - std::abs(onSegment[0]);
        for (int k = 1; k < 3; ++k)
            if (half[k] - std::abs(onSegment[k]) < least) {
                least = half[k] - std::abs(onSegment[k]);
                face = k;
            }
        btVector3 normal(0, 0, 0);
        normal[face] = onSegment[face] < 0 ? -1 : 1;
        btVector3 onBox = onSegment;
        onBox[face] = normal[face] * half[face];
        result->addContactPoint(boxPlace.getBasis() * normal, boxPlace(onBox + normal * box->getMargin()),
                                -least - reach);
    }
    result->refreshContactPoints();
    touching_ = manifold_->getNumContacts() > 0;
}

btCollisionAlgorithm*
BoxCapsuleCollision::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                          const btCollisionObjectWrapper* body0,
                                                          const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxCapsuleCollision));
    return new (memory) BoxCapsuleCollision(ci, body0, body1, m_swapped);
}

} // namespace engine
