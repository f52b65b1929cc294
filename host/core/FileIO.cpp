#include "host/core/FileIO.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/platform/Platform.h"

namespace fs = std::filesystem;

namespace host {
namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

std::string ReasonOf(int err) {
    if (err == ENOENT) return "no such file";
    if (err == EISDIR) return "it is a folder";
    return std::strerror(err);
}

// Why a file with this status cannot be read as a whole; empty when it can.
std::string RefusalOf(const struct stat& st, size_t maxBytes) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return "it is larger than the limit of " + std::to_string(maxBytes) + " bytes";
    return {};
}

bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A device or a pipe takes the bytes as they are; it is never replaced.
bool WriteThrough(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = ReasonOf(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) error = std::strerror(err);
    return ok;
}

// A temporary file of this process's own beside `target`, created exclusively.
int CreateTemporary(const fs::path& target, std::string& temp, std::string& error) {
    static std::atomic<uint64_t> counter{0};
    const std::string stem = target.filename().string() + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (target.parent_path() / (stem + std::to_string(counter++) + ".part")).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = "cannot create a temporary file beside it (" + std::string(std::strerror(errno)) + ")";
            return -1;
        }
    }
    error = "cannot create a temporary file beside it (every name tried exists)";
    return -1;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    // Non-blocking, so that opening a pipe with no writer does not wait; the status then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = ReasonOf(errno);
        return false;
    }
    FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (std::string refusal = RefusalOf(st, maxBytes); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    // The file may grow while it is read: the limit holds for what is read, not for its status.
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            error = "it is larger than the limit of " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    out = std::move(text);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::string error;
    return ReadWholeFile(path, out, error, kMaxDataFileBytes);
}

bool CheckInputFile(const std::string& path, size_t maxBytes, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = ReasonOf(errno);
        return false;
    }
    error = RefusalOf(st, maxBytes);
    return error.empty();
}

std::string FollowLinks(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    for (int depth = 0; depth < 40 && fs::is_symlink(p, ec); ++depth) {
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    // 1. What the path names, its links followed: a regular file is replaced; a folder is
    // refused; anything else that exists is written through; a new file is made.
    std::string target = path;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            error = "it is a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) return WriteThrough(path, bytes, error);
        std::error_code ec;
        if (fs::is_symlink(path, ec)) {
            fs::path real = fs::canonical(path, ec);
            if (ec) {
                error = "cannot follow its link (" + ec.message() + ")";
                return false;
            }
            target = real.string();
        }
    } else if (errno == ENOENT) {
        target = FollowLinks(path);  // a link to a file that does not exist yet makes that file
    } else {
        error = std::strerror(errno);
        return false;
    }

    // 2. The bytes into a temporary file of this write's own, flushed to the disk.
    std::string temp;
    const int fd = CreateTemporary(fs::path(target), temp, error);
    if (fd < 0) return false;
    if (exists) ::fchmod(fd, st.st_mode & 07777);  // the replaced file keeps its permissions
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(err);
        return false;
    }

    // 3. Renamed over the target, and the rename made durable.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot replace it (" + std::string(std::strerror(errno)) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    const std::string dir = fs::path(target).parent_path().string();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    platform::FileSaved(target);
    return true;
}

int RemoveLeftoverTemporaries(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".";
    std::error_code ec;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : it) {
        // Temporary names are "<name>.<pid>-<n>.part", as CreateTemporary makes them.
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 5, 5, ".part") != 0)
            continue;
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        const size_t dash = middle.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
            middle.find_first_not_of("0123456789-") != std::string::npos || middle.find('-', dash + 1) != std::string::npos)
            continue;
        long long pid = 0;
        const auto [end, err] = std::from_chars(middle.data(), middle.data() + dash, pid);
        if (err != std::errc() || end != middle.data() + dash || pid <= 0 || pid > INT32_MAX) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        if (!entry.is_regular_file(ec) || ec) continue;
        if (fs::remove(entry.path(), ec) && !ec) ++removed;
    }
    return removed;
}

}  // namespace host
