/*
 * Counts a text up to a total that is read again from LevelRewards every frame. OnEnable fixes the
 * speed from the total at that moment; OnUpdate advances a fractional count and Show writes its
 * whole part.
 */
#include "game/economy/RewardCounter.h"

#include <algorithm>

#include "engine/canvas/Text.h"
#include "engine/core/Time.h"
#include "game/economy/LevelRewards.h"

void RewardCounter::Fields(engine::FieldList<RewardCounter>& f) {
    f.Add("text", &RewardCounter::text)
        .Add("reward", &RewardCounter::reward)
        .Add("prefix", &RewardCounter::prefix)
        .Add("seconds", &RewardCounter::seconds);
}

int RewardCounter::Total() const {
    const LevelRewards* rewards = LevelRewards::scr.Get();
    if (!rewards) return 0;
    return reward == Reward::Kills ? rewards->kills : rewards->coins;
}

void RewardCounter::OnEnable() {
    counted = 0;
    // At least one unit a second, so a late coin still counts up rather than jumping.
    rate = std::max(static_cast<float>(Total()) / std::max(seconds, 0.01f), 1.0f);
    // No count is negative, so Show(0) gets past its equality test and replaces the old text.
    shown = -1;
    Show(0);
}

void RewardCounter::OnUpdate() {
    const int total = Total();
    if (shown >= total) {
        if (shown != total) Show(total); // never above what was paid
        return;
    }
    // The cap lets the truncated count end exactly on the total: 49.6 plus 0.8 toward 50 gives 50.
    counted = std::min(counted + rate * engine::Time::UnscaledDeltaTime(), static_cast<float>(total));
    Show(static_cast<int>(counted));
}

void RewardCounter::Show(int value) {
    if (value == shown) return;
    shown = value;
    if (engine::Text* t = text.Get()) t->text = prefix + std::to_string(value);
}
