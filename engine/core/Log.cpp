/*
 * Builds one text line per message and hands it to the installed sink, or to standard output when
 * there is none. All levels end in Write; Trace first checks that tracing is on and adds its own
 * time stamp. The settings are shared by the whole process. LogCapture puts its sink in place of
 * the current one and gives that back when destroyed, so nested captures must end in reverse
 * order.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    bool tracing = false;
    bool timePrefix = false;
    Log::Sink sink;
    std::function<void(double&, long long&)> clock;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Trace: return "trace";
    }
    return "info";
}

void ReadClock(double& t, long long& frame) {
    // Zeroed first, so stamps read 0 while no clock is installed.
    t = 0;
    frame = 0;
    if (State().clock) State().clock(t, frame);
}

} // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Trace(std::string_view text) {
    if (!State().tracing) return;
    double t;
    long long frame;
    ReadClock(t, frame);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "t=%.3f frame=%lld ", t, frame);
    Write(LogLevel::Trace, std::string(stamp) + std::string(text));
}

void Log::SetTracing(bool on) { State().tracing = on; }
bool Log::Tracing() { return State().tracing; }
void Log::SetTimePrefix(bool on) { State().timePrefix = on; }

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous;
}

void Log::SetClock(std::function<void(double&, long long&)> clock) { State().clock = std::move(clock); }

void Log::Write(LogLevel level, std::string_view text) {
    std::string line;
    // Trace lines already carry time and frame from Trace. Others become, for example, "1.500 #90
    // [info] text".
    if (State().timePrefix && level != LogLevel::Trace) {
        double t;
        long long frame;
        ReadClock(t, frame);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%.3f #%lld ", t, frame);
        line = stamp;
    }
    line += '[';
    line += LevelName(level);
    line += "] ";
    line += text;
    if (State().sink) {
        // The sink gets the line without a closing line feed; LogCapture adds its own.
        State().sink(level, line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay in place while installed.
    previous_ = Log::SetSink([this](LogLevel, const std::string& line) {
        text_ += line;
        text_ += '\n';
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

int LogCapture::Count(std::string_view part) const {
    int n = 0;
    // The search resumes behind each match, so overlaps are not counted: "aa" occurs twice in
    // "aaaa".
    for (auto pos = text_.find(part); pos != std::string::npos; pos = text_.find(part, pos + part.size())) ++n;
    return n;
}

} // namespace engine
