#pragma once
// Running the real program (or a tool) from a test: its output, standard error included, and exit code.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

struct ProgramOutput {
    std::string text;
    int code = -1; // the exit code; -1 when it did not exit normally
};

// Runs a shell command line; the caller quotes paths that may hold spaces.
inline ProgramOutput RunCommand(const std::string& command) {
    ProgramOutput out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out.text += buffer.data();
    const int status = ::pclose(pipe);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Plays the real program headless for `seconds` in a test folder that holds content/ and data/, with
// `input` as its input script (written to input.txt); `more` adds options ("--dump ...").
inline ProgramOutput PlayHeadless(const std::filesystem::path& dir, const std::string& input, double seconds,
                                  const std::string& more = "") {
    std::ofstream(dir / "input.txt") << input;
    return RunCommand(std::string(VANTRO_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                      " --data-dir '" + (dir / "data").string() + "' --content '" + (dir / "content").string() +
                      "' --input '" + (dir / "input.txt").string() + "' " + more);
}
