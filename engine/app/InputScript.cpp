/*
 * Turns a text script into a list of timed events and feeds them to Input as their time comes.
 * Parse checks each line and breaks swipes and taps at a position into separate pointer events,
 * then sorts everything by time; FeedDue moves a cursor through that list and never goes back.
 * Taps by path keep their text and are located only when due. The screen size must be set before
 * parsing, because swipes are laid out from its centre at that point.
 */
#include "engine/app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// The whole word must be a finite number: "1.5s", "inf" and "nan" are refused, so event times can
// be compared and sorted.
bool Number(const std::string& text, double& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

constexpr int kSwipeSteps = 6;          // moves between the press and the release of a swipe
constexpr double kSwipeDistance = 300;  // pixels, when the script gives none
constexpr double kSwipeDuration = 0.1;  // seconds, when the script gives none
constexpr double kTapLength = 0.05;     // seconds between the press and the release of a tap

} // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& source,
                                              std::string& error) {
    InputScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = source + ":" + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, even inside an object's path.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream line(raw);
        std::vector<std::string> words;
        for (std::string w; line >> w;) words.push_back(w);
        if (words.empty()) continue;
        double t;
        if (!Number(words[0], t) || t < 0) return fail("a line starts with a time in seconds, not '" + words[0] + "'");
        if (words.size() < 2) return fail("what happens at " + words[0] + "?");
        const std::string& what = words[1];
        Event e;
        e.time = t;
        e.line = lineNumber;
        // Succeeds only when X and Y are the last two words, starting at index `at`; `out` is left
        // alone otherwise. The tap branch relies on a failure having no effect, since it then
        // reads the words as a path.
        auto point = [&](std::size_t at, glm::vec2& out) {
            double x, y;
            if (words.size() != at + 2 || !Number(words[at], x) || !Number(words[at + 1], y)) return false;
            out = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (what == "down" || what == "move" || what == "up") {
            if (!point(2, e.position)) return fail(what + " needs X Y in pixels");
            e.kind = what == "down" ? Event::Kind::Down : what == "move" ? Event::Kind::Move : Event::Kind::Up;
            script.events_.push_back(e);
        } else if (what == "tap") {
            if (words.size() < 3) return fail("tap needs an object's hierarchy path, or X Y");
            glm::vec2 p;
            // "tap 100 200" is a position, while "tap Menu 2" is a path because Menu is not a
            // number.
            if (point(2, p)) {
                // The release is an event of its own: a tap at 2 s presses at 2 and releases at
                // 2.05, about three frames later at 60 frames a second.
                script.events_.push_back({t, Event::Kind::Down, p, {}, lineNumber});
                script.events_.push_back({t + kTapLength, Event::Kind::Up, p, {}, lineNumber});
                continue;
            }
            // The rest of the line is the path: names may hold spaces.
            std::string path = raw.substr(raw.find(words[2], raw.find(what) + what.size()));
            while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
            // From "2.5 tap Canvas/Play Button  # start" the path is "Canvas/Play Button": the
            // blank inside stays, those before the '#' are gone. The position is unknown until
            // FeedDue asks for it.
            e.kind = Event::Kind::Tap;
            e.text = path;
            script.events_.push_back(e);
        } else if (what == "swipe") {
            if (words.size() < 3 || words.size() > 5) return fail("swipe needs a direction, then distance and duration if wanted");
            glm::vec2 dir;
            // Positions have y growing upwards, so "up" adds to y.
            if (words[2] == "up") dir = {0, 1};
            else if (words[2] == "down") dir = {0, -1};
            else if (words[2] == "left") dir = {-1, 0};
            else if (words[2] == "right") dir = {1, 0};
            else return fail("a swipe goes up, down, left or right, not '" + words[2] + "'");
            double distance = kSwipeDistance, duration = kSwipeDuration;
            if (words.size() >= 4 && (!Number(words[3], distance) || distance <= 0)) return fail("swipe distance in pixels");
            if (words.size() == 5 && (!Number(words[4], duration) || duration <= 0)) return fail("swipe duration in seconds");
            // On a 720x1280 screen, "swipe right" without further numbers presses at (360, 640),
            // moves 50 pixels every sixtieth of a second through 410, 460 and so on to 660, and
            // releases there after 0.1 s.
            const glm::vec2 start(Screen::Width() * 0.5f, Screen::Height() * 0.5f);
            script.events_.push_back({t, Event::Kind::Down, start, {}, lineNumber});
            for (int i = 1; i <= kSwipeSteps; ++i) {
                const float f = static_cast<float>(i) / kSwipeSteps;
                script.events_.push_back({t + duration * f, Event::Kind::Move,
                                          start + dir * static_cast<float>(distance) * f, {}, lineNumber});
            }
            // Has the same time as the last move; it must be added after it to stay behind it in
            // the sort.
            script.events_.push_back(
                {t + duration, Event::Kind::Up, start + dir * static_cast<float>(distance), {}, lineNumber});
        } else if (what == "key") {
            // Checked here so that FeedDue can dereference KeyFromName without a test.
            if (words.size() != 3 || !KeyFromName(words[2])) return fail("key needs a key name like Space");
            e.kind = Event::Kind::Key;
            e.text = words[2];
            script.events_.push_back(e);
        } else {
            return fail("unknown action '" + what + "' (down, move, up, tap, swipe, key)");
        }
    }
    // Lines may come in any order of time, and a long swipe can overlap the lines after it. The
    // sort must be stable: events of equal time keep their script order, such as a swipe's last
    // move before its release.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& file, std::string& error) {
    // A pipe is fine as a script; anything is read only up to a size no script comes near.
    constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;
    std::string why;
    const auto bytes = Files::ReadAll(file, why, kMaxScriptBytes, true);
    if (!bytes) {
        error = "cannot read the input file " + file + ": " + why;
        return std::nullopt;
    }
    return Parse(std::string(bytes->begin(), bytes->end()), file, error);
}

void InputScript::FeedDue(double realTime,
                          const std::function<std::optional<glm::vec2>(const std::string&)>& locate) {
    // The small allowance makes up for rounding in the summed frame times: an event at 0.5 s is
    // still due when thirty frames of 1/60 s add up to a hair less.
    while (next_ < events_.size() && events_[next_].time <= realTime + 1e-6) {
        // The cursor moves on before the event is handled, so a tap that finds no object is
        // dropped and not tried again in the next frame.
        const Event& e = events_[next_++];
        switch (e.kind) {
        case Event::Kind::Down: Input::FeedPointerDown(e.position); break;
        case Event::Kind::Move: Input::FeedPointerMove(e.position); break;
        case Event::Kind::Up: Input::FeedPointerUp(e.position); break;
        case Event::Kind::Key:
            // Press and release go in together, within one call, so the key is not held over
            // several frames.
            Input::FeedKeyDown(*KeyFromName(e.text));
            Input::FeedKeyUp(*KeyFromName(e.text));
            break;
        case Event::Kind::Tap: {
            // Located now because the interface may have moved or changed since the script was
            // read. Without a locate function, taps by path are skipped with the warning.
            const auto p = locate ? locate(e.text) : std::nullopt;
            if (!p) {
                Log::Warning("Input script line " + std::to_string(e.line) + ": '" + e.text +
                             "' is not on screen; the tap is skipped");
                break;
            }
            Input::FeedPointerDown(*p);
            Input::FeedPointerUp(*p);
            break;
        }
        }
    }
}

} // namespace engine
