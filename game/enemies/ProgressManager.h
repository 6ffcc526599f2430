#pragma once
#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// The wave progress bar of the in-game overlay: a label "WAVE 2/5" and a fill that moves smoothly
// toward the share of the level that has been killed (each wave owns an equal share of the bar).
class ProgressManager : public engine::Component {
public:
    static engine::Ref<ProgressManager> scr;

    engine::Ref<engine::Image> fillImage; // the bar
    engine::Ref<engine::Text> waveText;   // the wave label

    // Wave `waveIndex` (from 0) of `waveCount`, with `perc` of that wave killed. A target that cannot
    // be worked out (no waves counted yet, a wave of 0 zombies) leaves the bar's target as it was.
    void SetPercent(int waveCount, int waveIndex, float perc);
    float Percent() const { return percent; }

    static void Fields(engine::FieldList<ProgressManager>& f);

    void OnCreate() override;
    void OnUpdate() override;

private:
    float percent = 0; // the fill the bar moves toward
};
