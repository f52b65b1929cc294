// Replay lines for scenario tests that build their own input: the events a player makes, and a
// replay file made of a shipped demo's first frames followed by events of the test's own.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReplayRun.h"

namespace scenario {

using nlohmann::json;

inline json Joystick(int frame, double value) { return {{"frame", frame}, {"event", "joystick"}, {"value", value}}; }
inline json ClickUi(int frame, const char* name) { return {{"frame", frame}, {"event", "clickUi"}, {"name", name}}; }
inline json ClickObject(int frame, const char* name) {
    return {{"frame", frame}, {"event", "clickObject"}, {"name", name}};
}
// `phase` is "Down" or "Up".
inline json Key(int frame, const char* phase, const char* key) {
    return {{"frame", frame}, {"event", std::string("key") + phase}, {"key", key}};
}
// `phase` is "Begin", "Move" or "End".
inline json Touch(int frame, const char* phase, int id, int x, int y) {
    return {{"frame", frame}, {"event", std::string("touch") + phase}, {"id", id}, {"x", x}, {"y", y}};
}
// A tap on the central touch area held `hold` frames: a spring placed, or an airplane thrown
// towards (x, y).
inline std::vector<json> Tap(int frame, int id, int x, int y, int hold = 4) {
    return {Touch(frame, "Begin", id, x, y), Touch(frame + hold, "End", id, x, y)};
}
// Escape, then the pause menu's "Last checkpoint": the scene comes back at the last checkpoint.
inline std::vector<json> LastCheckpoint(int frame) {
    return {Key(frame, "Down", "Escape"), Key(frame + 2, "Up", "Escape"), ClickUi(frame + 80, "CheckpointButton")};
}

// A replay of its own: the shipped demo `demo` (its header and its events up to frame `until`),
// then `more`; it runs `frames` frames. Written below a temporary folder of its own.
class DemoThen {
public:
    DemoThen(const std::string& name, const char* demo, int until, std::vector<std::vector<json>> more, int frames)
        : dir_(name), path_(dir_.dir / (name + ".jsonl")) {
        std::ifstream in(demo);
        std::ofstream out(path_);
        std::string line;
        bool head = true;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json e = json::parse(line);
            if (head) {
                e["frames"] = frames;
                head = false;
            } else if (e["frame"].get<int>() > until) {
                continue;
            }
            out << e.dump() << "\n";
        }
        for (const auto& group : more)
            for (const json& e : group) out << e.dump() << "\n";
    }
    std::string path() const { return path_.string(); }

private:
    TempDir dir_;
    std::filesystem::path path_;
};

}  // namespace scenario
