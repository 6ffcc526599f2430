// The built-in player: how it reads the road map, and that it plays the shipped game through the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/AutoPlayer.h"
#include "game/core/SaveData.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// A 2 x 2 block at a cell centre, as the level builder lays walls.
AutoPlayer::Footprint Block(float x, float z) {
    return {{x, z}, {x, z}, {1, 1}};
}

TEST(AutoPlayerMap, StopsOneCellBeforeWhatBlocksTheWay) {
    // A corridor along z at x = 0 with walls at z = 10 and z = -4, and a wall beside it at x = 2.
    const std::vector<AutoPlayer::Footprint> walls{Block(0, 10), Block(0, -4), Block(2, 4), Block(-8, 0)};
    struct Case {
        glm::vec2 from, dir, expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, {0, 8}},    // forward to the wall ahead
        {{0, 0}, {0, -1}, {0, -2}},  // back
        {{0, 0}, {-1, 0}, {-6, 0}},  // left
        {{0, 4}, {1, 0}, {0, 4}},    // a wall right beside: no move
        {{0, 8}, {0, 1}, {0, 8}},    // already against the wall
        {{0, 0}, {1, 0}, {0, 0}},    // nothing in sight: the car stays
        {{0.5f, 0}, {0, 1}, {0, 8}}, // off the centre line: the stop is the blocker's
    };
    for (const auto& c : cases) {
        const glm::vec2 stop = AutoPlayer::StopFrom(c.from, c.dir, walls);
        EXPECT_FLOAT_EQ(stop.x, c.expected.x)
            << c.from.x << "," << c.from.y << " dir " << c.dir.x << "," << c.dir.y;
        EXPECT_FLOAT_EQ(stop.y, c.expected.y)
            << c.from.x << "," << c.from.y << " dir " << c.dir.x << "," << c.dir.y;
    }
}

TEST(AutoPlayerMap, TheNearerOfTwoBlockersAndWideOnesCount) {
    // A wide obstacle (4 units across) whose edge the car's line crosses, behind a nearer wall.
    const std::vector<AutoPlayer::Footprint> blocks{{{1.5f, 20}, {1.5f, 20}, {2, 1}}, Block(0, 12)};
    EXPECT_EQ(AutoPlayer::StopFrom({0, 0}, {0, 1}, blocks), glm::vec2(0, 10));
    EXPECT_EQ(AutoPlayer::StopFrom({0, 14}, {0, 1}, blocks), glm::vec2(1.5f, 18));
}

// What the player knows of a small made-up map: rows of cells two units wide, the top row at z = `top`
// and the middle column at x = 0; '#' is a wall.
AutoPlayer::Knowledge Seen(const std::vector<std::string>& rows, float top) {
    AutoPlayer::Knowledge k;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#')
                k.blocks.push_back(Block(2 * (static_cast<float>(c) - static_cast<float>(rows[r].size() / 2)),
                                         top - 2 * static_cast<float>(r)));
    return k;
}

// One road along z = 0 from x = -6 to x = 6, walled in; the base at its left end.
AutoPlayer::Knowledge Corridor(glm::vec2 car) {
    AutoPlayer::Knowledge k = Seen({"#########", "#.......#", "#########"}, 2);
    k.base = {-6, 0};
    k.car = car;
    return k;
}

TEST(AutoPlayerMind, AWayASwipeFoundClosedIsTriedAgainLaterAndLongerAfterEachFailure) {
    // The car at the road's left end with a zombie to its right: the one way there failed once at t = 10.
    AutoPlayer::Knowledge k = Corridor({-6, 0});
    k.zombies.push_back({{4, 0}, {0, 0}});
    k.Refused({-6, 0}, {1, 0}, 10);
    struct Case {
        double at;
        glm::vec2 dir;
    };
    for (const Case& c : {Case{10.5, {0, 0}}, Case{12.5, {1, 0}}}) {
        EXPECT_EQ(AutoPlayer::Decide(k, c.at).dir, c.dir) << "at " << c.at;
        EXPECT_FALSE(k.Closed({-6, 0}, {0, 1}, c.at)) << "only the way tried is closed";
    }
    k.Refused({-6, 0}, {1, 0}, 12.5); // failed again: let be for longer
    EXPECT_TRUE(k.Closed({-6, 0}, {1, 0}, 15));
    EXPECT_FALSE(k.Closed({-6, 0}, {1, 0}, 17));
    k.Forget(); // a new level
    EXPECT_FALSE(k.Closed({-6, 0}, {1, 0}, 12.5));
}

TEST(AutoPlayerMind, APlotNoDriveBringsNearerIsGivenUpForTheZombies) {
    // The plot lies far beyond the wall: neither end of the road is nearer to it.
    AutoPlayer::Knowledge k = Corridor({0, 0});
    k.wantPlot = glm::vec2(0, 30);
    EXPECT_TRUE(AutoPlayer::Decide(k, 0).plotOutOfReach);
    // A zombie walks the road toward the base: the car runs it over instead of standing for the plot.
    k.zombies.push_back({{4, 0}, {-1, 0}});
    const auto choice = AutoPlayer::Decide(k, 0);
    EXPECT_TRUE(choice.plotOutOfReach);
    EXPECT_EQ(choice.dir, glm::vec2(1, 0));
    // A plot along the road is driven to.
    k.zombies.clear();
    k.wantPlot = glm::vec2(6, 4);
    EXPECT_FALSE(AutoPlayer::Decide(k, 0).plotOutOfReach);
    EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, glm::vec2(1, 0));
}

TEST(AutoPlayerMind, HitsOnTheBaseSendTheCarHomeBeforeAnyPlot) {
    // The plot to buy is at the right end, the base at the left; no zombie is in sight.
    AutoPlayer::Knowledge k = Corridor({0, 0});
    k.wantPlot = glm::vec2(6, 4);
    EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, glm::vec2(1, 0));
    k.baseHit = true;
    EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, glm::vec2(-1, 0));
    // Home already and still hit, with nothing in sight: it drives on rather than stand.
    k.car = {-6, 0};
    EXPECT_NE(AutoPlayer::Decide(k, 0).dir, glm::vec2(0, 0));
}

TEST(AutoPlayerMind, AZombieByARoadWithNoWayBackIsAwaitedUnlessItStandsThere) {
    // A square at the base with a cross road above it: on the cross road the car stops only at its
    // ends, from which no swipe brings it back down.
    AutoPlayer::Knowledge k =
        Seen({"#######", "#.....#", "###.###", "###.###", "###.###", "###.###", "#######"}, 10);
    k.car = {0, 8};
    struct Case {
        glm::vec2 velocity, dir;
    };
    for (const Case& c : {Case{{0, -1}, {0, 0}}, Case{{0, 0}, {-1, 0}}}) {
        k.zombies = {{{-4, 9.5f}, c.velocity}};
        EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, c.dir) << "zombie walking at " << c.velocity.y;
    }
}

class AutoPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-autoplay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AutoPlay, WinsTheTutorialLevelsFromAFreshSave) {
    // The first three levels teach swiping (forward and back only), upgrading and buying a tower.
    const auto out =
        RunCommand(std::string(VANTRO_BINARY) + " --headless --autoplay --levels 3 --seed 1 --data-dir '" +
                   dir.string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("summary: levels=3 wins=3 losses=0 level=3"), std::string::npos) << out.text;
    // It bought an upgrade in the menu of level 2 and the tower of level 3.
    EXPECT_NE(out.text.find("levelComplete_0003"), std::string::npos);
    EXPECT_EQ(out.text.find("Not enough money"), std::string::npos) << "it only taps what it can pay";
}

TEST_F(AutoPlay, WithoutItTheFirstLevelIsLost) {
    const auto out = RunCommand(std::string(VANTRO_BINARY) + " --headless --levels 1 --seed 1 --data-dir '" +
                                dir.string() + "'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("summary: levels=1 wins=0 losses=1"), std::string::npos) << out.text;
}

} // namespace

TEST_F(AutoPlay, TheBaseHealthLeftFallsFromLevelToLevelAndEachIsStillWon) {
    // Levels from the save the built-in player had before each in an unbroken run (seed 1): the later
    // the level, the more of the base it costs, and every one is still won: a rising cost, not a wall.
    // Played to their ends by game time, whatever the machine's speed.
    struct Case {
        int level;
        int coins, health, damage, speed; // the save before the level
        double leftAtLeast, leftAtMost;   // the base's health left against its full health
    } cases[] = {
        {4, 163, 2, 2, 2, 1.0, 1.0},
        {6, 650, 3, 2, 3, 0.75, 0.97},
        {10, 3342, 6, 5, 7, 0.35, 0.85},
    };
    double before = 1.01; // what the level before it left
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        fs::remove_all(dir);
        fs::create_directories(dir);
        StandardAssets::SaveData saved;
        saved.privacyPolicyAccepted = true;
        saved.level = c.level - 1;
        saved.coins = c.coins;
        saved.healthLevel = c.health;
        saved.damageLevel = c.damage;
        saved.speedLevel = c.speed;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        const auto bytes = saved.ToBytes();
        std::ofstream(dir / "save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const auto out = RunCommand(std::string(VANTRO_BINARY) +
                                    " --headless --autoplay --levels 1 --seconds 600 --seed 1 --data-dir '" +
                                    dir.string() + "'");
        ASSERT_EQ(out.code, 0) << out.text;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out.text, m, std::regex(R"(result=(\w+) .* base=(-?\d+)/(\d+))")))
            << out.text;
        EXPECT_EQ(m[1], "win") << m[0];
        const double left = std::stod(m[2]) / std::stod(m[3]);
        EXPECT_GE(left, c.leftAtLeast) << m[0];
        EXPECT_LE(left, c.leftAtMost) << m[0];
        EXPECT_LT(left, before) << "a later level costs more: " << m[0];
        before = left;
    }
}
