#pragma once
#include <string>

// The built-in player of `--autoplay`: plays through the same input a person gives. In the menu it tries
// one upgrade, then starts the level; in play it buys towers on their plots when the market allows and
// keeps the car moving at the zombies; from the end screens it goes on to the next level or retries.
// It reads only what is on screen: the panels shown and where things are.
class AutoPlayer {
public:
    // Once per frame, before the frame runs: decides and feeds input for it.
    void BeforeFrame(double realTime);

private:
    bool TapIfShown(const std::string& path);
    bool TryTower();
    void SwipeTowardZombies();
    void Swipe(float dx, float dy);

    double nextDecision_ = 0;
    int upgradeTurn_ = 0;     // which upgrade the next menu visit tries
    bool upgradedInMenu_ = false;
    float lastCarX_ = -1, lastCarY_ = -1;
    float lastDx_ = 0, lastDy_ = 0;
    int swipeFrames_ = 0; // frames left of the swipe being fed
    float swipeX_ = 0, swipeY_ = 0;
    float atX_ = 0, atY_ = 0;
};
