#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/GLDialect.h"

namespace engine {

// The program's command line.
struct Options {
    static constexpr int kMaxScreenSide = 16384; // pixels, of --screen and of a recording's screen

    bool headless = false;
    std::string dataDir;          // empty: the default data directory
    std::string contentDir;       // empty: the content shipped with the build
    double dt = 1.0 / 60.0;       // headless frame time, seconds
    bool fixedStep = false;       // --dt was given: a windowed run steps its clocks by dt too
    std::optional<double> seconds; // stop after this much (headless: frames × dt)
    std::optional<int> levels;    // stop after this many finished level runs
    std::optional<unsigned long long> seed;
    bool logTime = false;
    bool trace = false;
    std::string dump;             // write the scenes as JSON here at the end
    int screenWidth = 720;
    int screenHeight = 1280;
    std::optional<std::vector<float>> safeArea; // x, y, width, height
    std::string input;            // scripted input file
    bool autoplay = false;
    bool development = false;     // the development build: developer controls shown whatever the settings say
    std::string record;           // write the run's input here (docs/input-format.md)
    std::string replay;           // play a recorded run's input back
    std::string report;           // one JSON record per finished level run
    std::string screenshot;
    std::optional<double> screenshotAt;
    std::string reachability;     // none, carrier or local: replaces what the network interfaces say
    GLDialect gl = GLDialect::Core; // what the window and screenshots draw with
    std::optional<int> msaa;      // samples of the window and screenshots; none: as the renderer suits
    bool audio = false;           // headless: open the audio device too (windowed runs always do)
    bool help = false;

    // Reads argv; on a wrong option returns nothing and says why in `error`.
    static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

} // namespace engine
