#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleEffect;
}
class Bullet;

// A soldier's gun: a fixed pool of bullets made when the tower is bought, a muzzle they leave from, a
// magazine they rest under and a muzzle flash. Every shot flashes and launches the bullet that has been
// free the longest; with every bullet out, a shot only flashes.
class Gun : public engine::Component {
public:
    engine::TemplateRef bulletTemplate;    // the bullet copied into the pool
    engine::Ref<engine::Transform> muzzle; // where every bullet starts
    engine::Ref<engine::Transform> mag;    // the resting bullets' parent; they return under it
    engine::Ref<engine::ParticleEffect> flashParticle;
    std::vector<engine::Ref<Bullet>> bullets; // the free bullets, oldest-returned first; empty until Init
    std::int32_t poolCount = 5;               // bullets made by Init
    float bulletSpeed = 20;                   // units per second

    // Makes the pool: poolCount copies of the bullet template under mag, inactive.
    void Init();
    // Builds the pool's copies ahead of Init, outside the scene: buying the tower in play then only
    // places them. Run when the gun is created (its soldier stands ready at the level's start).
    void Prepare();
    // One shot of `damage` along `direction`, from the muzzle.
    void Shoot(int damage, const glm::vec3& direction);

    static void Fields(engine::FieldList<Gun>& f);

    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Engine::Built NextCopy(); // a prepared copy, or one built now
    void Reserve(engine::Transform& parent, std::size_t count);

    std::vector<engine::Ref<Bullet>> pool;    // every bullet this gun made, free or not
    std::vector<engine::Engine::Built> built; // copies made by Prepare, not placed yet
};
