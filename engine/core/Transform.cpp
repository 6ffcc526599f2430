/*
 * Keeps an object's local place and works out its world matrix, rotation and scale only when they
 * are read. A setter marks the transform and its computed descendants as changed and notifies
 * watchers; a later read recomputes from the parent down. Each parent counts its computed
 * children, so marking can stop where nobody has read anything. The hierarchy links belong to
 * SceneObject, and SetParent moves the owning pointer between its lists.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"

namespace engine {

const std::string& Transform::Name() const {
    return owner_.name;
}

Transform* Transform::Parent() const {
    return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

std::size_t Transform::ChildCount() const {
    return owner_.children_.size();
}

Transform* Transform::GetChild(std::size_t index) const {
    return index < owner_.children_.size() ? &owner_.children_[index]->transform_ : nullptr;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->Parent()) t = t->Parent();
    return *t;
}

// A transform counts as its own child here, which also makes SetParent refuse to put an object
// under itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

// Searches the parent's list, or the scene's roots for an object without a parent, so one of the
// two must exist.
int Transform::SiblingIndex() const {
    const auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.scene_->Roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &owner_) return static_cast<int>(i);
    return -1;
}

// Goes down one level per name and takes the first child that matches, without returning to try a
// later one of the same name. An empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : t->owner_.children_)
            if (child->name == part) {
                next = &child->transform_;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == owner_.parent_) return;
    if (parent && parent->IsChildOf(*this)) return; // never under its own descendant

    // Read before unlinking, because these values depend on the old parent.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();

    // Holds the object between the two lists; erasing its entry without moving the pointer out
    // first would destroy it.
    std::unique_ptr<SceneObject> self;
    if (owner_.parent_) {
        auto& siblings = owner_.parent_->children_;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (it->get() == &owner_) {
                self = std::move(*it);
                siblings.erase(it);
                SceneObject::HierarchyChanged();
                break;
            }
    } else if (owner_.scene_) {
        self = owner_.scene_->TakeRoot(owner_);
    }
    if (!self) return; // not placed anywhere yet; the builder links it

    Changed(); // under its old parent still, which counts it out
    owner_.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        owner_.SetSceneRecursive(newParent->scene_);
    } else {
        // An object that loses its parent stays in its own scene; the active scene serves only if
        // it has none.
        Scene& scene = owner_.scene_ ? *owner_.scene_ : Engine::Current().Scenes().ActiveScene();
        scene.AddRoot(std::move(self));
    }
    // Done under the new parent, as the setters convert through it. World scale 2 under a parent
    // scale of 4 gives a local 0.5; on an axis where the parent's scale is 0, the world value is
    // used to avoid dividing by zero.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        SetLocalScale({parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z});
    }
    // Comes last, so hooks run by it see the final parent and place.
    owner_.RefreshActive();
}

// Applies to a point in the order scale, rotation, translation: without rotation, x = 1 with scale
// 2 and position 5 becomes 7.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

namespace {
// Shared by the transforms, so each computation gets a new number.
std::uint64_t nextWorldStamp = 1;
} // namespace

Transform::~Transform() {
    for (TransformWatch* w = watches_; w;) {
        // Saved first, because the link is cleared before the step. Watchers may outlive the
        // transform and are left watching nothing.
        TransformWatch* next = w->next_;
        w->watched_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

// Moves this watcher from one transform's list to another's; null just stops watching.
void TransformWatch::Watch(Transform* t) {
    if (t == watched_) return;
    if (watched_) {
        // Walks the links themselves and not the entries, so removing the first needs no special
        // case.
        for (TransformWatch** link = &watched_->watches_; *link; link = &(*link)->next_)
            if (*link == this) {
                *link = next_;
                break;
            }
        next_ = nullptr;
    }
    watched_ = t;
    if (t) {
        next_ = t->watches_;
        t->watches_ = this;
    }
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    if (SameBits(position, localPosition_)) return;
    localPosition_ = position;
    Changed();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    if (SameBits(rotation, localRotation_)) return;
    localRotation_ = rotation;
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (SameBits(scale, localScale_)) return;
    localScale_ = scale;
    Changed();
}

// If already marked, its computed descendants were marked then, and watchers were told: several
// moves between two reads notify once. The parent's count drops because it covers computed
// children only.
void Transform::Changed() {
    if (changed_) return;
    if (const Transform* p = Parent(); p && p->computedChildren_) --p->computedChildren_;
    MarkChanged();
}

void Transform::MarkChanged() {
    changed_ = true;
    for (TransformWatch* w = watches_; w; w = w->next_) w->Moved();
    // Children nobody read since they were last marked need no visit: a walking zombie's parts are
    // read only when drawn, and looking at each of them would be a trip to memory.
    if (computedChildren_ == 0) return;
    for (const auto& child : owner_.children_)
        if (!child->transform_.changed_) child->transform_.MarkChanged();
    // Cleared in one go, which is why the recursion calls MarkChanged and not Changed.
    computedChildren_ = 0;
}

void Transform::Compute() const {
    if (const Transform* p = Parent()) {
        // World brings the parent up to date, so it must come before the parent's cached rotation
        // and scale are read directly.
        world_ = p->World() * LocalMatrix();
        worldRotation_ = p->worldRotation_ * localRotation_;
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        world_ = LocalMatrix();
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    // This transform was marked until now and so was not in the count; leaving this out would let
    // later parent moves skip it.
    if (const Transform* p = Parent()) ++p->computedChildren_;
    stamp_ = nextWorldStamp++;
    changed_ = false;
    inverseOld_ = true;
}

const glm::mat4& Transform::WorldToLocal() const {
    const glm::mat4& world = World();
    if (inverseOld_) {
        inverse_ = glm::inverse(world);
        inverseOld_ = false;
    }
    return inverse_;
}

glm::vec3 Transform::Position() const {
    const Transform* p = Parent();
    // Needs only the parent's matrix, so reading a position does not compute this transform
    // itself.
    return p ? glm::vec3(p->World() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = Parent();
    SetLocalPosition(p ? glm::vec3(p->WorldToLocal() * glm::vec4(world, 1.0f)) : world);
}

glm::quat Transform::Rotation() const {
    // Called to refresh the cached rotation; its result is not needed.
    World();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = Parent();
    // World is parent times local, so local is the parent's inverse times world. Normalizing keeps
    // rounding errors from building up.
    SetLocalRotation(p ? glm::normalize(glm::inverse(p->Rotation()) * world) : world);
}

glm::vec3 Transform::LossyScale() const {
    World();
    return worldScale_;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * kForward;
}
glm::vec3 Transform::Right() const {
    return Rotation() * kRight;
}
glm::vec3 Transform::Up() const {
    return Rotation() * kUp;
}

void Transform::LookAt(const glm::vec3& worldTarget) {
    const glm::vec3 d = worldTarget - Position();
    // A target at this very position gives no direction, and the rotation stays as it is.
    if (glm::dot(d, d) > 0) SetRotation(LookRotation(d));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// Only rotates: position and scale are ignored, unlike in TransformPoint.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}

} // namespace engine
