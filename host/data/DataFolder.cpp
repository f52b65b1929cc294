/*
 * Decides which folder the game writes to and guards it with an advisory file lock. The path is
 * worked out again on each request: a non-empty override wins, then the platform's folder, then
 * the environment, then a folder relative to the working directory. DataFolderLock takes its lock
 * file from the same path, at construction only, so a later Set doesn't move the lock.
 */
#include "host/data/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/core/Log.h"
#include "host/platform/Platform.h"

namespace host {
namespace {

std::string& Override() {
    static std::string path;
    return path;
}

}  // namespace

std::string DataFolder::Default() {
    if (std::string folder = platform::DefaultDataFolder(); !folder.empty()) return folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "paperstitch").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (std::filesystem::path(home) / ".local" / "share" / "paperstitch").string();
    return "paperstitch-data";
}

const std::string& DataFolder::Path() {
    // Callers share this one string and the next call assigns it again, so copy it to keep a path
    // across Set.
    static std::string current;
    current = Override().empty() ? Default() : Override();
    return current;
}

void DataFolder::Set(std::string path) { Override() = std::move(path); }

bool DataFolder::Ensure() {
    std::error_code ec;
    std::filesystem::create_directories(Path(), ec);
    if (ec) {
        Log::Error("[DataFolder] Could not create " + Path() + ": " + ec.message() + ".");
        return false;
    }
    return true;
}

DataFolderLock::DataFolderLock() {
    if (!platform::DataFolderNeedsLock()) return;
    std::error_code ec;
    std::filesystem::create_directories(DataFolder::Path(), ec);
    if (ec) return;
    const std::string file = (std::filesystem::path(DataFolder::Path()) / kFileName).string();
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) return;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    // Only EWOULDBLOCK means that someone else holds the lock; other failures leave held() false
    // without a message.
    if (!held_ && errno == EWOULDBLOCK)
        Log::Warning("[DataFolder] Another game is running on the data folder " + DataFolder::Path() +
                     ": the preferences either game saves replace the other's.");
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing ends the lock
}

}  // namespace host
