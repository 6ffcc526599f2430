/*
 * Defines the panel roles and pairs each one with its text name.
 */
#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace StandardAssets {

// Roles of the game scene's full-screen panels.
enum class PanelType : std::int32_t { menu = 0, game = 1, win = 2, lose = 3, level = 4, coins = 5, settings = 6, dev = 7 };

constexpr auto EnumEntries(PanelType) {
    using P = PanelType;
    // The array takes its size from the pairs listed, so a new role compiles without an entry
    // here; add its pair by hand.
    return std::array{std::pair{"menu", P::menu},   std::pair{"game", P::game},         std::pair{"win", P::win},
                      std::pair{"lose", P::lose},   std::pair{"level", P::level},       std::pair{"coins", P::coins},
                      std::pair{"settings", P::settings}, std::pair{"dev", P::dev}};
}

} // namespace StandardAssets
