/*
 * Switches panels by activating the objects that carry a matching PanelTypeHolder, and changes
 * music and sounds along with them. Start-up collects the holders, hides them all and opens the
 * menu; the later screens mostly turn single roles on or off, so what was showing before matters.
 * Scene changes are passed on to SA.
 */
#include "game/ui/PanelManager.h"

#include "engine/core/Log.h"
#include "game/core/SA.h"
#include "game/ui/AdScript.h"
#include "game/core/GameSounds.h"

namespace StandardAssets {

engine::Ref<PanelManager> PanelManager::manager;

void PanelManager::OnCreate() { manager = this; }

void PanelManager::OnStart() {
    InitGameScenePanels();
    actionReloadScene = [this] { ReloadScene(); };
}

void PanelManager::InitGameScenePanels() {
    // Works on the registered manager, which may be a later one than this.
    PanelManager* m = manager.Get();
    if (!m) return;
    m->GetAllPanels();
    m->DisableAll();
    m->MenuPanel();
}

void PanelManager::GetAllPanels() {
    allPanels.clear();
    // Searches from the root of this object's hierarchy, so panels under another root are not
    // found.
    for (PanelTypeHolder* h : transform().Root().Owner().GetComponentsInChildren<PanelTypeHolder>(true))
        allPanels.emplace_back(h);
}

// Only the first live holder of the role is switched; a second panel with the same role keeps its
// state. Showing looks at the same first holder.
void PanelManager::Activate(PanelType panelType, bool activate) {
    for (auto& h : allPanels) {
        if (!h || h->panelType != panelType) continue;
        h->sceneObject().SetActive(activate);
        return;
    }
    engine::Log::Warning("SA: Panel not found: " + engine::EnumName(panelType));
}

bool PanelManager::Showing(PanelType panelType) const {
    for (const auto& h : allPanels)
        if (h && h->panelType == panelType) return h->sceneObject().ActiveInHierarchy();
    return false;
}

void PanelManager::DisableAll() {
    for (auto& h : allPanels)
        if (h) h->sceneObject().SetActive(false);
}

void PanelManager::MenuPanel() {
    DisableAll();
    Activate(PanelType::menu, true);
    Activate(PanelType::coins, true);
    GameSounds::MenuMusic();
}

// Does not call DisableAll, so the coins panel opened by MenuPanel stays visible during play and
// on the win and lose screens.
void PanelManager::GamePanel() {
    Activate(PanelType::menu, false);
    Activate(PanelType::level, true);
    Activate(PanelType::game, true);
    GameSounds::PlayMusic();
}

void PanelManager::WinPanel() {
    Activate(PanelType::game, false);
    Activate(PanelType::level, false);
    Activate(PanelType::win, true);
    GameSounds::StopMusic();
    GameSounds::Play(GameSound::Win);
}

void PanelManager::LosePanel() {
    Activate(PanelType::game, false);
    Activate(PanelType::level, false);
    Activate(PanelType::lose, true);
    GameSounds::StopMusic();
    GameSounds::Play(GameSound::Lose);
}

// Hides every panel, coins included, and leaves the music as it is.
void PanelManager::SettingsPanel() {
    DisableAll();
    Activate(PanelType::settings, true);
}

void PanelManager::DevPanel() {
    DisableAll();
    Activate(PanelType::dev, true);
}

void PanelManager::NextScene() { SA::ReloadScene(1); }

void PanelManager::StartGame() { SA::StartGame(true); }

// The argument is ignored. Nothing happens while adsActive is set, or before OnStart has filled
// the callback.
void PanelManager::ReloadScene(const std::string&) {
    if (!AdScript::adsActive && actionReloadScene) actionReloadScene();
}

void PanelManager::ReloadScene() {
    SA::SetIsGame(false);
    SA::ReloadScene(1);
}

} // namespace StandardAssets
