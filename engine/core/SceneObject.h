#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
template <class T> constexpr std::uint8_t FrameHooksOf(); // Component.h

// A named node of a scene: tag, layer, active flag, one transform and an ordered list of components.
// Objects own their children; a scene owns its root objects.
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Own flag and every ancestor's.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene* GetScene() const { return scene_; }
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    bool DestroyPending() const { return destroyPending_; }
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Adds a component; on an active object its OnCreate and OnEnable run inside this call.
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->frameHooks_ = FrameHooksOf<T>();
        T& ref = *c;
        AddComponent(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component);
    // Adds a built object as the last child; on a live object its creation hooks run in this call.
    SceneObject& AddChild(std::unique_ptr<SceneObject> child);
    // Room for `count` more children, so that adding them later (a pool's copies) allocates nothing.
    void ReserveChildren(std::size_t count) { children_.reserve(children_.size() + count); }
    // Room for `count` more components, so that adding them later allocates nothing.
    void ReserveComponents(std::size_t count);

    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first. Inactive descendants only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // Calls fn(T&) for each, in the same order, without making a list: for loops that do not change the
    // hierarchy or the components.
    template <class T, class F> void ForEachComponentInChildren(F&& fn, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) fn(*t);
        for (const auto& child : children_) child->ForEachComponentInChildren<T>(fn, includeInactive);
    }
    // The same into `out` (cleared first), which keeps its storage from call to call.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Changes whenever any object anywhere gains, loses or reorders children, a scene gains or loses a
    // root, or an object moves to another scene: whoever keeps something that follows hierarchy order
    // knows by it when to look again.
    static std::uint64_t HierarchyVersion() { return hierarchyVersion_; }

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class TemplateBuilder;
    friend class SceneManager;

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
    }

    // Recomputes the cached hierarchy flag below this object and runs the lifecycle hooks of
    // every object whose flag changed.
    void RefreshActive();
    void SetSceneRecursive(Scene* scene);
    static void HierarchyChanged() { ++hierarchyVersion_; }

    static inline std::uint64_t hierarchyVersion_ = 0;

    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until the object is placed in a live scene
    bool live_ = false;              // lifecycle hooks run only for objects placed in a scene
    bool destroyPending_ = false;
};

} // namespace engine
