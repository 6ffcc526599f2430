#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// What the level being played has paid so far: zombies killed and the coins their flights brought in.
// One per game scene, so every level run counts from zero; the end panels count up to it.
class LevelRewards : public engine::Component {
public:
    static engine::Ref<LevelRewards> scr;

    int kills = 0; // zombies that died in this run
    int coins = 0; // coins paid for them, counted as each coin flight arrives

    void AddKill() { ++kills; }
    void AddCoins(int value) { coins += value; }

    // State of play, not set in content: listed so that --dump shows what a run has paid.
    static void Fields(engine::FieldList<LevelRewards>& f) {
        f.Add("kills", &LevelRewards::kills).Add("coins", &LevelRewards::coins);
    }

    void OnCreate() override { scr = this; }
};
