#include "game/core/LoadScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/SA.h"
#include "game/ui/EventScript.h"
#include "game/ui/FadeScript.h"

namespace StandardAssets {

engine::Ref<LoadScript> LoadScript::loadScript;
float LoadScript::loadProgress = 0;
int LoadScript::_loadOperation = 0;

void LoadScript::OnCreate() {
    // Made once per process, by start-up: the gate starts empty.
    _loadOperation = 0;
    loadProgress = 0;
    loadScript = this;
    AddLoadOperation(true, "Init");
}

void LoadScript::OnStart() { CheckLoadType(); }

void LoadScript::AddLoadOperation(bool add, const std::string&) {
    _loadOperation += add ? 1 : -1;
    if (loadScript) loadScript->CheckLoadOperations();
}

void LoadScript::CheckLoadOperations() {
    if (_loadOperation > 0) return;
    loadEnd.Invoke();
}

void LoadScript::CheckLoadType() {
    engine::SceneObject& loader = engine::CreateObject("Loader");
    if (SA::Settings->loadSettings.loadingType == SettingsData::LoadSettings::LoadingType::async)
        loader.AddComponent<AsyncLoad>();
    else
        loader.AddComponent<DirectlyLoad>();
}

// ---- direct loading ----

void LoadScript::DirectlyLoad::OnCreate() {
    SA::Hide::Log("Load direct");
    // Weak: the loader goes with the boot scene, the gate stays with the boot object.
    loadScript->loadEnd.Add([self = engine::Ref<DirectlyLoad>(this)] {
        if (DirectlyLoad* loader = self.Get()) loader->Load();
    });
    loadProgress = 1; // the bar may run to full at once
}

void LoadScript::DirectlyLoad::OnStart() { FadeScript::StartFade(false, nullptr); }

void LoadScript::DirectlyLoad::Load() {
    FadeScript::StartFade(true, [] {
        SA::LoadScene(1);
        EventScript::LoadSceneFinished();
    });
}

// ---- background loading ----

void LoadScript::AsyncLoad::OnCreate() {
    engine::Log::Info("SA: Loading async");
    loadScript->loadEnd.Add([self = engine::Ref<AsyncLoad>(this)] {
        if (AsyncLoad* loader = self.Get()) loader->Load();
    });
}

void LoadScript::AsyncLoad::OnStart() {
    FadeScript::StartFade(false, [this] { Begin(); });
}

void LoadScript::AsyncLoad::Begin() {
    if (asyncLoad) return;
    StartRoutine(LoadAsync());
    // Scene 1 is prepared but not shown until the gate opens.
    asyncLoad->allowSceneActivation = false;
}

engine::Routine LoadScript::AsyncLoad::LoadAsync() {
    asyncLoad = engine::Engine::Current().Scenes().LoadSceneAsync(1);
    while (!asyncLoad->isDone) co_await engine::NextFrame{};
}

void LoadScript::AsyncLoad::OnLateUpdate() {
    // The engine holds a load whose activation is not allowed at 0.9, so ready reads as 1.
    if (asyncLoad) loadProgress = asyncLoad->progress / 0.9f;
}

void LoadScript::AsyncLoad::Load() {
    FadeScript::StartFade(true, [this] {
        // The gate may open before the fade from black has begun the load (a black loading style,
        // or no bar, with a fade longer than the start-up delay): begin it now, ready to show.
        if (!asyncLoad) Begin();
        asyncLoad->allowSceneActivation = true;
        EventScript::LoadSceneFinished();
    });
}

} // namespace StandardAssets
