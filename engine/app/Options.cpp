/*
 * Turns the argument list into an Options value, or into an error text and nothing. Parse walks
 * the arguments once from left to right: switches set a flag, while the other options take the
 * next argument as their value and check it on the spot with the small parsers at the top. Rules
 * that involve more than one option wait until the walk is over, so they hold in whatever order
 * the options were given. The result is built in a local object and returned only after the last
 * check, so a caller gets no half-filled options.
 */
#include "engine/app/Options.h"

#include "engine/platform/Reachability.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {
namespace {

// The number must fill the whole text: for "1.5s" from_chars stops at the s, so p is not e and the
// text is refused, as is an empty one. from_chars also reads "inf" and "nan"; isfinite turns them
// away, so the callers' range checks work on ordinary numbers.
bool ParseDouble(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

template <class I> bool ParseInt(const std::string& text, I& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    // Splits at the first x: "720x1280" gives "720" and "1280", while "720x1280x2" leaves "1280x2"
    // for the height, which ParseInt refuses. The width may already be written when the height
    // fails; Parse then drops the whole Options.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= Options::kMaxScreenSide && h <= Options::kMaxScreenSide;
}

bool ParseFloats(const std::string& text, std::vector<float>& out, std::size_t count) {
    std::stringstream in(text);
    std::string part;
    out.clear();
    while (std::getline(in, part, ',')) {
        double v;
        // An empty part, as in "0,,1080,2160", fails here too.
        if (!ParseDouble(part, v)) return false;
        out.push_back(static_cast<float>(v));
    }
    return out.size() == count;
}

} // namespace

// The program name must not be in args: it would be refused as an unknown option. An option given
// twice keeps its last value, and --help does not end the walk, so a wrong option after it still
// fails.
std::optional<Options> Options::Parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::string recordedGiven; // the first option given that a replay takes from its recording
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i on to the value, so the loop does not read it as an option of its own. The next
        // argument is taken as it stands, even when it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            // An empty path would quietly mean the default (the player's real profile for --data-dir).
            if (out.empty()) {
                error = a + " needs a value, not an empty text";
                return false;
            }
            return true;
        };
        std::string v;
        // Noted even if no --replay has been seen yet, since it may still follow; the check after
        // the loop decides whether it matters.
        if (recordedGiven.empty() &&
            (a == "--seed" || a == "--dt" || a == "--screen" || a == "--safe-area" || a == "--reachability"))
            recordedGiven = a;
        if (a == "--headless") o.headless = true;
        else if (a == "--log-time") o.logTime = true;
        else if (a == "--trace") o.trace = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--development") o.development = true;
        else if (a == "--audio") o.audio = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--dump") {
            if (!value(o.dump)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.input)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--report") {
            if (!value(o.report)) return std::nullopt;
        } else if (a == "--reachability") {
            if (!value(o.reachability)) return std::nullopt;
            // Parse serves only as a check here; the options keep the text itself.
            if (!Reachability::Parse(o.reachability)) {
                error = "--reachability needs none, carrier or local, not '" + o.reachability + "'";
                return std::nullopt;
            }
        } else if (a == "--gl") {
            if (!value(v)) return std::nullopt;
            const auto gl = ParseGLDialect(v);
            if (!gl) {
                error = "--gl needs core (desktop OpenGL 3.3) or es (OpenGL ES 3.0), not '" + v + "'";
                return std::nullopt;
            }
            o.gl = *gl;
        } else if (a == "--msaa") {
            if (!value(v)) return std::nullopt;
            int n;
            // n has no value until ParseInt succeeds, so that test must come first. An explicit 0
            // is stored as 0, which is not the same as leaving msaa empty.
            if (!ParseInt(v, n) || (n != 0 && n != 2 && n != 4 && n != 8 && n != 16)) {
                error = "--msaa needs a number of samples: 0 (off), 2, 4, 8 or 16, not '" + v + "'";
                return std::nullopt;
            }
            o.msaa = n;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--dt" || a == "--seconds" || a == "--at") {
            if (!value(v)) return std::nullopt;
            double d;
            // A negative time is wrong for all three, but 0 is fine for --seconds and --at. A --dt
            // of 0 would leave the clocks standing still.
            if (!ParseDouble(v, d) || d < 0 || (a == "--dt" && (d <= 0 || d > 1))) {
                error = a + " needs a number of seconds" + (a == "--dt" ? " above 0 and at most 1" : "") +
                        ", not '" + v + "'";
                return std::nullopt;
            }
            // The comma operator keeps both assignments in one statement, so the else below still
            // belongs to this if.
            if (a == "--dt") o.dt = d, o.fixedStep = true;
            else if (a == "--seconds") o.seconds = d;
            else o.screenshotAt = d;
        } else if (a == "--levels") {
            if (!value(v)) return std::nullopt;
            int n;
            if (!ParseInt(v, n) || n < 0) {
                error = "--levels needs a whole number of 0 or more, not '" + v + "'";
                return std::nullopt;
            }
            o.levels = n;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            unsigned long long n;
            if (!ParseInt(v, n)) {
                error = "--seed needs a whole number of 0 or more, not '" + v + "'";
                return std::nullopt;
            }
            o.seed = n;
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            if (!ParseSize(v, o.screenWidth, o.screenHeight)) {
                error = "--screen needs WIDTHxHEIGHT in pixels, like 720x1280, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return std::nullopt;
            std::vector<float> area;
            // ParseFloats succeeds only with exactly four numbers, so area[2] and area[3] exist by
            // the time they are tested. The fit inside the screen cannot be judged yet, because
            // --screen may come later.
            if (!ParseFloats(v, area, 4) || area[2] < 0 || area[3] < 0) {
                error = "--safe-area needs X,Y,WIDTH,HEIGHT in pixels, like 0,90,1080,2160, not '" + v + "'";
                return std::nullopt;
            }
            o.safeArea = area;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (!o.replay.empty() && (!o.input.empty() || o.autoplay || !o.record.empty())) {
        error = "--replay plays the recorded input alone: not with --input, --autoplay or --record";
        return std::nullopt;
    }
    // The values are not compared, so even the recording's own seed is refused. With "--seed 5
    // --dt 0.02" the message names --seed, the first one given.
    if (!o.replay.empty() && !recordedGiven.empty()) {
        error = "--replay plays on the recording's seed, screen, safe area, reachability and frame lengths: "
                "not with " + recordedGiven;
        return std::nullopt;
    }
    // The far edges count, not just the size: 0,90,1080,2160 reaches 1080 across and 90 + 2160 =
    // 2250 down, so it needs a screen of at least 1080x2250 and fails on the default 720x1280.
    if (o.safeArea) {
        const auto& r = *o.safeArea;
        if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > static_cast<float>(o.screenWidth) ||
            r[1] + r[3] > static_cast<float>(o.screenHeight)) {
            error = "--safe-area must lie inside the screen of " + std::to_string(o.screenWidth) + "x" +
                    std::to_string(o.screenHeight) + " pixels";
            return std::nullopt;
        }
    }
    // Works one way only: --at without --screenshot is accepted.
    if (!o.screenshot.empty() && !o.screenshotAt) {
        error = "--screenshot needs --at SECONDS";
        return std::nullopt;
    }
    return o;
}

// Kept by hand beside Parse and the defaults in Options: a new option or a changed default has to
// be entered here as well. The text is a string literal, so the caller must not free it.
const char* Options::Usage() {
    return "usage: vantro [options]\n"
           "  --headless              no window; fixed frame time; ends by itself\n"
           "  --data-dir DIR          the persistent data directory (save.data, analytics.jsonl)\n"
           "  --content DIR           the content root (default: the content shipped with the build)\n"
           "  --dt S                  frame time in seconds (headless default 1/60); windowed, each\n"
           "                          frame then steps the clocks by S, however long it really took\n"
           "  --seconds S             stop after S seconds (headless: frames x dt)\n"
           "  --levels N              stop after N finished level runs\n"
           "  --seed N                seed of the random generator\n"
           "  --screen WxH            screen size in pixels (default 720x1280)\n"
           "  --safe-area X,Y,W,H     safe area of the screen in pixels\n"
           "  --log-time              prefix log lines with the real time and frame number\n"
           "  --trace                 also print the engine's own events\n"
           "  --dump FILE             write the scenes as JSON at the end of the run\n"
           "  --input FILE            scripted input (docs/input-format.md)\n"
           "  --autoplay              the built-in player plays: upgrades, towers, swipes at zombies\n"
           "  --record FILE           record the run's input, headless or in the window\n"
           "                          (docs/input-format.md)\n"
           "  --replay FILE           play a recorded run again, headless, frame by frame\n"
           "  --report FILE           one JSON record per finished level run (tools/level-chart)\n"
           "  --screenshot FILE --at S  draw the frame at S seconds into a PNG file (needs OpenGL:\n"
           "                          a display, Xvfb or SDL's offscreen driver)\n"
           "  --gl core|es            draw with desktop OpenGL 3.3 core (default) or OpenGL ES 3.0\n"
           "  --msaa N                multisampling of the window and screenshots: 0 (off), 2, 4, 8\n"
           "                          or 16 samples (default: 4 on a GPU, off on a software renderer)\n"
           "  --reachability R        internet reachability: none, carrier or local\n"
           "  --development           the development build: developer button, Space for coins\n"
           "  --audio                 headless: play sound on the audio device SDL picks (SDL_AUDIODRIVER;\n"
           "                          with disk, SDL_DISKAUDIOFILE gets the samples in step with the frames)\n"
           "  --help                  this list (also -h)\n";
}

} // namespace engine
