#pragma once
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"

namespace engine {
class BoxCollider;
class SceneObject;
} // namespace engine

// The built-in player of `--autoplay`. It plays through the input a person gives: presses, drags and
// releases of the pointer fed into the input system at the screen point of what it wants to touch, and
// it reads only what a person sees: the panels shown, the numbers written on them (coins, prices, the
// base's health), the marker of hits on the base out of sight, whether a control is covered (by a fade
// or a dialog), the map it has been shown (roads, walls, crypts, plots, the base: known off the screen
// too, as a person remembers them), where the car is, and the zombies while the screen shows them. A
// zombie off the screen is known only from where and when it was last seen and which way it walked.
//
// Its plan, every quarter of a second of real time:
//  - end screens: the next level, or a retry, once the button can be touched;
//  - the menu: the cheapest upgrade the coins pay for while a tower's price stays in the purse (it
//    remembers the first price a tower asked in the last level), then the start button;
//  - play: an open tower market buys a tower on a plot beside the zombies' routes, or a soldier's rise
//    once the towers have let the base be hit, with coins the next upgrades do not need; a plot worth
//    buying whose price the coins cover is opened, or driven to when it is off the screen (and given up
//    for a while when no drive brings it nearer or the drive takes too long). Whenever the car stands
//    it is swiped along the road that sweeps the most zombies in sight or in mind, those nearest the
//    base counting most, looking two moves ahead; else it goes home while the base is in danger (a
//    zombie near it, its bar falling, the marker showing), or stands a moment watching the zombies in
//    sight that no sweep gets yet, then goes to look at the routes' cells long off the screen, follows
//    the zombie nearest the base, or waits at its guard spot, where the routes from the crypts meet
//    before the base. A swipe that did not move the car closes that way for a while;
//    sweeps from one place that ran over nothing let that way be for a while.
class AutoPlayer {
public:
    // Once per frame, before the frame runs, with the coming frame's real time: decides and feeds input.
    void BeforeFrame(double realTime);

    // How the car gets from `from` when swiped along the axis direction `dir` on a map with these
    // blocking footprints: the stop one cell before the first one in the way (centre minus its half
    // length and half a cell), or `from` itself when nothing blocks within sight. Exposed for tests.
    struct Footprint {
        glm::vec2 centre{0}; // x, z of the object's position
        glm::vec2 box{0};    // x, z of the box's centre in the world
        glm::vec2 half{0};   // half extents on x and z
    };
    static glm::vec2 StopFrom(glm::vec2 from, glm::vec2 dir, const std::vector<Footprint>& blocks);

    struct Zombie {
        glm::vec2 position{0};
        glm::vec2 velocity{0}; // world units per second, from its last two sightings
        bool inSight = true;   // on the screen now; else where it is thought to be from its last sighting
        double watchedFor =
            1e9; // seconds it has been in sight without a break; its walk is known after two looks
    };

    // The zombies seen lately, as a person keeps them in mind: each where and when it was last on the
    // screen and which way it walked. One out of sight is thought to walk on for a little while, and is
    // forgotten after a while, or at once when the screen shows the place it should be at and it is not
    // there.
    class Memory {
    public:
        // One look at the screen: `sighted` are the zombies on it now, by who they are; `onScreen` tells
        // whether a point of the ground shows well inside the screen now.
        void Look(const std::map<const void*, glm::vec2>& sighted,
                  const std::function<bool(glm::vec2)>& onScreen, double now);
        // Every zombie in mind, those out of sight where they are thought to be now.
        std::vector<Zombie> Known(double now) const;
        // Seconds for which every zombie in sight has stood still.
        double StillFor() const { return stillFor_; }
        void Forget() { known_.clear(), stillFor_ = 0, lastLook_ = -1; }

    private:
        struct Seen {
            glm::vec2 position{0}, velocity{0};
            double at = 0;                  // when it was last on the screen
            double since = 0;               // since when it has been on the screen without a break
            glm::vec2 At(double now) const; // where it is thought to be now, walking on a little while
        };
        std::map<const void*, Seen> known_;
        double stillFor_ = 0;
        double lastLook_ = -1;
    };

    // The ways the zombies walk from their crypts to the base on a map with these blocking footprints,
    // found as a person reads the road map: along the free road cells (two units wide), each the
    // shortest from its crypt to the road cells next to the base; a crypt with no way is left out.
    static std::vector<std::vector<glm::vec2>> Routes(const std::vector<Footprint>& blocks,
                                                      const std::vector<glm::vec2>& crypts, glm::vec2 base);
    // Where the car waits for zombies on these routes: the cell where they all have met, but no more
    // than a few cells out from the base, so that the base stays near; the base itself with no routes.
    static glm::vec2 GuardPoint(const std::vector<std::vector<glm::vec2>>& routes, glm::vec2 base);

    // What the player knows of the level in play, as a person would: the map as seen, the car, the
    // zombies, the base, whether the base is being hit, and the ways a swipe found closed. The drive is
    // decided from this alone (Decide), so that it can be tried on small made-up maps.
    struct Knowledge {
        std::vector<Footprint> blocks; // walls, obstacles and barriers standing
        glm::vec2 base{0};
        glm::vec2 car{0};
        float carSpeed = 12;            // world units per second, as seen
        std::vector<Zombie> zombies;    // in sight or in mind
        std::optional<glm::vec2> guard; // where the car waits for zombies, when it knows
        // The cells of the zombies' routes, each with how long it has been off the screen.
        struct Watch {
            glm::vec2 cell{0};
            double unseenFor = 0;
        };
        std::vector<Watch> watch;
        // The ground the screen shows around the standing car, from its left and near corner to its right
        // and far one, in world units from the car.
        glm::vec2 viewLow{-5, -9}, viewHigh{5, 5};
        std::optional<glm::vec2> wantPlot; // a plot to buy that is off the screen
        bool baseHit = false;              // the base lost health lately, or the hit marker shows
        double zombiesStill = 0;           // seconds for which every zombie in sight has stood still
        double standingFor = 1e9;          // seconds the car has stood where it is

        // A swipe that did not move the car closes that way for a while, longer each time it fails again
        // (the first level allows forward and back only), and never for good: the failure may have been
        // the moment's (input off after a win, a dialog), not the road's.
        void Refused(glm::vec2 at, glm::vec2 dir, double now);
        bool Closed(glm::vec2 at, glm::vec2 dir, double now) const;
        // A drive to run over zombies that ran over none, again and again (they stand beside the road,
        // or queue behind the car): that way is let be for a little while.
        void Fruitless(glm::vec2 at, glm::vec2 dir, double now);
        bool IsFruitless(glm::vec2 at, glm::vec2 dir, double now) const;
        void Forget(); // a new level

        // Worked out by Decide and kept while the car stands at the same stop and the map is unchanged.
        struct Cache {
            std::set<std::pair<int, int>> free; // the stops from which the base can be reached again
            std::optional<glm::vec2> guard;     // the stop the car waits at
            std::vector<glm::vec2> reach;       // the stops it can drive to and come back from
            std::pair<int, int> at{1 << 30, 0};
            double when = -1;
            int version = -1;
            // Where a swipe from a point (in hundredths) along a direction ends, on the map of `stopsOf`.
            std::map<std::array<int, 4>, glm::vec2> stops;
            int stopsOf = -1;
        } cache;
        int version = 0; // raised whenever the blocks or the closed ways change

    private:
        struct Closure {
            double until = 0;
            int times = 0;
        };
        std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, Closure> closed_;
        std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, double> fruitless_; // until when
    };

    // The swipe to make now (a zero direction: none), and whether the plot wanted is out of reach.
    // A tower or a soldier's rise weighed against the upgrades of the car, from what the screen shows.
    // A new tower that covers the routes well is worth its price: it fights all the level, while the car
    // cannot be everywhere. A tower beside few of the routes' cells, or a soldier's rise (for this level
    // only), is bought only with coins that the car's next upgrades (which last) do not need.
    struct Offer {
        int price = 0;        // on the market's buy button
        int coins = 0;        // on the coin counter
        int cover = 0;        // cells of the zombies' routes within a soldier's reach of the plot
        bool raise = false;   // a soldier's rise on a bought tower, not a new tower
        bool baseHit = false; // the base has lost health in this level
        int upgrades = 0;     // what the car's next upgrades cost together, as the menu showed them last
    };
    static bool WorthBuying(const Offer& offer);
    // The cells among `cells` within a soldier's reach of a plot at `plot`.
    static int Cover(glm::vec2 plot, const std::vector<glm::vec2>& cells);

    struct Choice {
        glm::vec2 dir{0};
        bool plotOutOfReach = false;
        bool sweep = false; // the swipe is to run over zombies in sight
    };
    static Choice Decide(Knowledge& k, double now);

private:
    struct Plot {
        int price = -1;   // the price the market last showed for it; -1 not seen yet
        bool max = false; // its soldier can rise no further
    };

    struct PlotView {
        engine::SceneObject* button = nullptr; // its market button
        std::string path;                      // the plot's hierarchy path
        bool unbought = false;                 // its tower is not built
        glm::vec2 position{0};                 // world x, z
    };
    std::vector<PlotView> Plots() const;

    // What a level holds, read once when it starts (Survey).
    struct ObstacleSight {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::BoxCollider> box;
        Footprint print;
        bool stands = false, seen = false; // as last seen
    };
    struct PlotSight {
        engine::Ref<engine::SceneObject> button, tower, root;
        std::string path;
        glm::vec2 position{0};
    };
    struct ZombieSight {
        engine::Ref<engine::SceneObject> object;
        std::vector<engine::Ref<engine::SceneObject>> bodies; // its looks' bodies: gone once it falls apart
    };
    void Survey();
    // The control at these names below the canvas, each the nearest of its name below the last,
    // remembered while it lives.
    engine::SceneObject* Ui(std::initializer_list<const char*> names);
    bool MarketOpen();

    bool Think(double realTime);
    bool PlayMenu();
    bool PlayMarket();
    bool OpenPlot(double realTime);
    void Drive(double realTime);
    void LookAtMap();
    void LookAtZombies(double realTime);
    void LookAtBase(double realTime);

    bool Tap(engine::SceneObject* control);
    void Swipe(glm::vec2 dir);
    glm::vec2 SwipeStart() const;

    double lastThink_ = -1;
    double carSeen_ = -1;
    int coins_ = 0;
    // The swipe being fed: frames left, its start and its drag.
    int swipeFrames_ = 0;
    glm::vec2 swipeAt_{0}, swipeDrag_{0};

    // The car: whether it stands, and the swipe not yet seen to move it.
    bool carStands_ = false;
    double stoppedAt_ = 0; // when the car came to stand
    int standingFrames_ = 0;
    glm::vec2 triedFrom_{1e9f}, triedDir_{0};
    bool triedSweep_ = false;
    std::size_t sightedBefore_ = 0;                // zombies in sight when the last sweep began
    std::map<std::pair<int, int>, int> fruitless_; // sweeps in a row from a cell that ran over none
    int framesSinceSwipe_ = 1000;
    int framesSinceTap_ = 1000;

    std::map<std::string, engine::Ref<engine::SceneObject>> ui_;
    engine::Ref<engine::SceneObject> car_;
    double carLook_ = -1; // when the car, not seen, is looked for next
    std::vector<ObstacleSight> obstacles_;
    std::vector<PlotSight> plotSights_;
    std::vector<ZombieSight> zombieSights_;

    Knowledge know_;
    Memory memory_;
    std::vector<glm::vec2> crypts_;                   // where the zombies come out of the crypts on the map
    std::map<std::pair<int, int>, double> routeSeen_; // the routes' cells, and when each was on the screen
    void LookAtView(double realTime);
    int baseHealth_ = -1;     // the number on the heads-up display's base bar at the last look
    double baseHitAt_ = -1e9; // when the base was last seen losing health

    std::map<std::string, Plot> plots_;     // by the plot's name
    std::string wantPlotPath_;              // the plot the car is driving to
    double wantSince_ = 0;                  // since when
    std::map<std::string, double> givenUp_; // plots found out of reach, and until when they are let be
    std::string marketPlot_;                // the plot whose market was opened last
    int towerReserve_ = 0;                  // the first price a tower asked in the last level
    int towerReserveNext_ = 0;
    int upgradeCosts_ = 0; // the prices of the upgrades the menu showed last, together
    int CoverOf(glm::vec2 plot) const;
    // Whether any of these plots is unbought and beside enough of the routes to be worth a tower.
    bool TowerWanted(const std::vector<PlotView>& plots) const;
    bool inLevel_ = false;
};
