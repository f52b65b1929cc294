/*
 * Plays a replay headless through app::RunGame, reads back the JSON state dump the game writes,
 * and gives tests lookups into it. PlayTo fills in the options and hands them to Run, while
 * FollowReplay makes a separate run for each moment and passes its dump to that moment's check.
 */
#include "ReplayRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "host/core/Log.h"

namespace scenario {

namespace fs = std::filesystem;
using nlohmann::json;

// The first match wins when objects share a path. The pointer leads into doc, so it must not
// outlive the Dump.
const json* Dump::Object(const std::string& path) const {
    for (const auto& o : doc["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

bool Dump::Active(const std::string& path) const {
    const json* o = Object(path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}

// Looks past the first match, unlike Active: with an inactive object and then an active one at the
// same path, Active gives false and this gives true.
bool Dump::AnyActive(const std::string& path) const {
    for (const auto& o : doc["objects"])
        if (o["path"] == path && o["activeInHierarchy"].get<bool>()) return true;
    return false;
}

const json* Dump::Component(const std::string& path, const std::string& type) const {
    const json* o = Object(path);
    if (!o) return nullptr;
    for (const auto& c : (*o)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

json Dump::Fields(const std::string& path, const std::string& type) const {
    const json* c = Component(path, type);
    return c ? (*c)["fields"] : json();
}

// A missing object or component gives a null json, but a component that is found must have the
// field, since const operator[] does not check the key.
json Dump::Field(const std::string& path, const std::string& type, const std::string& field) const {
    const json* c = Component(path, type);
    return c ? (*c)["fields"][field] : json();
}

// NAN makes EXPECT_GT, EXPECT_LT and EXPECT_NEAR all fail for a missing object.
float Dump::X(const std::string& path) const {
    const json* o = Object(path);
    return o ? (*o)["position"][0].get<float>() : NAN;
}

float Dump::Y(const std::string& path) const {
    const json* o = Object(path);
    return o ? (*o)["position"][1].get<float>() : NAN;
}

float Dump::Alpha(const std::string& path, const std::string& type) const {
    const json color = Field(path, type, "color");
    return color.is_array() ? color[3].get<float>() : -1.0f;
}

bool Dump::Logged(const std::string& text) const {
    for (const auto& line : doc["log"])
        if (line["text"] == text) return true;
    return false;
}

json Dump::Record() const {
    const json& prefs = doc["prefs"];
    if (!prefs.contains("TQ_LastCheckpoint_v1")) return nullptr;
    // The record is JSON text stored inside a JSON string, hence the second parse; malformed text
    // gives a discarded value instead of throwing.
    return json::parse(prefs["TQ_LastCheckpoint_v1"].get<std::string>(), nullptr, false);
}

TempDir::TempDir(const std::string& what)
    : dir(fs::temp_directory_path() / ("paperstitch_" + what + "_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

Dump Run(app::GameOptions options) {
    options.headless = true;
    host::Log::SetConsole(false);
    const int code = app::RunGame(options);
    host::Log::SetConsole(true);
    EXPECT_EQ(code, 0);
    std::ifstream in(options.dumpState);
    // A missing or broken dump parses to a discarded value, which callers must test before any
    // lookup.
    Dump d{json::parse(in, nullptr, false), code};
    EXPECT_FALSE(d.doc.is_discarded());
    return d;
}

Dump PlayTo(const std::string& replay, const fs::path& data, const fs::path& dump, int64_t frame) {
    app::GameOptions o;
    o.replay = replay;
    o.dumpState = dump.string();
    o.dumpAt = frame;
    o.frames = frame;
    o.dataDir = data.string();
    return Run(o);
}

void FollowReplay(const std::string& what, const std::string& replay, std::initializer_list<Moment> moments) {
    const TempDir tmp(what);
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // A data directory for each frame keeps what one run stores out of the next.
        const fs::path data = tmp.dir / ("data" + std::to_string(m.frame));
        const Dump d = PlayTo(replay, data, tmp.dir / ("dump" + std::to_string(m.frame) + ".json"), m.frame);
        if (d.exitCode != 0 || d.doc.is_discarded()) return;  // reported by PlayTo
        ASSERT_EQ(d.doc["frame"], m.frame);
        for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
        m.check(d);
    }
}

}  // namespace scenario
