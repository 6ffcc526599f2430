// Our save file reader and writer against the .NET BinaryFormatter (mono, tools/savedata): files the
// .NET writer makes read back the same here, ours read the same there, and on damaged or unusual files
// both readers agree on whether they can be read and on what they hold.
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

using StandardAssets::SaveData;

namespace {

#ifndef VANTRO_DOTNET_SAVE_TOOL
#define VANTRO_DOTNET_SAVE_TOOL ""
#endif

using Bytes = std::vector<std::uint8_t>;

class DotNetSaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(VANTRO_DOTNET_SAVE_TOOL).empty())
            GTEST_SKIP() << "mono is not installed (scripts/install-deps.sh installs it)";
        dir = std::filesystem::temp_directory_path() / ("vantro-dotnet-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path File(const std::string& name, const Bytes& bytes) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static Bytes Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The .NET reader's verdict on each file: "ok" and the ten values, or "error ...".
    static std::vector<std::string> Check(const std::vector<std::filesystem::path>& files) {
        std::string command = std::string(VANTRO_DOTNET_SAVE_TOOL) + " check";
        for (const auto& f : files) command += " '" + f.string() + "'";
        const ProgramOutput out = RunCommand(command);
        EXPECT_EQ(out.code, 0) << out.text;
        std::vector<std::string> lines;
        std::istringstream in(out.text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Our verdict in the same words.
    static std::string Verdict(const Bytes& bytes) {
        const auto read = SaveData::FromBytes(bytes);
        if (!read.data) return "error";
        const SaveData& d = *read.data;
        std::string line = "ok";
        for (int v :
             {int(d.privacyPolicyAccepted), d.level, d.coins, d.healthLevel, d.damageLevel, d.speedLevel,
              d.levelStarts, int(d.tutorial1Learned), int(d.tutorial2Learned), int(d.tutorial3Learned)})
            line += " " + std::to_string(v);
        return line;
    }

    std::filesystem::path dir;
};

std::vector<SaveData> Records() {
    SaveData fresh;
    SaveData some;
    some.level = 10;
    some.coins = 4321;
    some.healthLevel = 3;
    some.tutorial1Learned = some.tutorial2Learned = true;
    SaveData extremes;
    extremes.privacyPolicyAccepted = extremes.tutorial3Learned = true;
    extremes.level = INT_MAX;
    extremes.coins = INT_MIN;
    extremes.healthLevel = -1;
    extremes.damageLevel = 0x01020304;
    extremes.speedLevel = 1073741827;
    extremes.levelStarts = -2147483636;
    return {fresh, some, extremes};
}

std::string WriteArgs(const SaveData& d) {
    auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    return " privacyPolicyAccepted=" + flag(d.privacyPolicyAccepted) + " level=" + std::to_string(d.level) +
           " coins=" + std::to_string(d.coins) + " healthLevel=" + std::to_string(d.healthLevel) +
           " damageLevel=" + std::to_string(d.damageLevel) + " speedLevel=" + std::to_string(d.speedLevel) +
           " levelStarts=" + std::to_string(d.levelStarts) + " tutorial1Learned=" + flag(d.tutorial1Learned) +
           " tutorial2Learned=" + flag(d.tutorial2Learned) + " tutorial3Learned=" + flag(d.tutorial3Learned);
}

TEST_F(DotNetSaveFile, WhatDotNetWritesIsOurStreamAndReadsBack) {
    const auto records = Records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto path = dir / ("net" + std::to_string(i) + ".data");
        const ProgramOutput out = RunCommand(std::string(VANTRO_DOTNET_SAVE_TOOL) + " write '" +
                                             path.string() + "'" + WriteArgs(records[i]));
        ASSERT_EQ(out.code, 0) << out.text;
        const Bytes bytes = Read(path);
        EXPECT_EQ(bytes, records[i].ToBytes()) << "record " << i << ": the .NET writer made another stream";
        const auto read = SaveData::FromBytes(bytes);
        ASSERT_TRUE(read.data) << read.error;
        EXPECT_EQ(*read.data, records[i]) << "record " << i;
    }
}

TEST_F(DotNetSaveFile, WhatWeWriteDotNetReads) {
    const auto records = Records();
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < records.size(); ++i)
        files.push_back(File("ours" + std::to_string(i) + ".data", records[i].ToBytes()));
    const auto verdicts = Check(files);
    ASSERT_EQ(verdicts.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(verdicts[i], Verdict(records[i].ToBytes())) << "record " << i;
}

// Every byte of a written file changed in a few ways, every truncation, and bytes after the end: the
// two readers agree on each.
TEST_F(DotNetSaveFile, BothReadersAgreeOnDamagedAndUnusualFiles) {
    SaveData d = Records()[1];
    const Bytes good = d.ToBytes();
    std::vector<Bytes> variants;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const int change : {0x01, 0x80, 0xFF}) {
            Bytes b = good;
            b[at] = static_cast<std::uint8_t>(b[at] ^ change);
            variants.push_back(b);
        }
    }
    for (std::size_t length = 0; length < good.size(); length += 7)
        variants.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
    for (const Bytes& tail : {Bytes{0}, Bytes{0xFF, 0xFF}, good}) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        variants.push_back(b);
    }
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < variants.size(); ++i) files.push_back(File(std::to_string(i), variants[i]));
    const auto verdicts = Check(files);
    ASSERT_EQ(verdicts.size(), variants.size());
    // Mono's reader is more lenient than the .NET Framework's in two places, where we follow the
    // Framework: it takes any header record type and version (the Framework requires 0 and 1.0), and
    // it drops a member it does not know, so the file would lose a value. And we read a file whose
    // library name is damaged, which .NET cannot (it loads the assembly by that name).
    const auto headerRecord = [](std::size_t at) { return at == 0 || (at >= 9 && at < 17); };
    const auto libraryName = [](std::size_t at) { return at >= 23 && at < 93; };
    const auto memberNames = [](std::size_t at) { return at >= 126 && at < 258; };
    int disagreements = 0;
    for (std::size_t i = 0; i < variants.size() && disagreements < 20; ++i) {
        const bool mutated = i < 3 * good.size();
        const std::size_t at = mutated ? i / 3 : 0;
        const std::string theirs = verdicts[i].rfind("error", 0) == 0 ? "error" : verdicts[i];
        const std::string ours = Verdict(variants[i]);
        if (ours == theirs) continue;
        if (mutated && ours == "error" && (headerRecord(at) || memberNames(at))) continue;
        if (mutated && theirs == "error" && libraryName(at) && ours == Verdict(good)) continue;
        ++disagreements;
        ADD_FAILURE() << "variant " << i << " (byte " << at << "): .NET " << verdicts[i] << "; ours " << ours
                      << " " << SaveData::FromBytes(variants[i]).error;
    }
}

} // namespace
