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

}  // namespace host
