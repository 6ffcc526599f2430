// Transforms keep their world values and tell their watches when those change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/VectorMath.h"

namespace {

using engine::SceneObject;
using engine::Transform;

// Compares without any tolerance, and even 0 and -0 differ. The chain functions below must
// therefore multiply in the same grouping as Transform does, because another grouping rounds
// differently. Suits types without padding bytes, such as the float vectors, quaternions and
// matrices used here.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What the chain gives multiplied out from the root, the way the values are defined.
glm::mat4 ChainMatrix(const Transform& t) {
    // Scale acts on a point first, then rotation, then translation.
    const glm::mat4 local = glm::scale(
        glm::translate(glm::mat4(1.0f), t.LocalPosition()) * glm::toMat4(t.LocalRotation()), t.LocalScale());
    return t.Parent() ? ChainMatrix(*t.Parent()) * local : local;
}
glm::quat ChainRotation(const Transform& t) {
    return t.Parent() ? ChainRotation(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
}
// Multiplied per axis without regard to rotation: in Tree, c gets (2, 2, 2) times (1, 3, 1), which
// is (2, 6, 2).
glm::vec3 ChainScale(const Transform& t) {
    return t.Parent() ? ChainScale(*t.Parent()) * t.LocalScale() : t.LocalScale();
}

// Counts what it was told.
struct CountingWatch : engine::TransformWatch {
    std::string name;
    int told = 0;

protected:
    void Moved() override { ++told; }
};

// root - a - b - c, and root - d; a watch on each.
struct Tree {
    // Members are initialised in this order and destroyed in reverse: the engine must exist before
    // its objects, each parent before its child, and the watches go before the transforms they
    // watch.
    engine::Engine engine;
    SceneObject& root = engine.CreateObject("root");
    SceneObject& a = engine.CreateObject("a", &root.transform());
    SceneObject& b = engine.CreateObject("b", &a.transform());
    SceneObject& c = engine.CreateObject("c", &b.transform());
    SceneObject& d = engine.CreateObject("d", &root.transform());
    // Shares its index with watches: 0 root, 1 a, 2 b, 3 c, 4 d.
    std::vector<SceneObject*> all{&root, &a, &b, &c, &d};
    CountingWatch watches[5];

    Tree() {
        root.transform().SetLocalPosition({1, 2, 3});
        a.transform().SetLocalRotation(engine::FromEulerDegrees({0, 30, 0}));
        a.transform().SetLocalScale({2, 2, 2});
        b.transform().SetLocalPosition({0, 1, 0});
        c.transform().SetLocalScale({1, 3, 1});
        d.transform().SetLocalPosition({-4, 0, 0});
        for (std::size_t i = 0; i < all.size(); ++i) {
            watches[i].name = all[i]->name;
            watches[i].Watch(&all[i]->transform());
        }
    }
    // Reads every world matrix and forgets what the watches were told.
    void ReadAll() {
        // The result is dropped; the read itself matters, because a watch is told again only after
        // its matrix has been read.
        for (SceneObject* o : all) o->transform().LocalToWorld();
        for (auto& w : watches) w.told = 0;
    }
    std::set<std::string> Told() const {
        std::set<std::string> out;
        for (const auto& w : watches)
            if (w.told) out.insert(w.name);
        return out;
    }
};

TEST(Transform, WorldValuesAreTheChainMultipliedOutAfterEveryKindOfChange) {
    Tree t;
    // The steps build on one another, as a single tree goes through all of them. The empty first
    // one checks the starting state.
    const std::function<void()> changes[] = {
        [&] {},
        [&] {
            t.a.transform().SetLocalPosition({5, 0, -1});
        },
        [&] {
            t.root.transform().SetLocalRotation(engine::FromEulerDegrees({10, 0, 45}));
        },
        [&] {
            t.c.transform().SetPosition({0, 7, 0});
        },
        [&] {
            t.b.transform().SetRotation(engine::FromEulerDegrees({0, 90, 0}));
        },
        [&] { t.b.transform().SetParent(&t.d.transform()); },        // keeps its place in the world
        [&] { t.b.transform().SetParent(&t.a.transform(), false); }, // keeps its local values
        [&] { t.a.transform().SetParent(nullptr); },
        [&] {
            t.d.transform().SetLocalScale({0.5f, 1, 4});
        },
        [&] {
            t.c.transform().LookAt({3, 3, 3});
        },
    };
    for (std::size_t k = 0; k < std::size(changes); ++k) {
        changes[k]();
        // Checks all five objects after each step, not just the one changed, so a stale value kept
        // further down the chain is caught.
        for (SceneObject* o : t.all) {
            const Transform& tr = o->transform();
            EXPECT_TRUE(SameBits(tr.LocalToWorld(), ChainMatrix(tr))) << "change " << k << ", " << o->name;
            EXPECT_TRUE(SameBits(tr.Rotation(), ChainRotation(tr))) << "change " << k << ", " << o->name;
            EXPECT_TRUE(SameBits(tr.LossyScale(), ChainScale(tr))) << "change " << k << ", " << o->name;
            EXPECT_TRUE(SameBits(tr.WorldToLocal(), glm::inverse(ChainMatrix(tr))))
                << "change " << k << ", " << o->name;
        }
    }
}

TEST(Transform, WatchesAreToldOfChangesOfTheirTransformsAndEverythingAbove) {
    struct Case {
        const char* change;
        std::function<void(Tree&)> apply;
        std::set<std::string> told;
    };
    // An object's change reaches itself and what hangs below it. Moving b under d tells b and c,
    // but neither the old parent a nor the new parent d.
    const Case cases[] = {
        {"a moved",
         [](Tree& t) {
             t.a.transform().SetLocalPosition({0, 0, 9});
         },
         {"a", "b", "c"}},
        {"root turned",
         [](Tree& t) {
             t.root.transform().SetLocalRotation(engine::FromEulerDegrees({0, 0, 90}));
         },
         {"root", "a", "b", "c", "d"}},
        {"c scaled",
         [](Tree& t) {
             t.c.transform().SetLocalScale({2, 2, 2});
         },
         {"c"}},
        {"b under d", [](Tree& t) { t.b.transform().SetParent(&t.d.transform()); }, {"b", "c"}},
        {"the same values again",
         [](Tree& t) {
             // Setters given the value already held, and the parent already in place, must not
             // count as a change.
             Transform& a = t.a.transform();
             a.SetLocalPosition(a.LocalPosition());
             a.SetLocalRotation(a.LocalRotation());
             a.SetLocalScale(a.LocalScale());
             a.SetParent(&t.root.transform());
         },
         {}},
        {"root set where it is",
         [](Tree& t) {
             // The position Tree's constructor gave the root, which has no parent, so world and
             // local position agree.
             t.root.transform().SetPosition({1, 2, 3});
         },
         {}},
    };
    for (const Case& c : cases) {
        Tree t;
        // Without this read the changes made in Tree's constructor would still be pending, and the
        // watches could stay silent about the change under test.
        t.ReadAll();
        c.apply(t);
        EXPECT_EQ(t.Told(), c.told) << c.change;
    }
}

TEST(Transform, AWatchIsToldOnceUntilTheMatrixIsReadAgain) {
    Tree t;
    t.ReadAll();
    Transform& a = t.a.transform();
    a.SetLocalPosition({1, 0, 0});
    a.SetLocalPosition({2, 0, 0});
    t.root.transform().SetLocalPosition({0, 5, 0});
    // Three changes touched a, two of its own and one of the root, but no read came between them.
    EXPECT_EQ(t.watches[1].told, 1);
    EXPECT_EQ(t.watches[3].told, 1); // c, below a

    // Reading c computes its chain (root, a, b) as well: each of them is told of the next change.
    t.c.transform().Position();
    t.root.transform().SetLocalPosition({0, 6, 0});
    EXPECT_EQ(t.watches[0].told, 2);
    EXPECT_EQ(t.watches[1].told, 2);
    EXPECT_EQ(t.watches[2].told, 2);
    EXPECT_EQ(t.watches[3].told, 1); // c itself was read (Position reads its parent's matrix only)
    EXPECT_EQ(t.watches[4].told, 1); // d was never read since
}

TEST(Transform, AChildReadUnderItsNewParentIsToldOfThatParentsChanges) {
    Tree t;
    t.ReadAll();
    t.b.transform().SetParent(&t.d.transform(), false);
    // Computes b through d, its new parent, which readies b's watch for the next change. c is not
    // read and stays silent from here on.
    t.b.transform().LocalToWorld();
    t.d.transform().SetLocalPosition({0, 0, 1});
    EXPECT_EQ(t.watches[2].told, 2); // b: moved under d, then with d
    EXPECT_EQ(t.watches[3].told, 1); // c: not read since it moved along with b
    EXPECT_EQ(t.watches[4].told, 1);
    t.a.transform().SetLocalPosition({0, 0, 1});
    EXPECT_EQ(t.watches[2].told, 2); // no longer below a
}

TEST(Transform, AWatchLetGoOrOutlivingItsTransformIsToldNothing) {
    engine::Engine engine;
    SceneObject& o = engine.CreateObject("o");
    CountingWatch kept, dropped;
    kept.Watch(&o.transform());
    dropped.Watch(&o.transform());
    // Watching null ends the watch, so the move below is not reported to it.
    dropped.Watch(nullptr);
    o.transform().LocalToWorld();
    o.transform().SetLocalPosition({1, 0, 0});
    EXPECT_EQ(kept.told, 1);
    EXPECT_EQ(dropped.told, 0);
    {
        auto gone = std::make_unique<SceneObject>("gone");
        // Moves the watch from o to an object that dies at the end of this block.
        kept.Watch(&gone->transform());
    }
    // The dying transform has to clear the pointer held by its watch, which would otherwise
    // dangle.
    EXPECT_EQ(kept.Watched(), nullptr);
}

} // namespace
