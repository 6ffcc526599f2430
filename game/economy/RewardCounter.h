#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// A text on an end panel that counts up, from 0 when the panel shows, to what the level paid
// (`LevelRewards`): so the player sees the reward arrive. Coins still flying when the panel opens are
// counted on as they land.
class RewardCounter : public engine::Component {
public:
    enum class Reward : int { Coins = 0, Kills = 1 };

    engine::Ref<engine::Text> text;
    Reward reward = Reward::Coins;
    std::string prefix;   // written before the number ("+")
    float seconds = 1.0f; // real time the count takes to reach the total it had when the panel showed

    int Shown() const { return shown; }

    static void Fields(engine::FieldList<RewardCounter>& f);

    void OnEnable() override;
    void OnUpdate() override;

private:
    int Total() const;
    void Show(int value);

    float counted = 0; // the count so far, fractional
    float rate = 0;    // units per second of real time
    int shown = -1;
};

constexpr auto EnumEntries(RewardCounter::Reward) {
    using E = RewardCounter::Reward;
    return std::array{std::pair{"Coins", E::Coins}, std::pair{"Kills", E::Kills}};
}
