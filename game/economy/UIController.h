#pragma once
#include <functional>
#include <vector>

#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// The in-game heads-up display: the coin counter (the one place where the coin balance changes), the
// banner that announces a wave, the tutorial hints, and a developer overlay on the Space key.
class UIController : public engine::Component {
public:
    static engine::Ref<UIController> scr;
    // Hears every change of the balance (the program's balance report counts coins earned and spent).
    static std::function<void(int value)> moneyObserver;

    engine::Ref<engine::Text> coinText;             // the balance; flying coins end at its position
    engine::Ref<engine::SceneObject> waveWarning;   // the wave banner
    engine::Ref<engine::Text> waveWarningIndex;     // the banner's text
    engine::Ref<engine::SceneObject> refCameraView; // reference overlay, flipped by the Space key
    std::vector<engine::Ref<engine::SceneObject>> tutorialObjects; // 0 swipe, 1 upgrade, 2 tower hint

    // Adds `value` (negative to spend) to the saved coin balance and shows it. Not saved here.
    void UpdateMoney(int value);
    // Shows the banner for wave number `waveIndex` (counted from 1).
    void ShowWarning(int waveIndex);

    static void Fields(engine::FieldList<UIController>& f);

    void OnCreate() override;
    void OnUpdate() override;
};
