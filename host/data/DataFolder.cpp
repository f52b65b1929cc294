#include "host/data/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/core/Log.h"

namespace host {
namespace {

std::string& Override() {
    static std::string path;
    return path;
}

}  // namespace

std::string DataFolder::Default() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "paperstitch").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (std::filesystem::path(home) / ".local" / "share" / "paperstitch").string();
    return "paperstitch-data";
}

const std::string& DataFolder::Path() {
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

}  // namespace host
