// Replay files: any text is either refused as a whole with a message naming the line, or a
// replay whose input events each write back as a line that reads back to the same event, and
// that plays into the input service frame by frame.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Replay.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/input/Input.h"

using namespace host;

namespace {

bool SameEvent(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.id == b.id && a.hasPosition == b.hasPosition && a.key == b.key &&
           (!a.hasPosition || (a.position.x == b.position.x && a.position.y == b.position.y)) && a.value == b.value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Replay replay;
    replay.scene = "kept";
    std::string error;
    if (!app::Replay::Parse(text, "fuzz.jsonl", replay, error)) {
        if (error.empty() || replay.scene != "kept" || !replay.events.empty()) __builtin_trap();
        return 0;
    }
    for (const app::ReplayEvent& e : replay.events) {
        if (e.kind != app::ReplayEvent::Kind::Input) continue;
        app::Replay back;
        std::string again;
        if (!app::Replay::Parse(app::ReplayLine(e.input, e.frame), "line", back, again) || back.events.size() != 1 ||
            back.events[0].frame != e.frame || !SameEvent(back.events[0].input, e.input))
            __builtin_trap();
    }
    Engine engine;
    Input& input = engine.Service<Input>();
    engine.CreateScene("Replay");
    app::ReplayPlayer player(std::move(replay));
    // The first frames only: a replay may run for days of game time.
    for (uint64_t frame = 1; frame <= 240 && !player.finished(frame - 1); ++frame) {
        player.BeforeFrame(frame, input);
        engine.Tick(player.FrameTime(frame, 1.0f / 60));
    }
    return 0;
}
