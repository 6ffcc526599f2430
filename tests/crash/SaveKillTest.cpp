// Crash safety of the saved progress: a process that is saving is killed (SIGKILL) at random moments,
// many times, and save.data must always be the previous record or the new one, whole; a later start
// reads it and leaves no temporary file behind.
//   quick, in the suite: about 50 kills
//   VANTRO_KILLS=1000 build/tests/test_crash     the long run (docs/reliability.md)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "game/core/SA.h"
#include "game/core/SaveData.h"
#include "game/core/SettingsData.h"
#include "tests/support/ProgramRun.h"

using StandardAssets::SA;
using StandardAssets::SaveData;
namespace fs = std::filesystem;

namespace {

int Kills(int quick) {
    const char* n = std::getenv("VANTRO_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : quick;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Text(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> Temporaries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".save.data.", 0) == 0) found.push_back(e.path());
    return found;
}

class SaveKill : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-kill-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove(dir.string() + ".log");
    }

    // In a child: saves with the game's own writer, level after level, from `from` on, for ever.
    [[noreturn]] void SaveForEver(int from) {
        engine::DataDirectory::Set(dir);
        SA::Settings = std::make_shared<StandardAssets::SettingsData>();
        SA::SaveData = std::make_shared<SaveData>();
        for (int level = from;; ++level) {
            SA::SaveData->level = level;
            SA::SaveData->coins = 7 * level;
            SA::Save();
        }
    }

    // What the record on disk says; fails the test when it is not one whole record (for the saver
    // above, also when its values do not belong together).
    int SavedLevel(int kill, bool ofTheSaver = true) {
        const auto bytes = Bytes(dir / "save.data");
        const auto read = SaveData::FromBytes(bytes);
        EXPECT_EQ(bytes.size(), SaveData::kStreamSize) << "kill " << kill;
        EXPECT_TRUE(read.data) << "kill " << kill << ": " << read.error;
        if (!read.data) return -1;
        if (ofTheSaver)
            EXPECT_EQ(read.data->coins, 7 * read.data->level) << "kill " << kill << ": a torn record";
        return read.data->level;
    }

    fs::path dir;
};

TEST_F(SaveKill, EveryKillDuringSavingLeavesThePreviousOrTheNewRecord) {
    const int kills = Kills(50);
    std::mt19937 random(1224);
    int level = 1; // the level the next child starts saving at
    {
        SaveData first;
        first.level = 0;
        std::string error;
        ASSERT_TRUE(engine::Files::WriteAtomic(dir / "save.data", first.ToBytes(), error)) << error;
    }
    // Half the kills come at a random moment, half the moment a temporary file appears: inside a write.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    int previous = 0;
    for (int kill = 0; kill < kills; ++kill) {
        char drain[4096];
        while (::read(watch, drain, sizeof drain) > 0) {
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForEver(level);
        if (kill % 2 == 0) {
            ::usleep(std::uniform_int_distribution<int>(200, 20000)(random));
        } else {
            pollfd p{watch, POLLIN, 0};
            ::poll(&p, 1, 2000);
            ::usleep(std::uniform_int_distribution<int>(0, 300)(random));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the saver ended by itself";

        const int saved = SavedLevel(kill);
        ASSERT_GE(saved, previous) << "kill " << kill << ": the file went back";
        previous = saved;
        level = saved + 1;
    }
    ::close(watch);
    const std::size_t halfWritten = Temporaries(dir).size(); // the saver leaves one per interrupted save

    // A start of the game after the last kill reads that record and removes what the kills left.
    const auto run = RunCommand(std::string(VANTRO_BINARY) + " --headless --seconds 0.1 --data-dir '" +
                                dir.string() + "'");
    EXPECT_EQ(run.code, 0) << run.text;
    EXPECT_EQ(run.text.find("[warning]"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("level=" + std::to_string(previous)), std::string::npos) << run.text;
    EXPECT_TRUE(Temporaries(dir).empty());
    std::cout << "[ info ] " << kills << " kills, " << halfWritten
              << " left a save half-written; saved level at the end: " << previous << "\n";
}

// The real program, playing by itself, killed the moment it begins to write its save or soon after; each
// restart goes on from what was saved. Each run is given a span of game time, not of the wall clock: a run
// ends either in a save (and is killed) or by itself, however busy the machine is.
TEST_F(SaveKill, TheProgramKilledWhileSavingGoesOnFromItsSave) {
    const int kills = Kills(50) / 5;
    constexpr const char* kGameSeconds = "900"; // a level lasts one or two minutes of game time
    constexpr int kRunsWithoutSave = 3;
    const std::string log = dir.string() + ".log";
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    std::mt19937 random(2512);
    int previous = -1;
    int interrupted = 0;
    int runs = 0;
    int withoutSave = 0; // runs in a row that ended by themselves before any save
    for (int kill = 0; kill < kills;) {
        char drain[4096];
        while (::read(watch, drain, sizeof drain) > 0) {
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string seed = std::to_string(runs + 1);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(VANTRO_BINARY, VANTRO_BINARY, "--headless", "--autoplay", "--levels", "1000", "--seconds",
                    kGameSeconds, "--seed", seed.c_str(), "--data-dir", dir.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ++runs;
        // Waits for a temporary file of a save, or for the run to end.
        bool saving = false;
        int status = 0;
        bool ended = false;
        while (!saving && !ended) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (e->len && std::string(e->name).rfind(".save.data.", 0) == 0) saving = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
            if (!saving) ended = ::waitpid(child, &status, WNOHANG) == child;
        }
        if (ended) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "run " << runs << " (level " << previous << ") failed:\n"
                << Text(log);
            ++withoutSave;
            ASSERT_LT(withoutSave, kRunsWithoutSave)
                << withoutSave << " runs in a row of " << kGameSeconds
                << " s of game time saved nothing (level " << previous << "); the last one:\n"
                << Text(log);
            continue;
        }
        withoutSave = 0;
        // Half the kills come inside the write, half a little later: the save may have ended by then.
        ::usleep(kill % 2 == 0 ? std::uniform_int_distribution<int>(0, 500)(random)
                               : std::uniform_int_distribution<int>(500, 20000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ++kill;
        if (!Temporaries(dir).empty()) ++interrupted;
        if (!fs::exists(dir / "save.data")) continue; // killed inside the very first save
        const int saved = SavedLevel(kill, false);
        ASSERT_GE(saved, previous) << "kill " << kill;
        previous = saved;
    }
    ::close(watch);
    fs::remove(log);
    const auto run = RunCommand(std::string(VANTRO_BINARY) + " --headless --seconds 0.1 --data-dir '" +
                                dir.string() + "'");
    EXPECT_EQ(run.code, 0) << run.text;
    EXPECT_EQ(run.text.find("[warning]"), std::string::npos) << run.text;
    if (previous >= 0)
        EXPECT_NE(run.text.find("level=" + std::to_string(previous)), std::string::npos) << run.text;
    EXPECT_TRUE(Temporaries(dir).empty());
    std::cout << "[ info ] " << kills << " kills in " << runs << " runs, " << interrupted
              << " left a save half-written; saved level at the end: " << previous << "\n";
}

} // namespace
