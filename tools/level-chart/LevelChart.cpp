// vantro-level-chart: turns one or more --report files into one self-contained HTML page with an SVG
// chart of the level runs: a bar per run over the level numbers, its height the run's time, green for a
// win and red for a loss, one row of bars per report.
//
//   vantro-level-chart OUT.html REPORT.json [REPORT.json ...]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// One bar of the chart. Load fills it after checking the values, so Page can rely on a level from
// 1 to kMaxLevel and a time of 0 or more. kills and baseHealth are optional in a report and stay 0
// when absent.
struct Run {
    int level = 0;
    std::string result;
    double time = 0;
    int kills = 0, baseHealth = 0;
};

// A chart wider than this many levels comes from a damaged report, not from play.
constexpr int kMaxLevel = 1000;

// One row of the chart. The name is the heading above it: the file as given on the command line,
// with the seed when the report has one.
struct Report {
    std::string name;
    std::vector<Run> runs;
};

// Makes text fit to stand inside the page's elements. Each input character is looked at once, so
// the ampersands that the replacements bring in are not escaped again.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Checks a report fully before Page sees it and stops at the first problem, with the file, and
// where it can the run, named in error. Runs are appended as they pass, so after a false return
// report may be partly filled and main drops it.
bool Load(const std::string& file, Report& report, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the report " + file;
        return false;
    }
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and so fails the next test with the same message as a foreign file.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("report") || doc["report"] != "vantro level runs" ||
        !doc.contains("runs") || !doc["runs"].is_array()) {
        error = file + " is not a report of vantro --report";
        return false;
    }
    // The version is tested before the runs are read. A missing one is reported as version 0.
    if (!doc.contains("version") || doc["version"] != 1) {
        error = file + " is a report of version " + doc.value("version", nlohmann::json(0)).dump() +
                "; this tool reads version 1";
        return false;
    }
    report.name = file;
    if (doc.contains("seed")) report.name += " (seed " + doc["seed"].dump() + ")";
    const auto& runs = doc["runs"];
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& r = runs[i];
        if (!r.is_object() || !r.contains("level") || !r["level"].is_number_integer() ||
            !r.contains("time") || !r["time"].is_number()) {
            error = file + ": a run without its level number and time";
            return false;
        }
        // Runs are counted from 1 in messages: the entry at index 0 is "run 1".
        const std::string run = file + ": run " + std::to_string(i + 1);
        // A number read as a double first, so that no size of it wraps round.
        const double level = r["level"].get<double>(), time = r["time"].get<double>();
        // The limit also bounds the work in Page, which makes its counters, its labels and the
        // width of the drawing from the highest level.
        if (level < 1 || level > kMaxLevel) {
            error = run + ": the level number must be 1 to " + std::to_string(kMaxLevel) + ", not " +
                    r["level"].dump();
            return false;
        }
        if (time < 0) {
            error = run + ": the time must be 0 seconds or more, not " + r["time"].dump();
            return false;
        }
        if (!r.contains("result") || (r["result"] != "win" && r["result"] != "lose")) {
            error = run + ": the result must be \"win\" or \"lose\"";
            return false;
        }
        // kills and baseHealth start at 0 here, and the loop below writes through pointers into
        // this object, so it must exist first.
        Run out{static_cast<int>(level), r["result"].get<std::string>(), time};
        for (const auto& [key, field] :
             {std::pair{"kills", &out.kills}, std::pair{"baseHealth", &out.baseHealth}}) {
            if (!r.contains(key)) continue;
            // The upper limit of 1e9 keeps the value within a 32-bit int, whose largest value is
            // 2147483647.
            if (!r[key].is_number_integer() || r[key].get<double>() < 0 || r[key].get<double>() > 1e9) {
                error = run + ": " + key + " must be a whole number of 0 or more, not " + r[key].dump();
                return false;
            }
            *field = r[key].get<int>();
        }
        report.runs.push_back(std::move(out));
    }
    return true;
}

// Draws all reports to one scale: the highest level and longest time are taken over every report,
// so bars in different rows can be compared. SVG's y grows downwards, so a bar starts at base
// minus its height.
std::string Page(const std::vector<Report>& reports) {
    // Starting both at 1 leaves one slot to draw when there are no runs and keeps the division by
    // maxTime away from zero when every time is 0.
    int maxLevel = 1;
    double maxTime = 1;
    for (const auto& rep : reports)
        for (const auto& r : rep.runs) {
            maxLevel = std::max(maxLevel, r.level);
            maxTime = std::max(maxTime, r.time);
        }
    const int rowHeight = 160, left = 60, top = 30, slot = 48;
    // Ten levels give 60 + 10 * 48 + 20 = 560 across. Two reports give 30 + 2 * 200 + 30 = 460
    // down.
    const int width = left + maxLevel * slot + 20;
    const int height = top + static_cast<int>(reports.size()) * (rowHeight + 40) + 30;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The y of the row's ground line: 190 for the first report, 390 for the second.
        const int base = top + static_cast<int>(i) * (rowHeight + 40) + rowHeight;
        svg << "<text x=\"" << left << "\" y=\"" << base - rowHeight - 8 << "\" font-size=\"13\">"
            << Escape(reports[i].name) << "</text>\n";
        svg << "<line x1=\"" << left << "\" y1=\"" << base << "\" x2=\"" << width - 10 << "\" y2=\"" << base
            << "\" stroke=\"#444\"/>\n";
        svg << "<text x=\"" << left - 6 << "\" y=\"" << base - rowHeight + 10 << "\" text-anchor=\"end\">"
            << static_cast<int>(maxTime) << " s</text>\n";
        // Several runs of one level (retries after a loss) share its slot side by side.
        std::vector<int> seen(maxLevel + 1, 0), count(maxLevel + 1, 0);
        // The runs of each level are counted before any bar is drawn, since a bar's width depends
        // on how many share the slot.
        for (const auto& r : reports[i].runs) ++count[std::max(r.level, 0)];
        for (const auto& r : reports[i].runs) {
            const int level = std::max(r.level, 0);
            // With two runs of level 3, w is 40 / 2 = 20. The first bar starts at 60 + 2 * 48 + 4
            // = 160 and the second at 180, because seen goes up with each bar drawn.
            const double w = (slot - 8.0) / count[level];
            const double x = left + (level - 1) * slot + 4 + w * seen[level]++;
            // The longest run fills the row's 160; one of 45 s beside a longest of 90 s is 80
            // high.
            const double h = rowHeight * r.time / maxTime;
            svg << "<rect class=\"" << (r.result == "win" ? "win" : "lose") << "\" x=\"" << x << "\" y=\""
                << base - h << "\" width=\"" << w - 1 << "\" height=\"" << h << "\" fill=\""
                << (r.result == "win" ? "#3a3" : "#d33") << "\"><title>level " << r.level << ": "
                << Escape(r.result) << " in " << r.time << " s, " << r.kills << " kills, base "
                << r.baseHealth << "</title></rect>\n";
        }
        for (int l = 1; l <= maxLevel; ++l)
            svg << "<text x=\"" << left + (l - 1) * slot + slot / 2 << "\" y=\"" << base + 14
                << "\" text-anchor=\"middle\">" << l << "</text>\n";
    }
    svg << "</svg>\n";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Vantro level runs</title></head>\n"
           "<body><h1>Vantro level runs</h1>\n<p>One bar per level run: its height the time played, green a "
           "win, red a loss.</p>\n" +
           svg.str() + "</body></html>\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantro-level-chart OUT.html REPORT.json [REPORT.json ...]\n");
        return 2;
    }
    // Every report is loaded before the output is opened, so one bad report ends the program with
    // code 2 and leaves an earlier page untouched. Opening the output empties it.
    std::vector<Report> reports;
    for (int i = 2; i < argc; ++i) {
        Report r;
        std::string error;
        if (!Load(argv[i], r, error)) {
            std::fprintf(stderr, "vantro-level-chart: %s\n", error.c_str());
            return 2;
        }
        reports.push_back(std::move(r));
    }
    std::ofstream out(argv[1]);
    out << Page(reports);
    if (!out) {
        std::fprintf(stderr, "vantro-level-chart: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
