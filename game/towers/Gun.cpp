#include "game/towers/Gun.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEffect.h"
#include "game/towers/Bullet.h"
#include "game/core/GameSounds.h"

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
    const auto count = static_cast<std::size_t>(poolCount > 0 ? poolCount : 0);
    // Room for the whole pool now, so that shots and returns never allocate.
    bullets.reserve(bullets.size() + count);
    pool.reserve(pool.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        engine::SceneObject* copy = engine::Instantiate(bulletTemplate.name, &parent);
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

void Gun::Shoot(int damage, const glm::vec3& direction) {
    if (engine::ParticleEffect* flash = flashParticle.Get()) flash->Play();
    GameSounds::Play(GameSound::SoldierShot);
    if (bullets.empty()) return;
    Bullet* bullet = bullets.front().Get();
    if (bullet) {
        const glm::vec3 start = muzzle ? muzzle->Position() : transform().Position();
        bullet->Fly(start, direction, damage, bulletSpeed, mag ? *mag : transform(), bullets);
    }
    bullets.erase(bullets.begin());
}

void Gun::OnDestroy() {
    for (const auto& b : pool)
        if (Bullet* bullet = b.Get()) bullet->ForgetList();
}
