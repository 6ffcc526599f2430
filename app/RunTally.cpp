#include "app/RunTally.h"

#include "game/core/SA.h"

using StandardAssets::SA;

void RunTally::AfterFrame() {
    const bool playing = SA::IsGame();
    if (playing && !playing_) levelAtStart_ = SA::GetLevel();
    if (!playing && playing_) {
        if (SA::GetLevel() > levelAtStart_) ++wins_;
        else ++losses_;
    }
    playing_ = playing;
}

std::string RunTally::Summary() const {
    const int coins = SA::SaveData ? SA::SaveData->coins : 0;
    return "summary: levels=" + std::to_string(Finished()) + " wins=" + std::to_string(wins_) +
           " losses=" + std::to_string(losses_) + " level=" + std::to_string(SA::GetLevel()) +
           " coins=" + std::to_string(coins);
}
