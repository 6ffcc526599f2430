#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/ui/PanelType.h"
#include "game/ui/PanelTypeHolder.h"

namespace StandardAssets {

// Shows and hides the game scene's panels by role. The panels are collected once, before the
// manager's first frame, inactive ones included.
class PanelManager : public engine::Component {
public:
    static engine::Ref<PanelManager> manager;

    engine::Callback actionReloadScene; // this manager's ReloadScene(), from its first frame on

    void Activate(PanelType panelType, bool activate);
    bool Showing(PanelType panelType) const; // the panel of that role is active in the hierarchy
    void DisableAll();
    void MenuPanel();
    void GamePanel();
    void WinPanel();
    void LosePanel();
    void SettingsPanel();
    void DevPanel();
    void NextScene();
    void StartGame();
    void ReloadScene(const std::string& s);

    // Its set-up must run before the game manager's first frame.
    int ExecutionOrder() const override { return -100; }
    void OnCreate() override;
    void OnStart() override;

private:
    void ReloadScene();
    void GetAllPanels();
    void InitGameScenePanels();

    std::vector<engine::Ref<PanelTypeHolder>> allPanels;
};

} // namespace StandardAssets
