// The quick version of the fuzzing: every reader takes its seed corpus (the shipped files) and a few
// thousand fixed mutations of it, and must come back from each. scripts/fuzz.sh runs the real thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/core/SaveData.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every file of the corpus folder kept with the tests (crashers found by fuzzing land there too), and
// the shipped files that `shipped` picks.
std::vector<Bytes> Corpus(const std::string& name, const std::vector<fs::path>& shipped) {
    std::vector<Bytes> seeds;
    const fs::path folder = fs::path(VANTRO_FUZZ_CORPUS_DIR) / name;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) seeds.push_back(ReadFile(entry.path()));
    for (const auto& file : shipped) seeds.push_back(ReadFile(file));
    return seeds;
}

std::vector<fs::path> ShippedJson() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(VANTRO_CONTENT_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The mutations libFuzzer starts with: flipped bits, bytes set to edge values, bytes inserted and
// erased, truncation, and a run of bytes copied from elsewhere in the input.
Bytes Mutate(Bytes b, std::mt19937& random) {
    const auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        switch (pick(6)) {
        case 0:
            if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1: {
            static const std::uint8_t edge[] = {0, 1, 0x7F, 0x80, 0xFF, '"', '{', '[', '-', '9', 'e', '\n'};
            if (!b.empty()) b[pick(b.size())] = edge[pick(std::size(edge))];
            break;
        }
        case 2: b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<std::uint8_t>(pick(256))); break;
        case 3:
            if (!b.empty()) b.erase(b.begin() + static_cast<long>(pick(b.size())));
            break;
        case 4: b.resize(pick(b.size() + 1)); break;
        case 5:
            if (b.size() > 2) {
                const std::size_t from = pick(b.size()), length = 1 + pick(std::min<std::size_t>(64, b.size() - from));
                const Bytes run(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + length));
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), run.begin(), run.end());
            }
            break;
        }
    }
    return b;
}

void Replay(const std::function<int(const std::uint8_t*, std::size_t)>& target, const std::vector<Bytes>& seeds,
         int mutations) {
    ASSERT_FALSE(seeds.empty());
    for (const Bytes& seed : seeds) target(seed.data(), seed.size());
    std::mt19937 random(20261224);
    for (int i = 0; i < mutations; ++i) {
        const Bytes input = Mutate(seeds[i % seeds.size()], random);
        target(input.data(), input.size());
    }
}

TEST(FuzzQuick, SaveFile) {
    StandardAssets::SaveData some;
    some.level = 9;
    some.coins = 12345;
    some.tutorial1Learned = true;
    std::vector<Bytes> seeds = Corpus("save", {});
    seeds.push_back(StandardAssets::SaveData{}.ToBytes());
    seeds.push_back(some.ToBytes());
    Replay(fuzz::SaveFile, seeds, 20000);
}

TEST(FuzzQuick, Content) {
    Replay(fuzz::Content, Corpus("content", ShippedJson()), 1500);
}

TEST(FuzzQuick, Settings) {
    Replay(fuzz::Settings, Corpus("settings", {fs::path(VANTRO_CONTENT_DIR) / "resources/SettingsData.json"}), 1500);
}

TEST(FuzzQuick, InputScript) {
    Replay(fuzz::InputScript, Corpus("input", {}), 5000);
}

} // namespace
