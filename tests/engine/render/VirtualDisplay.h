// Tests that need a real window: without a display they run again in a child process under a
// virtual X display (xvfb-run), or are skipped when there is none to be had.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace display_test {

inline bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

inline bool HaveXvfbRun() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Runs a shell command, returning its exit status and what it printed.
inline int Shell(const std::string& command, std::string& output) {
    output.clear();
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program in a virtual display draws in real time with software GL, which takes every core it can
// get: two of them at once slow each other past the times their input is due. This prefix makes such
// runs of one build's tests (their programs side by side) wait for each other.
inline std::string OneWindowAtATime() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return "flock '" + (self.parent_path() / "windowed-tests.lock").string() + "' ";
}

// `command` under xvfb-run with a screen as large as a desktop's; tries again when the virtual
// server could not start (several tests starting servers at once can race for a display number).
// A run that keeps no real time (headless, a fixed frame time) need not wait for its turn.
inline int ShellInXvfb(const std::string& command, std::string& output, bool realTime = true) {
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        status = Shell((realTime ? OneWindowAtATime() : std::string()) + "xvfb-run -a -s '-screen 0 1280x1024x24' " + command, output);
        if (output.find("Xvfb failed to start") == std::string::npos) break;
    }
    return status;
}

enum class Where { Here, InChild, Nowhere };

// Where the running test can have its window: here (a display exists), or it has just run in a child
// under xvfb-run (`output` and `status` tell how it went), or nowhere.
inline Where RunWithDisplay(std::string& output, int& status) {
    if (HasDisplay()) return Where::Here;
    if (std::getenv("VANTRO_TEST_IN_XVFB") || !HaveXvfbRun()) return Where::Nowhere;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    status = ShellInXvfb("env VANTRO_TEST_IN_XVFB=1 '" + self + "' --gtest_filter='" + filter + "'", output);
    return Where::InChild;
}

// The start of a test that needs a display: returns from it when it ran elsewhere or cannot run.
#define VANTRO_NEEDS_DISPLAY()                                                                               \
    do {                                                                                                     \
        std::string childOutput;                                                                             \
        int childStatus = -1;                                                                                \
        switch (display_test::RunWithDisplay(childOutput, childStatus)) {                                    \
        case display_test::Where::Nowhere:                                                                   \
            GTEST_SKIP() << "no display, and no xvfb-run to make one";                                       \
        case display_test::Where::InChild:                                                                   \
            if (childOutput.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << childOutput;          \
            EXPECT_EQ(childStatus, 0) << childOutput;                                                        \
            EXPECT_NE(childOutput.find("[  PASSED  ] 1 test"), std::string::npos) << childOutput;            \
            return;                                                                                          \
        case display_test::Where::Here:                                                                      \
            break;                                                                                           \
        }                                                                                                    \
    } while (false)

} // namespace display_test
