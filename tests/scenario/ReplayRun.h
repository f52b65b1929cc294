#pragma once
// Playing a demo replay headless and reading back the state dump it writes, for the scenario
// tests. Each run gets the data folder it is given, so that runs never share a save unless a
// test means them to; `FollowReplay` gives every moment a fresh one.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/Game.h"

namespace scenario {

// A state dump read back, with look-ups by object path. `Object` and `Active` ask about the first
// object of a path; paths can repeat (a cut thread stays, inactive, beside its rebuilt copy), so
// `AnyActive` asks whether any object of the path is active.
struct Dump {
    nlohmann::json doc;
    int exitCode = 0;  // what the run returned

    const nlohmann::json* Object(const std::string& path) const;
    bool Active(const std::string& path) const;
    bool AnyActive(const std::string& path) const;
    // The component of that type on the object, or null.
    const nlohmann::json* Component(const std::string& path, const std::string& type) const;
    // The component's fields, or null when the object or the component is missing.
    nlohmann::json Fields(const std::string& path, const std::string& type) const;
    nlohmann::json Field(const std::string& path, const std::string& type, const std::string& field) const;
    // The world position's x and y; NaN when the object is missing.
    float X(const std::string& path) const;
    float Y(const std::string& path) const;
    // The alpha of the component's colour field, or -1 when it has none.
    float Alpha(const std::string& path, const std::string& type) const;
    // Whether a log line of exactly that text was written.
    bool Logged(const std::string& text) const;
    // The saved checkpoint record, or null when none is saved.
    nlohmann::json Record() const;
};

// A folder of this process's own below the temporary folder, so that test runs side by side
// never share it; removed again at the end.
struct TempDir {
    std::filesystem::path dir;
    explicit TempDir(const std::string& what);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Runs the game headless with `options` (the caller sets the replay, the dump path and the data
// folder), the console quiet, and reads the state dump back. A failed run or an unreadable dump
// is reported as a test failure.
Dump Run(app::GameOptions options);

// Plays `replay` headless with the data folder `data` up to `frame`, writes the state dump to
// `dump` and reads it back. A failed run or an unreadable dump is reported as a test failure.
Dump PlayTo(const std::string& replay, const std::filesystem::path& data, const std::filesystem::path& dump,
            int64_t frame);

struct Moment {
    int frame;
    const char* what;
    std::function<void(const Dump&)> check;
};

// Plays `replay` up to each moment's frame, on a fresh data folder each time, and checks the
// state dump written there: it is of that frame and nothing but information lines appear on the
// way. `what` names the temporary folder.
void FollowReplay(const std::string& what, const std::string& replay, std::initializer_list<Moment> moments);

}  // namespace scenario
