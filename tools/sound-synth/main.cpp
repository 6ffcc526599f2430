// vantro-sound: renders the game's sound effects and music loops from their parameter files.
//   vantro-sound PARAMS.synth.json [OUT.wav]   one file (the WAV lands beside it by default)
//   vantro-sound --all DIR                     every *.synth.json under DIR, each beside its source
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundSynth.h"

namespace fs = std::filesystem;

// Collects the jobs first and builds them afterwards. Exits with 0 when all went well, 1 when the
// folder walk or a build failed, and 2 for wrong arguments.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const char* usage = "usage: vantro-sound PARAMS.synth.json [OUT.wav]\n"
                        "       vantro-sound --all DIR\n";
    // The empty check must come first, since args[0] is read right after it. Help that was asked
    // for goes to stdout with 0; misuse goes to stderr with 2.
    if (args.empty() || args[0] == "--help" || args.size() > 2) {
        std::fputs(usage, args.empty() || args.size() > 2 ? stderr : stdout);
        return args.empty() || args.size() > 2 ? 2 : 0;
    }
    std::vector<std::pair<fs::path, fs::path>> jobs;
    if (args[0] == "--all") {
        if (args.size() != 2) {
            std::fputs(usage, stderr);
            return 2;
        }
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(args[1], ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // ".synth.json" has 11 characters, so a file with nothing before that ending is
            // skipped.
            if (it->is_regular_file() && name.size() > 11 && name.ends_with(".synth.json"))
                jobs.emplace_back(it->path(), soundsynth::OutputOf(it->path()));
        }
        // A walk that broke off builds nothing, not even the files already found.
        if (ec) {
            std::fprintf(stderr, "vantro-sound: %s: %s\n", args[1].c_str(), ec.message().c_str());
            return 1;
        }
        // Directory order is unspecified; sorting makes the output order repeatable.
        std::sort(jobs.begin(), jobs.end());
    } else {
        jobs.emplace_back(args[0], args.size() == 2 ? fs::path(args[1]) : soundsynth::OutputOf(args[0]));
    }
    int failed = 0;
    for (const auto& [params, output] : jobs) {
        std::string error;
        // A failed file is reported and counted, and the remaining jobs still run.
        if (soundsynth::Build(params, output, error)) {
            std::printf("%s\n", output.string().c_str());
        } else {
            std::fprintf(stderr, "vantro-sound: %s\n", error.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
