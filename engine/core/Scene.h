#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

// A loaded scene: its build index and its root objects, in order.
class Scene {
public:
    // With room for the roots of play (flying bullets are roots), so that adding one allocates nothing.
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
        roots_.reserve(1024);
    }
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }

    SceneObject* FindRoot(std::string_view name) const;
    // The object at a "/"-separated hierarchy path from a root ("Canvas/Button/Icon").
    SceneObject* Find(std::string_view path) const;

    void AddRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> TakeRoot(SceneObject& object);

private:
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

} // namespace engine
