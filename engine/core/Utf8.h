#pragma once
#include <string>
#include <string_view>

namespace engine {

// Calls fn(codePoint, byteOffset, byteLength) for every code point of a UTF-8 text, in order. A byte
// that starts no valid sequence stands for itself as U+FFFD, so a broken text still lays out and draws.
template <class F> void ForEachCodePoint(std::string_view s, F&& fn) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont >> 6) != 2) ok = false;
            else c = (c << 6) | (cont & 0x3F);
        }
        if (!ok) {
            c = 0xFFFD;
            n = 1;
        }
        fn(c, i, n);
        i += n;
    }
}

// Into `out`, which keeps its storage: decoding the same texts again allocates nothing.
inline void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    ForEachCodePoint(s, [&out](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
}

inline std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    DecodeUtf8(s, out);
    return out;
}

} // namespace engine
