/*
 * Recycles a fixed set of bullets so that shooting needs no new objects. Prepare builds the copies
 * when the gun is created, Init places them in the scene and fills two lists, and Shoot launches
 * the front entry of the free list. That list is also passed to the bullet's Fly, while the second
 * list keeps a reference to each bullet, in flight or not, for OnDestroy.
 */
#include "game/towers/Gun.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/GameSounds.h"
#include "game/towers/Bullet.h"

void Gun::Fields(engine::FieldList<Gun>& f) {
    f.Add("bulletTemplate", &Gun::bulletTemplate)
        .Add("muzzle", &Gun::muzzle)
        .Add("mag", &Gun::mag)
        .Add("flashParticle", &Gun::flashParticle)
        .Add("bullets", &Gun::bullets)
        .Add("poolCount", &Gun::poolCount)
        .Add("bulletSpeed", &Gun::bulletSpeed);
}

void Gun::Init() {
    if (bulletTemplate.Empty()) {
        engine::Log::Error("Gun '" + sceneObject().name + "' has no bulletTemplate; it shoots no bullets");
        return;
    }
    // Without a magazine the bullets rest under the gun itself.
    engine::Transform& parent = mag ? *mag : transform();
    // A negative count becomes 0 here; cast directly to std::size_t it would wrap to an enormous
    // number.
    const auto count = static_cast<std::size_t>(poolCount > 0 ? poolCount : 0);
    Reserve(parent, count);
    for (std::size_t i = 0; i < count; ++i) {
        engine::SceneObject* copy = engine::Engine::Current().Place(NextCopy(), &parent);
        if (!copy) return; // the reason is logged; every further copy would fail the same way
        Bullet* bullet = copy->GetComponent<Bullet>();
        if (!bullet) {
            engine::Log::Error(bulletTemplate.name + " has no Bullet on its root; gun '" +
                               sceneObject().name + "' shoots no bullets");
            engine::Destroy(*copy);
            return;
        }
        bullets.emplace_back(bullet);
        pool.emplace_back(bullet);
        copy->SetActive(false);
    }
}

void Gun::OnCreate() {
    Prepare();
}

void Gun::Reserve(engine::Transform& parent, std::size_t count) {
    // Room for the whole pool, so that shots and returns never allocate.
    bullets.reserve(bullets.size() + count);
    pool.reserve(pool.size() + count);
    parent.Owner().ReserveChildren(count);
}

void Gun::Prepare() {
    // Builds nothing when copies are already waiting or Init has already placed bullets, so a
    // repeated call cannot double the pool.
    if (bulletTemplate.Empty() || !built.empty() || !pool.empty()) return;
    const auto count = static_cast<std::size_t>(poolCount > 0 ? poolCount : 0);
    Reserve(mag ? *mag : transform(), count);
    built.reserve(count);
    for (std::size_t i = 0; i < count; ++i) built.push_back(engine::Engine::Build(bulletTemplate.name));
}

engine::Engine::Built Gun::NextCopy() {
    if (built.empty()) return engine::Engine::Build(bulletTemplate.name);
    engine::Engine::Built copy = std::move(built.back());
    built.pop_back();
    return copy;
}

void Gun::Shoot(int damage, const glm::vec3& direction) {
    if (engine::ParticleEffect* flash = flashParticle.Get()) flash->Play();
    GameSounds::Play(GameSound::SoldierShot);
    if (bullets.empty()) return;
    Bullet* bullet = bullets.front().Get();
    if (bullet) {
        const glm::vec3 start = muzzle ? muzzle->Position() : transform().Position();
        bullet->Fly(start, direction, damage, bulletSpeed, mag ? *mag : transform(), bullets);
    }
    // Taking from the front keeps the list in order of return. An entry whose bullet no longer
    // exists is dropped too, so it costs one shot and does not block the later ones.
    bullets.erase(bullets.begin());
}

void Gun::OnDestroy() {
    // Walks pool and not bullets, because a bullet in flight has left the free list yet was handed
    // that list, which ends with the gun.
    for (const auto& b : pool)
        if (Bullet* bullet = b.Get()) bullet->ForgetList();
}
