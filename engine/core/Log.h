#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Trace };

// The engine log: one entry per message, "[info] text", "[warning] text", "[error] text".
// Multi-line texts keep their line feeds. Trace entries ("[trace] t=0.633 frame=38 scene 1 loaded")
// are the engine's own events and only appear when tracing is on.
class Log {
public:
    using Sink = std::function<void(LogLevel level, const std::string& line)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Trace(std::string_view text);

    static void SetTracing(bool on);
    static bool Tracing();
    // Prefix every line with the real time and the frame number.
    static void SetTimePrefix(bool on);
    // Where lines go; standard output when none is set. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // The clock the prefixes read; the engine installs its own.
    static void SetClock(std::function<void(double& realTime, long long& frame)> clock);

private:
    static void Write(LogLevel level, std::string_view text);
};

// Collects every log line while it lives; tests read what the game wrote.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& Text() const { return text_; }
    bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    int Count(std::string_view part) const;
    void Clear() { text_.clear(); }

private:
    std::string text_;
    Log::Sink previous_;
};

} // namespace engine
