#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace StandardAssets {

// All progress of a player. Plain values; written whole as one MS-NRBF record.
class SaveData {
public:
    bool privacyPolicyAccepted = false;
    int level = 0; // levels won so far, also the zero-based index of the level to play next
    int coins = 0;
    int healthLevel = 0;
    int damageLevel = 0;
    int speedLevel = 0;
    int levelStarts = 0; // level runs started over the player's whole history
    bool tutorial1Learned = false;
    bool tutorial2Learned = false;
    bool tutorial3Learned = false;

    // A counter of the record changed by `by`, held at the 32-bit limits instead of wrapping round:
    // a balance at the top stays at the top, it never turns into a debt.
    static int Add(int counter, int by) {
        const long long sum = static_cast<long long>(counter) + by;
        return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
    }

    static constexpr std::size_t kStreamSize = 311;
    std::vector<std::uint8_t> ToBytes() const; // exactly the 311-byte stream
    struct ReadResult; // defined below: it holds a SaveData, which is complete only there
    static ReadResult FromBytes(std::span<const std::uint8_t> bytes);
    bool operator==(const SaveData&) const = default;
};

struct SaveData::ReadResult {
    std::optional<SaveData> data;
    std::string error; // what was wrong and at which byte offset; empty when data is set
};

} // namespace StandardAssets
