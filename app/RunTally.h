#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Keeps the books of a run, level by level: a level run begins when the level is put into play and ends
// when it is won or lost. For each finished run it keeps one record (level number, template, result,
// game time, kills, coins earned and spent, base health left, upgrade levels, towers and their soldiers'
// levels), prints one progress line for it when asked (headless play), and writes every record so far
// to the --report file. The closing summary line counts the results as the game gave them, so a
// developer who changes the saved level during a run does not turn a win into a loss.
class RunTally {
public:
    struct Options {
        bool progressLines = false;
        std::string reportFile;                 // empty: no report
        std::optional<unsigned long long> seed; // written into the report
    };

    explicit RunTally(Options options);
    ~RunTally();
    RunTally(const RunTally&) = delete;
    RunTally& operator=(const RunTally&) = delete;

    void AfterFrame();
    int Finished() const { return wins_ + losses_; }
    std::string Summary() const; // "summary: levels=N wins=W losses=L level=... coins=..."

    // The finished runs so far, and the whole report as written.
    const std::vector<nlohmann::ordered_json>& Records() const { return records_; }
    nlohmann::ordered_json Report() const;
    // Writes the report file (when there is one) with the records so far; false when it cannot.
    bool WriteReport();
    // Says why the report file could not be written, if it could not (the run goes on).
    const std::string& ReportError() const { return reportError_; }

private:
    void Begin();
    void End();

    Options options_;
    bool playing_ = false;
    int wins_ = 0;
    int losses_ = 0;

    // The run in play.
    int levelNumber_ = 0;
    int levelTemplate_ = 0;
    std::string templateName_;
    double startTime_ = 0;
    long long earned_ = 0, spent_ = 0;

    std::vector<nlohmann::ordered_json> records_;
    std::string reportError_;
};
