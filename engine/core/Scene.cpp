/*
 * Keeps the root objects of one scene in order, owns them, and finds objects by name or path.
 * AddRoot takes ownership and TakeRoot hands it back, which is how a root moves between scenes.
 * Changes to the root list are reported through HierarchyChanged.
 */
#include "engine/core/Scene.h"

#include "engine/core/Component.h"

namespace engine {

Scene::~Scene() {
    if (!roots_.empty()) SceneObject::HierarchyChanged();
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_)
        if (r->name == name) return r.get();
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    // "Canvas/Button/Icon" looks up root "Canvas", then "Button/Icon" below it; without a slash
    // the whole path is the root's name.
    SceneObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->Owner() : nullptr;
}

void Scene::AddRoot(std::unique_ptr<SceneObject> object) {
    if (object->parent_) {
        object->transform().Changed(); // counted out of the parent it leaves
        object->parent_ = nullptr;
    }
    object->SetSceneRecursive(this);
    roots_.push_back(std::move(object));
    SceneObject::HierarchyChanged();
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject& object) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == &object) {
            auto out = std::move(*it);
            roots_.erase(it);
            SceneObject::HierarchyChanged();
            return out;
        }
    return nullptr;
}

} // namespace engine
