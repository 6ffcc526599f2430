#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace StandardAssets {

// Random texts for the developers, from the engine's general-purpose generator (so --seed repeats them).
class RandomGenerator : public engine::Component {
public:
    static constexpr std::string_view glyphs =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr int keyLength = 16;

    static std::string GenerateRandomKey();
};

} // namespace StandardAssets
