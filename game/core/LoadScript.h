#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace StandardAssets {

// The loading gate of the boot scene: counts the pending load operations ("Init", "Fill Bar",
// "Privacy Policy"); when none is left, the loader's Load runs and the game scene takes over.
class LoadScript : public engine::Component {
public:
    // Loads the game scene in one step once the gate opens.
    class DirectlyLoad : public engine::Component {
    public:
        void Load();
        void OnCreate() override;
        void OnStart() override;
    };

    // Loads the game scene in the background from the start; only the switch waits for the gate.
    class AsyncLoad : public engine::Component {
    public:
        void Load();
        void OnCreate() override;
        void OnStart() override;
        void OnLateUpdate() override;

    private:
        engine::Routine LoadAsync();
        void Begin();
        std::shared_ptr<engine::AsyncOperation> asyncLoad;
    };

    static engine::Ref<LoadScript> loadScript;

    static void AddLoadOperation(bool add, const std::string& debug);
    void CheckLoadOperations();
    static float GetLoadProgress() { return loadProgress; }
    // The number of pending load operations.
    static int PendingOperations() { return _loadOperation; }

    void OnCreate() override;
    void OnStart() override;

private:
    void CheckLoadType();

    static float loadProgress;
    engine::Event loadEnd;
    static int _loadOperation;
};

} // namespace StandardAssets
