#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

namespace engine {

// The handle of a background scene load. The load stops at progress 0.9 while activation is not
// allowed; once allowed, the scene replaces the active one at the end of a frame and the load is done.
class AsyncOperation {
public:
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    int buildIndex = 0;
    int stage = 0; // 0 begun, 1 file read, 2 ready
    std::shared_ptr<const nlohmann::json> document;
};

// Scenes by build index (0 the boot scene, 1 the game scene), loaded at once or in the background,
// plus the set of objects kept across scene loads.
class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Content files of the scenes by build index ("scenes/boot.json", "scenes/game.json").
    void SetBuildScenes(std::vector<std::string> files);
    int SceneCount() const { return static_cast<int>(files_.size()); }

    // Replaces the active scene at the start of the next frame.
    void LoadScene(int buildIndex);
    // Begins a background load; the scene replaces the active one once ready and allowed.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Replaces the active scene now (start-up, tests). False when the scene cannot be read.
    bool LoadSceneNow(int buildIndex);

    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    int ActiveBuildIndex() const { return active_->BuildIndex(); }

    // Objects kept across scene loads: moves the root of this object to the persistent set.
    void KeepAcrossLoads(SceneObject& object);

    // Called by the engine at the end of every frame: advances background loads.
    void EndOfFrame();
    // Called by the engine at the start of every frame, after the clocks: performs a requested switch.
    void BeginFrame();
    // Destroys every scene, persistent objects included, running their destruction hooks.
    void UnloadAll();

private:
    bool Activate(int buildIndex, const nlohmann::json* document);
    std::shared_ptr<const nlohmann::json> ReadScene(int buildIndex, std::string& error) const;

    std::vector<std::string> files_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingLoad_ = -1;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
};

} // namespace engine
