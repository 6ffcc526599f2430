/*
 * Switches between scenes built from JSON files and keeps a second scene whose objects outlive a
 * switch. LoadScene and LoadSceneAsync only record a request; EndOfFrame advances the background
 * ones and BeginFrame performs at most one switch. Both kinds of request end in Activate, which
 * tears down the active scene before it builds the next and leaves the persistent one alone.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace engine {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled", -1)), persistent_(std::make_unique<Scene>("KeptAcrossLoads", -1)) {}

SceneManager::~SceneManager() = default;

void SceneManager::SetBuildScenes(std::vector<std::string> files) { files_ = std::move(files); }

// A later request replaces an earlier one still pending. The index is checked only when BeginFrame
// acts on it.
void SceneManager::LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    loads_.push_back(op);
    return op;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    std::string error;
    auto doc = ReadScene(buildIndex, error);
    // The file is read before anything is torn down, so a scene that cannot be read leaves the
    // active one running.
    if (!doc) {
        Log::Error(error);
        return false;
    }
    return Activate(buildIndex, doc.get());
}

std::shared_ptr<const nlohmann::json> SceneManager::ReadScene(int buildIndex, std::string& error) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        error = "Scene with build index " + std::to_string(buildIndex) + " does not exist";
        return nullptr;
    }
    return Resources::LoadContentFile(files_[buildIndex], &error);
}

void SceneManager::KeepAcrossLoads(SceneObject& object) {
    // Only roots move between scenes, so a child takes its whole tree along.
    SceneObject& root = object.transform().Root().Owner();
    if (root.GetScene() == persistent_.get()) return;
    Scene* from = root.GetScene();
    if (!from) return;
    auto owned = from->TakeRoot(root);
    if (owned) persistent_->AddRoot(std::move(owned));
}

bool SceneManager::Activate(int buildIndex, const nlohmann::json* document) {
    Engine& engine = Engine::Current();
    // The old scene goes first: its objects run their disable and destroy hooks.
    auto old = std::move(active_);
    for (const auto& root : old->Roots()) engine.TearDown(*root);
    engine.ForgetDestroyed();
    old.reset();

    const std::string& file = files_[buildIndex];
    auto result = TemplateBuilder::Build(*document, file);
    // Build errors do not stop the switch: the roots that were built are still placed.
    for (const auto& e : result.errors) Log::Error(e);
    std::string name = file;
    // "scenes/game.json" becomes "game.json", then "game".
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    active_ = std::make_unique<Scene>(name, buildIndex);
    // Plain pointers are noted because ownership moves into the scene, and because creation hooks
    // may change its root list during the loop below.
    std::vector<SceneObject*> placed;
    for (auto& root : result.roots) {
        placed.push_back(root.get());
        active_->AddRoot(std::move(root));
    }
    // Creation hooks run once every root is in place, root by root in scene order.
    for (SceneObject* o : placed) {
        Ref<SceneObject> alive(o);
        if (!alive || o->GetScene() != active_.get()) continue;
        o->live_ = true;
        o->RefreshActive();
    }
    Log::Trace("scene " + std::to_string(buildIndex) + " loaded");
    return true;
}

void SceneManager::EndOfFrame() {
    // Background loads advance one stage per frame: the file is read, then the scene is ready
    // (progress 0.9). Activation waits for the next frame.
    for (auto& op : loads_) {
        if (op->isDone) continue;
        if (op->stage == 0) {
            std::string error;
            op->document = ReadScene(op->buildIndex, error);
            if (!op->document) {
                Log::Error(error);
                // A failed load also ends as done, so that a caller waiting on isDone does not
                // wait forever; the active scene stays.
                op->isDone = true;
                continue;
            }
            op->stage = 1;
            op->progress = 0.45f;
        } else if (op->stage == 1) {
            op->stage = 2;
            op->progress = 0.9f;
        }
    }
    std::erase_if(loads_, [](const std::shared_ptr<AsyncOperation>& op) { return op->isDone; });
}

void SceneManager::BeginFrame() {
    // A scene requested in one frame is loaded at the start of the next, before anything of that
    // frame runs; a ready background load whose activation is allowed replaces the scene the same way.
    for (auto& op : loads_) {
        if (op->stage == 2 && op->allowSceneActivation && !op->isDone) {
            op->progress = 1.0f;
            op->isDone = true;
            // The background load wins over a LoadScene request pending for the same frame.
            pendingLoad_ = -1;
            // Document and index are copied out first, as the erase below destroys the list entry
            // that op refers to.
            auto doc = op->document;
            const int index = op->buildIndex;
            std::erase_if(loads_, [](const std::shared_ptr<AsyncOperation>& o) { return o->isDone; });
            Activate(index, doc.get());
            return;
        }
    }
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        // Cleared before loading, so that a LoadScene called from a hook of the new scene is kept
        // for the next frame.
        pendingLoad_ = -1;
        LoadSceneNow(index);
    }
}

void SceneManager::UnloadAll() {
    Engine& engine = Engine::Current();
    for (Scene* scene : {active_.get(), persistent_.get()})
        for (const auto& root : scene->Roots()) engine.TearDown(*root);
    engine.ForgetDestroyed();
    // Both scenes are replaced only after all hooks have run, and by empty ones, so ActiveScene
    // and PersistentScene still have something to return.
    active_ = std::make_unique<Scene>("Untitled", -1);
    persistent_ = std::make_unique<Scene>("KeptAcrossLoads", -1);
}

} // namespace engine
