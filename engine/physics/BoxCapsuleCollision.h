#pragma once
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

class btPersistentManifold;

namespace engine {

// Contacts between a box and a capsule, for Bullet's dispatcher in place of its general convex test
// (GJK and EPA on the two shapes' support functions): the death pieces tumbling among the zombies'
// capsules meet hundreds of them a step in a crowd. The capsule's core segment is measured against the
// box's core exactly (the distance from a point moving along a segment to a box is a quadratic of the
// position between the points where it crosses the box's faces), and the two margins are added back,
// as Bullet's sphere-against-box test does. Like Bullet's own test it adds one contact point per step;
// the pair's manifold keeps up to four of them from step to step.
class BoxCapsuleCollision : public btActivatingCollisionAlgorithm {
public:
    BoxCapsuleCollision(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool boxFirst);
    ~BoxCapsuleCollision() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // What the pair's manifold holds, without reading it: whether it was made, whether it held a contact
    // after the last test (only the test changes it), and the distance at which it keeps contacts.
    bool HasManifold() const { return manifold_ != nullptr; }
    bool Touching() const { return touching_; }
    btScalar BreakingThreshold() const { return breaking_; }

    // The part of the segment p0-p1 nearest to the box [-half, half] (both in the box's frame), as
    // fractions of the way from p0 to p1: one point, or a stretch where the segment lies level with a
    // face (or inside the box); `distance2` is its squared distance to the box (0 inside).
    struct Nearest {
        btScalar from, to;
        btScalar distance2;
    };
    static Nearest NearestOnSegment(const btVector3& half, const btVector3& p0, const btVector3& p1);

    // Registered for a box first (boxFirst) and for a capsule first.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool boxFirst) { m_swapped = boxFirst; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* manifold_ = nullptr; // body 0 the capsule, body 1 the box
    btScalar breaking_ = 0;                    // the manifold's contact breaking threshold
    bool touching_ = false;                    // the manifold held a contact after the last test
    bool boxFirst_;
};

} // namespace engine
