/*
 * Reads and replaces whole files through POSIX descriptors, reporting failures as text in `error`
 * instead of throwing it as an exception. WriteAtomic builds a hidden temporary beside the target
 * and renames it into place; RemoveStaleTemporaries recognises leftovers by that same name
 * pattern, so the two must change together. SetAside keeps an existing file under a free name.
 */
#include "engine/platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

bool Files::Exists(const fs::path& file) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false rather than throwing.
    return fs::exists(file, ec);
}

std::optional<std::vector<std::uint8_t>> Files::ReadAll(const fs::path& file, std::string& error,
                                                        std::uintmax_t maxBytes, bool streams) {
    // Opened without blocking, so a FIFO with no writer cannot hang the open; the kind is checked on
    // what was opened, not on the name.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + file.string() + ": " + std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode) || (!S_ISREG(st.st_mode) && !streams)) {
        error = file.string() + (S_ISDIR(st.st_mode) ? " is a folder, not a file" : " is not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    // Refuses by the reported size before reading anything; FIFOs and devices have no useful size
    // and are held to the limit in the loop below.
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return std::nullopt;
    }
    // Back to blocking mode, so that read waits for a slow writer instead of failing with EAGAIN.
    if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            error = "cannot read " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Checked again because a stream has no size up front and a regular file can grow after
        // fstat. With maxBytes 5000, a first block of 4096 fits and a second of 4096 would make
        // 8192, so the read is refused.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

bool Files::WriteAtomic(const fs::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The result in `ec` is not looked at: if the directory is still missing, mkstemp fails and
    // reports it.
    fs::create_directories(dir, ec);
    // The temporary shares the target's directory because rename works only within one file
    // system. For "save.data" the pattern is ".save.data.XXXXXX", and mkstemp writes the chosen
    // name back into `tmpl`, which the later unlink and rename use.
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error = "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // The message is built first, since close and unlink may change errno.
        error = what + " " + tmpl + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        // write may take fewer bytes than asked, so the loop goes on from the first unwritten one.
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    // The data must be on disk before the rename, or a crash could leave the final name pointing
    // at incomplete contents.
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        error = "cannot close " + tmpl + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return false;
    }
    // Replaces the old file in one step: a reader opening the name gets either the old contents or
    // the new.
    if (::rename(tmpl.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so a directory that cannot be opened does not turn the
    // result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Call it only while no WriteAtomic for the same file is running, since a live temporary matches
// as well.
int Files::RemoveStaleTemporaries(const fs::path& file) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string prefix = "." + file.filename().string() + ".";
    constexpr std::size_t kRandomPart = 6; // mkstemp's XXXXXX
    int removed = 0;
    std::error_code ec;
    // A missing or unreadable directory sets `ec`, which skips or ends the loop.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "save.data" the prefix has 11 characters, so only names of exactly 17 that begin
        // with it qualify.
        if (name.size() != prefix.size() + kRandomPart || name.rfind(prefix, 0) != 0) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<fs::path> Files::SetAside(const fs::path& file, const std::string& suffix, std::string& error) {
    std::error_code ec;
    fs::path target = file.string() + suffix;
    // exists follows links and reports a dangling one as absent, hence the separate symlink test.
    // If "a.bad" and "a.bad.1" are taken, the loop settles on "a.bad.2".
    for (int n = 1; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n) {
        if (n > 100000) {
            error = "too many files set aside beside " + file.string();
            return std::nullopt;
        }
        target = file.string() + suffix + "." + std::to_string(n);
    }
    // link() never replaces an existing name, so a file that appeared meanwhile is not overwritten.
    if (::link(file.c_str(), target.c_str()) != 0 && ::rename(file.c_str(), target.c_str()) != 0) {
        error = "cannot set " + file.string() + " aside: " + std::strerror(errno);
        return std::nullopt;
    }
    // After link both names refer to the same file, so the old one is dropped here; after rename
    // it is already gone.
    if (fs::exists(file, ec)) ::unlink(file.c_str());
    return target;
}

} // namespace engine
