#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/PhysicsMemory.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::PhysicsMemory;

// Blocks of every size Bullet asks for are aligned as asked and come back from the free lists once
// given back: a second round of the same sizes takes nothing from the heap.
TEST(PhysicsMemory, GivenBackBlocksServeTheNextOnesOfTheirSize) {
    PhysicsMemory::Install();
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 255, 256, 257, 300, 1000, 4096, 65537, 3 << 20};
    for (int round = 0; round < 2; ++round) {
        const std::uint64_t heap = PhysicsMemory::HeapCalls();
        std::vector<void*> blocks;
        for (std::size_t size : sizes) {
            void* block = btAlignedAlloc(size, 16);
            ASSERT_NE(block, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
            std::memset(block, 0xab, size); // the whole block is the caller's
            blocks.push_back(block);
        }
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void* block : blocks) btAlignedFree(block);
        if (round == 1) EXPECT_EQ(PhysicsMemory::HeapCalls(), heap);
    }
    // Beyond the largest class a block goes to the heap and back.
    const std::size_t kept = PhysicsMemory::BytesKept();
    void* huge = btAlignedAlloc(std::size_t{300} << 20, 16);
    ASSERT_NE(huge, nullptr);
    btAlignedFree(huge);
    EXPECT_EQ(PhysicsMemory::BytesKept(), kept);
}

// A level in play: bullets shot (colliders joining and leaving), a zombie that stops for a while and
// walks on (its collider moves between the broadphase's standing and moving trees), death pieces
// joining, falling onto the road among the capsules and leaving. Once one round of that has been
// played, the same round again takes nothing from the heap.
TEST_F(PhysicsTest, ARoundOfPlayTakesNothingFromTheHeapOnceWarm) {
    Box("Road", {0, -0.5f, 0}, {40, 1, 40});
    Box("Range", {0, 1, 0}, {6, 2, 6}, true);
    std::vector<engine::CapsuleCollider*> zombies;
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject& z = Object("Zombie", {i - 10.0f, 1, 0});
        zombies.push_back(&z.AddComponent<engine::CapsuleCollider>());
    }
    engine::SphereCollider& bullet = Sphere("Bullet", {0, 1, -5}, 0.1f, true);
    std::vector<engine::RigidBody*> pieces;
    for (int i = 0; i < 6; ++i) {
        auto& piece = Box("Piece", {i * 0.5f, 2, 0.5f}, {0.3f, 0.3f, 0.3f});
        pieces.push_back(&piece.sceneObject().AddComponent<engine::RigidBody>());
        piece.sceneObject().SetActive(false);
    }
    auto round = [&] {
        for (auto* p : pieces) {
            p->transform().SetPositionAndRotation({p->transform().Position().x, 2, 0.5f}, {1, 0, 0, 0});
            p->SetVelocity({0, 0, 0});
            p->sceneObject().SetActive(true);
        }
        for (int f = 0; f < 120; ++f) {
            const bool walking = f < 30 || f >= 60; // the crowd stands still for a while
            for (std::size_t i = 0; i < zombies.size(); ++i) {
                engine::Transform& t = zombies[i]->transform();
                if (walking) t.SetPosition(t.Position() + glm::vec3(0, 0, f < 90 ? 0.05f : -0.1f));
            }
            bullet.transform().SetPosition({0, 1, -5 + 0.1f * (f % 40)});
            if (f % 40 == 39) bullet.sceneObject().SetActive(false);
            if (f % 40 == 0) bullet.sceneObject().SetActive(true);
            Step();
        }
        for (auto* p : pieces) p->sceneObject().SetActive(false);
        Step();
    };
    round();
    round();
    EXPECT_GT(engine::PhysicsMemory::BytesInUse(), 0u); // Bullet's objects are in the lists' blocks
    const std::uint64_t heap = engine::PhysicsMemory::HeapCalls();
    round();
    EXPECT_EQ(engine::PhysicsMemory::HeapCalls(), heap);
}

} // namespace
} // namespace physics_test
