#include "game/enemies/ProgressManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"

engine::Ref<ProgressManager> ProgressManager::scr;

void ProgressManager::Fields(engine::FieldList<ProgressManager>& f) {
    f.Add("fillImage", &ProgressManager::fillImage).Add("waveText", &ProgressManager::waveText);
}

void ProgressManager::OnCreate() {
    scr = this;
}

void ProgressManager::SetPercent(int waveCount, int waveIndex, float perc) {
    const float count = static_cast<float>(waveCount);
    const float target = perc / count + (1.0f / count) * static_cast<float>(waveIndex);
    if (std::isfinite(target)) percent = target;
    // Before the level has counted its waves there is no "of how many" to show: the label keeps what it
    // read (the scene's "WAVE 1") until the count is known.
    if (waveText && waveCount > 0) {
        char label[48];
        std::snprintf(label, sizeof label, "WAVE %lld/%d", static_cast<long long>(waveIndex) + 1, waveCount);
        waveText->text = label;
    }
}

void ProgressManager::OnUpdate() {
    if (!fillImage) return;
    const float fill = fillImage->FillAmount();
    fillImage->SetFillAmount(fill +
                             (percent - fill) * std::clamp(3.0f * engine::Time::DeltaTime(), 0.0f, 1.0f));
}
