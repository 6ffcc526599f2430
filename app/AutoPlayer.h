#pragma once
#include <string>

// The built-in player of `--autoplay`: plays through the same input a person gives. It starts levels
// from the menu, swipes the car toward the nearest zombie, and goes on to the next level or retries
// from the end screens. It reads only what is on screen: the panels shown and where things are.
class AutoPlayer {
public:
    // Once per frame, before the frame runs: decides and feeds input for it.
    void BeforeFrame(double realTime);

private:
    bool TapIfShown(const std::string& path);
    void SwipeTowardNearestZombie();

    double nextDecision_ = 0;
    int swipeFrames_ = 0; // frames left of the swipe being fed
    float swipeX_ = 0, swipeY_ = 0;
    float atX_ = 0, atY_ = 0;
};
