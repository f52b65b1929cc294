// The persistent data folder: preferences, screenshots and other files the game writes. By
// default $XDG_DATA_HOME/paperstitch (an absolute XDG_DATA_HOME only), else
// ~/.local/share/paperstitch; the executable's --data-dir sets another one.
#pragma once

#include <string>

namespace host {

class DataFolder {
public:
    static const std::string& Path();
    // Another folder; an empty path goes back to the default.
    static void Set(std::string path);
    static std::string Default();
    // Creates the folder (and its parents) when missing; false with one error line on failure.
    static bool Ensure();
};

// An advisory lock on the data folder, held for as long as the object lives. A second game on
// the same folder says so once (one warning) and goes on: each save still replaces the file
// whole, but the two games' saves replace each other's. The folder is made when missing; when
// it cannot be, there is nothing to share and nothing is said.
class DataFolderLock {
public:
    DataFolderLock();  // the current data folder
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    bool held() const { return held_; }
    static constexpr const char* kFileName = ".lock";

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace host
