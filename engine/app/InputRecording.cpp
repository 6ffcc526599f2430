/*
 * Writes a run's input to a line-based text file and reads it back so the run can be played again.
 * InputRecorder::Start writes the header and sets an observer on Input, which turns fed input into
 * lines stamped with the coming frame; the destructor removes the observer and adds the 'end'
 * line. InputRecording::Parse checks such text and fills the lists that FrameLength and FeedFrame
 * walk with cursors that only move forward, so frames must be asked for in rising order. Writer
 * and parser share their words and number formats, and a change to one needs the same change in
 * the other.
 */
#include "engine/app/InputRecording.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Options.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Reachability.h"

namespace engine {
namespace {

constexpr const char* kMagic = "vantro-record";

// True only when the entire text is one number of type T: from_chars stops at the first character
// that does not fit, so the pointer must have reached the end. "12" passes; "12x", an empty text
// and a number too large for T fail, as does "-1" for an unsigned T. After a failure `out` may
// hold the leading part, such as the 12 of "12x", so callers give up instead of using it.
template <class T> bool Whole(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan" for a double; neither may become a position or a frame
// length.
bool Real(const std::string& text, double& out) {
    return Whole(text, out) && std::isfinite(out);
}

// Exactly the double that was written: a replay must run on the very same frame lengths.
std::string Exact(double v) {
    char text[40];
    // Seventeen significant digits tell any two doubles apart: 0.1 is written as
    // 0.10000000000000001 and reads back as the same value.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Exact(float v) {
    char text[40];
    // Nine digits do the same for a float: 0.1f becomes 0.100000001, which Parse reads as a double
    // and casts back to the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

} // namespace

std::optional<InputRecording> InputRecording::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + file;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, error);
}

// Reads line by line and gives up at the first fault. Settings may stand in any order between the
// first line and 'end', and a repeated one replaces the earlier value; event lines must be in
// frame order, because playback never looks back.
std::optional<InputRecording> InputRecording::Parse(const std::string& text, const std::string& source,
                                                    std::string& error) {
    InputRecording r;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    // Holds lineNumber by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& why) -> std::optional<InputRecording> {
        error = source + ":" + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    bool headerSeen = false, ended = false;
    int safeAreaLine = 0;
    long long lastFrame = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Load opens the file in binary mode, so a file with Windows line ends still carries the
        // '\r' here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.empty() || raw[0] == '#') continue;
        std::istringstream line(raw);
        std::vector<std::string> w;
        for (std::string word; line >> word;) w.push_back(word);
        if (!headerSeen) {
            int version = 0;
            // The word is checked before the version, so that another kind of file and a recording
            // of another version get different messages.
            if (w.size() != 2 || w[0] != kMagic || !Whole(w[1], version)) {
                error = source + " is not an input recording: it must begin with '" + kMagic + " " +
                        std::to_string(kVersion) + "'";
                return std::nullopt;
            }
            if (version != kVersion) {
                error = source + " is a recording of version " + w[1] + "; this program plays version " +
                        std::to_string(kVersion);
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        if (ended) return fail("nothing may follow the 'end' line");
        // Header lines name what they set; event lines begin with their frame number.
        long long frame = 0;
        // A first word that is not a whole number is taken as a setting. A frame number too large
        // for long long lands here too and is refused as an unknown line.
        if (!Whole(w[0], frame)) {
            // The same limits as the options they stand for.
            const std::string& key = w[0];
            if (key == "seed") {
                if (w.size() == 2 && Whole(w[1], r.seed)) continue;
                return fail("seed needs a whole number of 0 or more");
            }
            if (key == "screen") {
                if (w.size() == 3 && Whole(w[1], r.screenWidth) && Whole(w[2], r.screenHeight) &&
                    r.screenWidth > 0 && r.screenHeight > 0 && r.screenWidth <= Options::kMaxScreenSide &&
                    r.screenHeight <= Options::kMaxScreenSide)
                    continue;
                return fail("screen needs WIDTH HEIGHT in pixels, each 1 to " +
                            std::to_string(Options::kMaxScreenSide));
            }
            if (key == "safe-area") {
                std::vector<float> area;
                double v;
                // The loop does not run at all with a wrong word count and stops at the first bad
                // number, so the size test below catches both cases.
                for (std::size_t i = 1; w.size() == 5 && i < 5 && Real(w[i], v); ++i)
                    area.push_back(static_cast<float>(v));
                if (area.size() != 4 || area[0] < 0 || area[1] < 0 || area[2] < 0 || area[3] < 0)
                    return fail("safe-area needs X Y WIDTH HEIGHT in pixels, none below 0");
                r.safeArea = area;
                // The screen line may still follow, so whether the area fits is checked after the
                // last line; the number is kept for that message.
                safeAreaLine = lineNumber;
                continue;
            }
            if (key == "reachability") {
                // The word is stored as text but must be one that Reachability::Parse knows:
                // RunProgram later dereferences the result of parsing it again.
                if (w.size() == 2 && Reachability::Parse(w[1])) {
                    r.reachability = w[1];
                    continue;
                }
                return fail("reachability needs none, carrier or local");
            }
            if (key == "dt") {
                if (w.size() == 2 && Real(w[1], r.dt) && r.dt > 0 && r.dt <= 1) continue;
                return fail("dt needs every frame's length in seconds, above 0 and at most 1");
            }
            if (key == "end") {
                if (w.size() != 2 || !Whole(w[1], r.lastFrame) || r.lastFrame < 0)
                    return fail("end needs the number of the run's last frame");
                // With a last event in frame 12, "end 10" is refused: the replay would stop before
                // feeding it.
                if (r.lastFrame < lastFrame)
                    return fail("the run ends at frame " + w[1] + ", before its events of frame " +
                                std::to_string(lastFrame));
                ended = true;
                continue;
            }
            return fail("a line the recording does not know: '" + raw + "'");
        }
        // Equal numbers are fine, since one frame can take several events and its own length.
        // After frame 7, another 7 or a 9 passes and a 6 fails.
        if (frame < 1 || frame < lastFrame) return fail("frame numbers start at 1 and never go back");
        lastFrame = frame;
        if (w.size() < 2) return fail("what happens in frame " + w[0] + "?");
        const std::string& what = w[1];
        Event e;
        e.frame = frame;
        if (what == "dt") {
            double length;
            // Looser than the common dt: a single frame may last 0 seconds, or up to an hour.
            if (w.size() != 3 || !Real(w[2], length) || length < 0 || length > 3600)
                return fail("dt needs the frame's length in seconds");
            r.frameDt.push_back({frame, length});
            continue;
        }
        if (what == "down" || what == "up" || what == "move") {
            const bool button = what != "move";
            double x, y;
            // Index of the X word, which the button number pushes back by one: "12 down 0 100 250"
            // has X at 3 and five words, "12 move 100 250" has X at 2 and four.
            const std::size_t at = button ? 3 : 2;
            if (w.size() != at + 2 ||
                (button && (!Whole(w[2], e.code) || e.code < 0 || e.code >= Input::kMouseButtons)) ||
                !Real(w[at], x) || !Real(w[at + 1], y))
                return fail(what + (button ? " needs BUTTON X Y" : " needs X Y"));
            e.kind = what == "down" ? Event::Kind::Down : what == "up" ? Event::Kind::Up : Event::Kind::Move;
            e.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (what == "keydown" || what == "keyup") {
            const auto key = w.size() == 3 ? KeyFromName(w[2]) : std::nullopt;
            if (!key || *key == Key::None) return fail(what + " needs a key name like Space");
            e.kind = what == "keydown" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
            e.code = static_cast<int>(*key);
        } else if (what == "text") {
            // The typed text is a JSON string: any character survives the line.
            const auto quote = raw.find('"');
            // Taken from the raw line, because splitting into words would lose the blanks inside
            // the quotes. With exceptions turned off, bad JSON or anything after the closing quote
            // gives a discarded value, which fails the is_string test below.
            nlohmann::json typed = quote == std::string::npos
                                       ? nlohmann::json()
                                       : nlohmann::json::parse(raw.substr(quote), nullptr, false);
            if (!typed.is_string() || typed.get<std::string>().empty())
                return fail("text needs a \"quoted\" text");
            e.kind = Event::Kind::Text;
            e.text = typed.get<std::string>();
        } else {
            return fail("unknown event '" + what + "' (dt, down, up, move, keydown, keyup, text)");
        }
        r.events.push_back(std::move(e));
    }
    if (!headerSeen) {
        error = source + " is empty: not an input recording";
        return std::nullopt;
    }
    // The recorder writes 'end' only when it is destroyed, so a run that was killed leaves none.
    if (!ended) {
        error = source + " ends without its 'end' line: the recording was cut short";
        return std::nullopt;
    }
    if (r.safeArea) {
        const auto& a = *r.safeArea;
        if (a[0] + a[2] > static_cast<float>(r.screenWidth) ||
            a[1] + a[3] > static_cast<float>(r.screenHeight)) {
            // Puts the reported line back to that of the safe area; by now the counter stands at
            // the end of the text.
            lineNumber = safeAreaLine;
            return fail("the safe area must lie inside the screen of " + std::to_string(r.screenWidth) + "x" +
                        std::to_string(r.screenHeight) + " pixels");
        }
    }
    return r;
}

// The cursor skips entries of earlier frames and stays on a match, so asking twice for one frame
// gives the same length. With entries for frames 1 and 3, frame 2 gets the common dt and frame 3
// its own. If a frame has two entries, the first counts.
double InputRecording::FrameLength(long long frame) {
    while (nextDt_ < frameDt.size() && frameDt[nextDt_].first < frame) ++nextDt_;
    if (nextDt_ < frameDt.size() && frameDt[nextDt_].first == frame) return frameDt[nextDt_].second;
    return dt;
}

void InputRecording::FeedFrame(long long frame) {
    // Using <= instead of == means that events of a frame the caller skipped are fed late, not
    // left to block the cursor.
    while (nextEvent_ < events.size() && events[nextEvent_].frame <= frame) {
        const Event& e = events[nextEvent_++];
        switch (e.kind) {
        case Event::Kind::Down:
            Input::FeedPointerDown(e.position, e.code);
            break;
        case Event::Kind::Up:
            Input::FeedPointerUp(e.position, e.code);
            break;
        case Event::Kind::Move:
            Input::FeedPointerMove(e.position);
            break;
        case Event::Kind::KeyDown:
            Input::FeedKeyDown(static_cast<Key>(e.code));
            break;
        case Event::Kind::KeyUp:
            Input::FeedKeyUp(static_cast<Key>(e.code));
            break;
        case Event::Kind::Text:
            Input::FeedText(e.text);
            break;
        }
    }
}

std::unique_ptr<InputRecorder> InputRecorder::Start(const std::string& file, const Header& header,
                                                    std::string& error) {
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<InputRecorder> r(new InputRecorder);
    r->out_ = std::fopen(file.c_str(), "wb");
    if (!r->out_) {
        error = "cannot write the recording " + file;
        return nullptr;
    }
    // Without a common length, Frame writes a dt line for each frame.
    r->eachFrame_ = !header.dt;
    r->Write(std::string(kMagic) + " " + std::to_string(InputRecording::kVersion));
    r->Write("# the input of one run of vantro; docs/input-format.md tells the format");
    r->Write("seed " + std::to_string(header.seed));
    r->Write("screen " + std::to_string(header.screenWidth) + " " + std::to_string(header.screenHeight));
    if (header.safeArea) {
        const auto& a = *header.safeArea;
        r->Write("safe-area " + Exact(a[0]) + " " + Exact(a[1]) + " " + Exact(a[2]) + " " + Exact(a[3]));
    }
    if (!header.reachability.empty()) r->Write("reachability " + header.reachability);
    if (header.dt) r->Write("dt " + Exact(*header.dt));

    // The raw pointer stays good when the unique_ptr is moved, as the object itself does not move;
    // the destructor takes the observer away before the object is gone.
    InputRecorder* self = r.get();
    Input::SetFeedObserver([self](Input::FedKind kind, int code, glm::vec2 p, std::string_view text) {
        // Input fed between frames belongs to the frame about to run: with the clock at 41 it is
        // stamped 42, the number RunHeadless hands to FeedFrame on replay. Before there is an
        // engine, that is frame 1.
        const long long frame = Engine::HasCurrent() ? Engine::Current().clock().frame + 1 : 1;
        std::string line = std::to_string(frame) + " ";
        switch (kind) {
        case Input::FedKind::PointerDown:
            line += "down " + std::to_string(code) + " ";
            break;
        case Input::FedKind::PointerUp:
            line += "up " + std::to_string(code) + " ";
            break;
        case Input::FedKind::PointerMove:
            line += "move ";
            break;
        case Input::FedKind::KeyDown:
            line += std::string("keydown ") + KeyName(static_cast<Key>(code));
            break;
        case Input::FedKind::KeyUp:
            line += std::string("keyup ") + KeyName(static_cast<Key>(code));
            break;
        case Input::FedKind::Text:
            // dump() escapes quotes and line breaks, so typed text cannot break the
            // one-line-per-event format.
            line += "text " + nlohmann::json(std::string(text)).dump();
            break;
        }
        if (kind == Input::FedKind::PointerDown || kind == Input::FedKind::PointerUp ||
            kind == Input::FedKind::PointerMove)
            line += Exact(p.x) + " " + Exact(p.y);
        self->Write(line);
    });
    return r;
}

InputRecorder::~InputRecorder() {
    // Comes first, so that no input can reach Write once the file is closed.
    Input::SetFeedObserver(nullptr);
    // Null when Start could not open the file; there is nothing to end then.
    if (!out_) return;
    Write("end " + std::to_string(lastFrame_));
    std::fclose(out_);
}

void InputRecorder::Frame(long long frame, double length) {
    // Kept even when no length is written, since the 'end' line needs it; the run loop must
    // therefore report each frame.
    lastFrame_ = frame;
    if (eachFrame_) Write(std::to_string(frame) + " dt " + Exact(length));
}

void InputRecorder::Write(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
}

} // namespace engine
