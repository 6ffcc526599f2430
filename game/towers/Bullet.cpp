#include "game/towers/Bullet.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/Collider.h"
#include "game/enemies/ZombieController.h"
#include "game/core/GameSounds.h"

void Bullet::Fields(engine::FieldList<Bullet>& f) {
    f.Add("tr", &Bullet::tr).Add("col", &Bullet::col);
}

void Bullet::OnCreate() {
    if (!tr) tr = &transform();
}

engine::Transform& Bullet::Root() const {
    // A pooled bullet may fly before its creation hook has run: it was made under an inactive soldier.
    return tr ? *tr : transform();
}

void Bullet::Fly(const glm::vec3& startPositon, const glm::vec3& direction, int _damage, float _speed,
                 engine::Transform& _returnParent, std::vector<engine::Ref<Bullet>>& _bulletList) {
    engine::Transform& root = Root();
    root.SetPosition(startPositon);
    root.SetRotation(engine::LookRotation(direction));
    damage = _damage;
    speed = _speed;
    returnParent = &_returnParent;
    bulletList = &_bulletList;
    // In flight the bullet belongs to no one: moving the soldier must not carry it along.
    root.SetParent(nullptr, true);
    root.SetLocalScale(glm::vec3(1.0f));
    t = 0;
    fly = true;
    if (engine::Collider* c = col.Get()) c->SetEnabled(true);
    root.Owner().SetActive(true);
}

void Bullet::OnUpdate() {
    if (!fly) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform& root = Root();
    root.SetPosition(root.Position() + root.Forward() * (speed * dt));
    t += dt;
    if (t > kFlightTime) Hit();
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    // Only a bullet in flight hits, and only zombies: walls, the ground and other bullets are flown through.
    if (!fly || !other.sceneObject().CompareTag("Zombie")) return;
    Hit();
    GameSounds::Play(GameSound::BulletHit);
    if (ZombieController* zombie = other.sceneObject().GetComponent<ZombieController>())
        zombie->GetDamage(damage);
}

void Bullet::Hit() {
    fly = false;
    if (engine::Collider* c = col.Get()) c->SetEnabled(false);
    Invoke(&Bullet::Deactivate, kReturnDelay);
}

void Bullet::Deactivate() {
    engine::Transform& root = Root();
    root.Owner().SetActive(false);
    if (engine::Transform* parent = returnParent.Get()) root.SetParent(parent, true);
    if (bulletList) bulletList->emplace_back(this);
}
