// Replays: input by frame number in a JSON Lines file (format in docs/replay.md). A replay
// player queues each event with the input service just before its frame, so the frame sees it
// exactly as it saw the original input; a recorder writes what the input service applied.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Event.h"
#include "host/input/Input.h"

namespace app {

struct ReplayEvent {
    enum class Kind { Input, ClickObject, ClickUi };
    uint64_t frame = 0;
    Kind kind = Kind::Input;
    host::InputEvent input;  // Input
    std::string name;      // ClickObject, ClickUi: the scene object's name
    int button = 0;        // ClickObject, ClickUi
    int line = 0;          // where it came from, for messages
};

struct Replay {
    // From the header line (all optional).
    std::string scene;
    std::optional<uint64_t> seed;
    int width = 0, height = 0;
    uint64_t frames = 0;  // frames the replay runs for; 0: until its last event
    std::vector<ReplayEvent> events;  // by frame, file order within a frame
    // Real frame lengths of a recorded windowed run, by frame (0: the headless 1/60 s).
    std::vector<float> frameTimes;

    // The frame after which the replay has nothing more to do.
    uint64_t lastFrame() const;

    // Reads a replay file; false with a message naming the line on any fault (nothing is
    // half-read: `out` is only written on success).
    static bool Load(const std::string& path, Replay& out, std::string& error);
    static bool Parse(const std::string& text, const std::string& label, Replay& out, std::string& error);
};

// Queues a replay's events as the frames come.
class ReplayPlayer {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}
    // Queues everything due in `frame` (called before that frame runs).
    void BeforeFrame(uint64_t frame, host::Input& input);
    bool finished(uint64_t frame) const { return frame >= replay_.lastFrame(); }
    // The replay still plays `frame`: its input and its frame lengths, not the window's.
    bool drives(uint64_t frame) const { return frame <= replay_.lastFrame(); }
    // The length of `frame`: as recorded, else `fallback`.
    float FrameTime(uint64_t frame, float fallback) const {
        return frame < replay_.frameTimes.size() && replay_.frameTimes[frame] > 0 ? replay_.frameTimes[frame] : fallback;
    }
    const Replay& replay() const { return replay_; }

private:
    // Where a click on the named object lands on the screen; false (one warning) when the object
    // is missing or cannot be seen.
    bool ClickPoint(const ReplayEvent& e, host::Vector2& out) const;
    // A position of the replay's picture as a point of the picture drawn now.
    host::Vector2 ToScreen(host::Vector2 p) const;

    Replay replay_;
    size_t next_ = 0;
    struct Release {
        uint64_t frame;
        int button;
        host::Vector2 position;
    };
    std::vector<Release> releases_;
};

// Writes the input as it is applied, one line per event.
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    // Opens the file and writes the header; false with one error line when it cannot be written.
    bool Start(const std::string& path, host::Input& input, const std::string& scene, uint64_t seed, int width, int height);
    // Notes the real length of a frame of windowed play, so that a replay runs it the same.
    void FrameTime(uint64_t frame, float seconds);
    // Ends the recording with a line saying that the run lasted `lastFrame` frames; false (one
    // error line) when any of it could not be written.
    bool Stop(uint64_t lastFrame = 0);
    bool recording() const { return input_ != nullptr; }

private:
    std::ofstream out_;
    host::Input* input_ = nullptr;
    host::ListenerId listener_ = 0;
    std::string path_;
};

// One event as a replay line (without the line break), and back.
std::string ReplayLine(const host::InputEvent& e, uint64_t frame);

}  // namespace app
