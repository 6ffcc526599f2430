#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace StandardAssets {

// The style slot a text takes from the shared text styles; none keeps the text as designed.
enum class TextType : std::int32_t { none = 0, t1 = 1, t2 = 2, t3 = 3, t4 = 4, b1 = 5 };

constexpr auto EnumEntries(TextType) {
    using T = TextType;
    return std::array{std::pair{"none", T::none}, std::pair{"t1", T::t1}, std::pair{"t2", T::t2},
                      std::pair{"t3", T::t3},     std::pair{"t4", T::t4}, std::pair{"b1", T::b1}};
}

} // namespace StandardAssets
