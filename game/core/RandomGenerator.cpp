/*
 * Builds a sixteen-character key by drawing each character separately from the glyph table, so the
 * same character may appear more than once.
 */
#include "game/core/RandomGenerator.h"

#include "engine/core/Random.h"

namespace StandardAssets {

std::string RandomGenerator::GenerateRandomKey() {
    std::string key;
    key.reserve(keyLength);
    for (int i = 0; i < keyLength; ++i)
        key += glyphs[static_cast<std::size_t>(
            engine::Random::Shared().Range(0, static_cast<int>(glyphs.size())))];
    return key;
}

} // namespace StandardAssets
