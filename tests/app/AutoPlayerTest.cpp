// The built-in player: how it reads the road map, and that it plays the shipped game through the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "app/AutoPlayer.h"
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
    k.guard = k.car; // it waits where it stands
    struct Case {
        glm::vec2 velocity, dir;
    };
    for (const Case& c : {Case{{0, -1}, {0, 0}}, Case{{0, 0}, {-1, 0}}}) {
        k.zombies = {{{-4, 9.5f}, c.velocity}};
        EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, c.dir) << "zombie walking at " << c.velocity.y;
    }
}

TEST(AutoPlayerMap, TheRoutesFromTheCryptsMeetBeforeTheBaseAndTheCarWaitsWhereTheyMeet) {
    // Two crypts on a top road, a third walled in; the one road down meets the base, a dead end does not.
    const auto k =
        Seen({"###########", "#.........#", "#####.###.#", "#####.#####", "#####.#####", "###########"}, 10);
    const std::vector<glm::vec2> crypts{{-6, 8}, {6, 8}, {-8, 0}};
    const auto routes = AutoPlayer::Routes(k.blocks, crypts, {0, 2});
    ASSERT_EQ(routes.size(), 2u) << "the walled-in crypt has no way";
    for (const auto& route : routes) {
        EXPECT_EQ(route.back(), glm::vec2(0, 2));
        EXPECT_EQ(route.size(), 7u) << "three cells across, four down";
    }
    EXPECT_EQ(AutoPlayer::GuardPoint(routes, {0, 2}), glm::vec2(0, 8));
    // One long road from a single crypt: the car waits a few cells out, not at the crypt.
    const auto far =
        Seen({"###", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "###"}, 22);
    const auto one = AutoPlayer::Routes(far.blocks, {{0, 20}}, {0, 2});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(AutoPlayer::GuardPoint(one, {0, 2}), glm::vec2(0, 12));
    EXPECT_EQ(AutoPlayer::GuardPoint({}, {0, 2}), glm::vec2(0, 2)) << "no routes: the base";
}

TEST(AutoPlayerMind, AZombieOutOfSightIsKeptInMindUntilItsPlaceIsSeenEmptyOrItIsLongGone) {
    // The screen shows x from -5 to 5 well inside. Zombie 1 walks out to the right, zombie 2 stands in
    // view until it disappears (it fell), zombie 3 leaves and is not looked for again.
    const int one = 1, two = 2;
    auto inView = [](glm::vec2 p) { return p.x >= -5 && p.x <= 5; };
    AutoPlayer::Memory m;
    m.Look({{&one, {4, 0}}, {&two, {0, 3}}}, inView, 0);
    m.Look({{&one, {5, 0}}, {&two, {0, 3}}}, inView, 1);
    m.Look({{&two, {0, 3}}}, inView, 2); // one walked out over the edge: at x = 6 now, by its walk
    auto known = m.Known(2);
    ASSERT_EQ(known.size(), 2u);
    const auto out = std::find_if(known.begin(), known.end(), [](const auto& z) { return !z.inSight; });
    ASSERT_NE(out, known.end());
    EXPECT_EQ(out->position, glm::vec2(6, 0));
    EXPECT_EQ(out->velocity, glm::vec2(1, 0));
    m.Look({}, inView, 3); // two's place shows and it is not there: forgotten; one stays in mind
    known = m.Known(3);
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].position, glm::vec2(7, 0));
    m.Look({}, inView, 12); // long gone
    EXPECT_TRUE(m.Known(12).empty());
    // A zombie never on the screen is never known.
    m.Look({}, inView, 13);
    EXPECT_TRUE(m.Known(13).empty());
}

TEST(AutoPlayerMind, WithNothingInSightTheCarGoesBackToTheGuardSpotOrToLookAtRoutesLongUnseen) {
    // The corridor's right end is the guard spot; route cells lie at its left end, by the base.
    struct Case {
        glm::vec2 car;
        double cellUnseenFor; // seconds the cells at the left end have been off the screen
        std::optional<glm::vec2> zombie;
        glm::vec2 dir;
    };
    const Case cases[] = {
        {{-6, 0}, 0, {}, {1, 0}},               // back to the guard spot
        {{6, 0}, 0, {}, {0, 0}},                // there: it waits
        {{6, 0}, 20, {}, {-1, 0}},              // the route by the base has long been off the screen
        {{6, 0}, 1, {}, {0, 0}},                // not long enough to be worth the drive
        {{6, 0}, 20, glm::vec2(6, 6), {-1, 0}}, // a zombie behind the wall no drive gets does not hold it
    };
    for (const Case& c : cases) {
        AutoPlayer::Knowledge k = Corridor(c.car);
        k.guard = glm::vec2(6, 0);
        for (float x : {-6.0f, -5.0f, -4.0f, -3.0f}) k.watch.push_back({{x, 0}, c.cellUnseenFor});
        if (c.zombie) k.zombies.push_back({*c.zombie, {0, 0}, false});
        EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, c.dir)
            << "car at " << c.car.x << ", unseen " << c.cellUnseenFor;
    }
}

TEST(AutoPlayerMind, ZombiesInSightThatNoSweepGetsAreWatchedAMomentBeforeTheCarDrives) {
    // A zombie stands in sight beyond the corridor's wall; the guard spot is at the right end.
    struct Case {
        double standingFor;
        bool baseHit;
        glm::vec2 dir;
    };
    for (const Case& c : {Case{1, false, {0, 0}}, Case{5, false, {1, 0}}, Case{1, true, {-1, 0}}}) {
        AutoPlayer::Knowledge k = Corridor({0, 0});
        k.guard = glm::vec2(6, 0);
        k.zombies.push_back({{2, 6}, {0, 0}});
        k.standingFor = c.standingFor;
        k.baseHit = c.baseHit;
        EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, c.dir)
            << "standing " << c.standingFor << (c.baseHit ? ", base hit" : "");
    }
}

TEST(AutoPlayerMind, ASweepThatRanOverNothingAgainIsLetBeForAWhile) {
    AutoPlayer::Knowledge k = Corridor({0, 0});
    k.zombies.push_back({{4, 0.5f}, {0, 0}});
    EXPECT_EQ(AutoPlayer::Decide(k, 0).dir, glm::vec2(1, 0));
    EXPECT_TRUE(AutoPlayer::Decide(k, 0).sweep);
    k.Fruitless({0, 0}, {1, 0}, 0);
    EXPECT_NE(AutoPlayer::Decide(k, 1).dir, glm::vec2(1, 0));
    EXPECT_EQ(AutoPlayer::Decide(k, 10).dir, glm::vec2(1, 0));
}

TEST(AutoPlayerPurse, TowersAndRisesAreWeighedAgainstTheUpgrades) {
    using Offer = AutoPlayer::Offer;
    struct Case {
        Offer offer;
        bool buys;
    };
    // The next upgrades cost 300 together.
    const Case cases[] = {
        {{200, 250, 6, false, false, 300}, true},  // a tower on the routes, all the coins go
        {{200, 150, 6, false, false, 300}, false}, // not enough coins
        {{200, 400, 1, false, false, 300}, false}, // a corner tower: the upgrades give more
        {{200, 500, 1, false, false, 300}, true},  // ... unless the coins cover both
        {{200, 2000, 6, true, false, 300}, false}, // a rise while the base is whole
        {{200, 900, 6, true, true, 300}, false},   // a rise with too little kept for the upgrades
        {{200, 1200, 6, true, true, 300}, true},   // a rise with plenty kept
        {{200, 5000, 1, true, true, 300}, false},  // a rise of a soldier beside few routes
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoPlayer::WorthBuying(c.offer), c.buys)
            << "price " << c.offer.price << " coins " << c.offer.coins << " cover " << c.offer.cover
            << (c.offer.raise ? " rise" : " tower") << (c.offer.baseHit ? " hit" : "");
    EXPECT_EQ(AutoPlayer::Cover({0, 0}, {{0, 2}, {4, 0}, {4, 4}, {-2, -2}}), 3);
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
    // Levels played one run each, seed 1, from the saves seed 1 had before them when the levels were
    // played one run at a time (tests/data/balance, from `scripts/balance.sh --step --seeds 1 --keep`):
    // the later the level, the more of the base it costs, and every one is still won: a rising cost, not
    // a wall. Played to their ends by game time, whatever the machine's speed.
    struct Case {
        int level;
        double leftAtLeast, leftAtMost; // the base's health left against its full health
    } cases[] = {
        {3, 0.9, 0.995}, // 136 of 140 when the saves were taken
        {6, 0.75, 0.97}, // 171 of 190
        {7, 0.5, 0.8},   // 139 of 220
        {9, 0.4, 0.7},   // 154 of 285
    };
    double before = 1.01; // what the level before it left
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(VANTRO_TEST_DATA_DIR) / "balance" /
                          ("before level " + std::to_string(c.level) + ".data"),
                      dir / "save.data");
        const auto out = RunCommand(std::string(VANTRO_BINARY) +
                                    " --headless --autoplay --levels 1 --seconds 600 --seed 1 --data-dir '" +
                                    dir.string() + "'");
        ASSERT_EQ(out.code, 0) << out.text;
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(out.text, m, std::regex(R"(level=(\d+) .*result=(\w+) .* base=(-?\d+)/(\d+))")))
            << out.text;
        EXPECT_EQ(m[1], std::to_string(c.level)) << m[0];
        EXPECT_EQ(m[2], "win") << m[0];
        const double left = std::stod(m[3]) / std::stod(m[4]);
        EXPECT_GE(left, c.leftAtLeast) << m[0];
        EXPECT_LE(left, c.leftAtMost) << m[0];
        EXPECT_LT(left, before) << "a later level costs more: " << m[0];
        before = left;
    }
}
