// The haptics record: what headless runs and tests read back of the pulses played.
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"

namespace {

// A long session plays a pulse at every kill: the record keeps the latest ones, oldest first, and
// stops growing.
TEST(Haptics, TheRecordKeepsTheLatestPulsesInOrderAndStopsGrowing) {
    engine::Haptics::ClearPlayed();
    const int played = 5000;
    for (int i = 0; i < played; ++i) engine::Haptics::Play(i);
    const auto& record = engine::Haptics::Played();
    ASSERT_GE(record.size(), 512u);
    ASSERT_LE(record.size(), 1024u);
    EXPECT_EQ(record.back().kind, played - 1);
    for (std::size_t i = 1; i < record.size(); ++i) ASSERT_EQ(record[i].kind, record[i - 1].kind + 1) << i;
    engine::Haptics::ClearPlayed();
    engine::Haptics::Play(4);
    ASSERT_EQ(engine::Haptics::Played().size(), 1u);
    EXPECT_EQ(engine::Haptics::Played()[0].kind, 4);
    engine::Haptics::ClearPlayed();
}

} // namespace
