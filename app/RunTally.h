#pragma once
#include <string>

// Counts the level runs of a headless run for its closing summary line: a run ends when the level stops
// being played; it is a win when the saved level counter rose meanwhile.
class RunTally {
public:
    void AfterFrame();
    int Finished() const { return wins_ + losses_; }
    std::string Summary() const; // "summary: levels=N wins=W losses=L level=... coins=..."

private:
    bool playing_ = false;
    int levelAtStart_ = 0;
    int wins_ = 0;
    int losses_ = 0;
};
