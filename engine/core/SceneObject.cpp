#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {}

SceneObject::~SceneObject() {
    // Children first, then components; their handles clear as they go.
    if (!children_.empty()) HierarchyChanged();
    children_.clear();
    components_.clear();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    if (live_) {
        Engine::Current().Register(c);
        if (activeInHierarchy_ && !destroyPending_) c.Awaken();
    }
    return c;
}

void SceneObject::ReserveComponents(std::size_t count) {
    components_.reserve(components_.size() + count);
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    SceneObject& c = *child;
    c.transform_.Changed(); // its place is now under this object's transform
    c.parent_ = this;
    children_.push_back(std::move(child));
    HierarchyChanged();
    c.SetSceneRecursive(scene_);
    c.RefreshActive();
    return c;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    if (scene_ != scene) HierarchyChanged();
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

void SceneObject::RefreshActive() {
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    if (parent_) live_ = parent_->live_;
    if (live_) {
        // Components made while the object was not live join the engine now.
        for (auto& c : components_)
            if (!c->registered_) Engine::Current().Register(*c);
    }
    const bool now = live_ && activeSelf_ && parentActive && !destroyPending_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // Index loops: a hook may add components or children, or switch this object again.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now) {
                if (!activeInHierarchy_) break;
                c.Awaken();
            } else {
                if (activeInHierarchy_) break;
                if (c.enabledState_) {
                    c.enabledState_ = false;
                    Engine::Current().RefreshListed(c);
                    c.OnDisable();
                }
                Engine::Current().StopRoutines(c);
            }
        }
        if (activeInHierarchy_ != now) return; // a hook switched it back; that call did the rest
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
}

} // namespace engine
