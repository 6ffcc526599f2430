#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class SceneObject;
}

// The built-in player of `--autoplay`. It plays through the input a person gives: presses, drags and
// releases of the pointer fed into the input system at the screen point of what it wants to touch, and
// it reads only what a person sees: the panels shown, the numbers written on them (coins, prices, the
// base's health), whether a control is covered (by a fade or a dialog), and where the car, the roads,
// the walls, the towers and the zombies are drawn.
//
// Its plan, every quarter of a second of real time:
//  - end screens: the next level, or a retry, once the button can be touched;
//  - the menu: the cheapest upgrade the coins pay for while a tower's price stays in the purse (it
//    remembers the first price a tower asked in the last level), then the start button;
//  - play: an open tower market buys when its buy button shows (new towers before soldier levels) and
//    is closed otherwise; a plot whose price the coins now cover is opened; and whenever the car
//    stands, it is swiped along the road that sweeps the most zombies, those nearest the base counting
//    most, looking two moves ahead, or else toward the zombie nearest the base.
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

private:
    struct Zombie {
        glm::vec2 position{0};
        glm::vec2 velocity{0}; // world units per second, from its last two sightings
    };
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

    bool Think(double realTime);
    bool PlayMenu();
    bool PlayMarket();
    bool OpenPlot();
    void Drive();
    template <class Moves> std::set<std::pair<int, int>> Homeward(const Moves& moves) const;

    void LookAtMap();
    void LookAtZombies(double realTime);
    double SweepScore(glm::vec2 from, glm::vec2 to, double startIn) const;
    glm::vec2 Base() const;

    bool Tap(engine::SceneObject* control);
    void Swipe(glm::vec2 dir);
    glm::vec2 SwipeStart() const;

    double lastThink_ = -1;
    double carSeen_ = -1;
    int coins_ = 0;
    // The swipe being fed: frames left, its start and its drag.
    int swipeFrames_ = 0;
    glm::vec2 swipeAt_{0}, swipeDrag_{0};

    // The car: where it was last frame, whether it stands, and the swipe that did not move it.
    glm::vec2 car_{0};
    bool carStands_ = false;
    int standingFrames_ = 0;
    glm::vec2 triedFrom_{1e9f}, triedDir_{0};
    int framesSinceSwipe_ = 1000;
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>>
        refused_; // (cell, direction) that did not move
    int framesSinceTap_ = 1000;
    float carSpeed_ = 12; // world units per second, as seen

    std::vector<Footprint> blocks_;
    std::set<std::pair<int, int>> free_; // the stops that are no trap for the car
    double freeSeen_ = -1;
    std::map<const engine::SceneObject*, Zombie> zombies_;
    double zombiesSeen_ = -1;
    double zombiesStill_ = 0; // seconds for which every zombie in sight has stood still

    std::map<std::string, Plot> plots_; // by the plot's name
    std::optional<glm::vec2> wantPlot_; // a plot to buy, off the screen
    std::string marketPlot_;            // the plot whose market was opened last
    int towerReserve_ = 0;              // the first price a tower asked in the last level
    int towerReserveNext_ = 0;
    bool inLevel_ = false;
};
