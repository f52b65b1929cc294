// The web browser's side of the platform interface. The page (web/shell.js) mounts the
// persistent data folder before the game starts, and these calls reach it through the module
// object: a saved file is written through to the browser's storage, a kept file is offered as a
// download, the end of the game is shown on the page.
#include "host/platform/Platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "host/core/Log.h"

namespace host::platform {
namespace {

// Where the page mounts the browser's persistent storage (IndexedDB), and the program's own
// path: the content is preloaded beside it as an installed copy lays it out.
constexpr const char* kPersistentFolder = "/persistent";
constexpr const char* kDataFolder = "/persistent/paperstitch";
constexpr const char* kProgramFile = "/paperstitch/bin/paperstitch";

// The share of each animation frame that a run at full speed spends on frames (the rest is the
// page's: drawing, events, the test driver).
constexpr double kFastestBudgetMs = 12.0;
// A longer gap between two animation frames means the page was away (hidden, or in a tab the
// browser throttles): the time away is not play, as for a hidden window on the desktop.
constexpr double kPauseGapMs = 250.0;

struct Loop {
    FramePace pace = FramePace::Display;
    std::function<bool()> frame;
    std::function<void()> ended;
    bool done = false;
    uint64_t frames = 0;
    double stepMs = 0.0;  // time spent in the frames themselves (not the page's share)
};
std::unique_ptr<Loop> g_loop;
std::function<std::string()> g_stateReader;
bool g_wasHidden = false;
bool g_resumed = false;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden)
        g_wasHidden = true;
    else if (g_wasHidden)
        g_resumed = true;
    return EM_FALSE;
}

void EndLoop() {
    Loop& loop = *g_loop;
    loop.done = true;
    emscripten_cancel_main_loop();
    if (loop.pace == FramePace::Fastest) {
        char line[160];
        std::snprintf(line, sizeof line, "[Web] %llu frames at full speed in %.0f ms of stepping (%.1f us a frame).",
                      static_cast<unsigned long long>(loop.frames), loop.stepMs,
                      loop.frames ? 1000.0 * loop.stepMs / static_cast<double>(loop.frames) : 0.0);
        Log::Info(line);
    }
    if (loop.ended) loop.ended();
}

double g_lastAnimationFrame = 0.0;

void AnimationFrame(void*) {
    if (!g_loop || g_loop->done) return;
    Loop& loop = *g_loop;
    const double arrived = emscripten_get_now();
    if (g_lastAnimationFrame > 0.0 && arrived - g_lastAnimationFrame > kPauseGapMs) g_resumed = true;
    g_lastAnimationFrame = arrived;
    if (loop.pace == FramePace::Display) {
        if (!loop.frame()) EndLoop();
        return;
    }
    const double start = emscripten_get_now();
    bool more = true;
    double now = start;
    do {
        more = loop.frame();
        ++loop.frames;
        now = emscripten_get_now();
    } while (more && now - start < kFastestBudgetMs);
    loop.stepMs += now - start;
    if (!more) EndLoop();
}

}  // namespace

const char* Name() { return "web"; }
bool InBrowser() { return true; }
bool TouchFirst() {
    return EM_ASM_INT({ return (window.matchMedia && matchMedia('(pointer: coarse)').matches) ? 1 : 0; }) != 0;
}

void RunFrameLoop(FramePace pace, std::function<bool()> frame, std::function<void()> ended) {
    g_loop = std::make_unique<Loop>();
    g_loop->pace = pace;
    g_loop->frame = std::move(frame);
    g_loop->ended = std::move(ended);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0 frames a second: the browser's animation frames; no simulated endless loop, so the
    // caller returns (the game's state lives on in the loop).
    emscripten_set_main_loop_arg(AnimationFrame, nullptr, 0, 0);
}

bool MayBlock() { return false; }

bool TakeResumedAfterPause() { return std::exchange(g_resumed, false); }

bool HasDisplay() { return true; }
const char* HeadlessVideoDriver() { return "emscripten"; }
const char* AcceleratedRenderer() { return "opengles2"; }
void BeforeVideoStops() {}

std::string ProgramPath() { return kProgramFile; }

std::string DefaultDataFolder() { return kDataFolder; }
bool DataFolderNeedsLock() { return false; }

void FileSaved(const std::string& path) {
    const std::string root = kPersistentFolder;
    if (path.compare(0, root.size() + 1, root + "/") != 0) return;
    // clang-format off
    EM_ASM({ if (Module.paperstitchSaved) Module.paperstitchSaved(UTF8ToString($0)); }, path.c_str());
    // clang-format on
}

void OfferFile(const std::string& path) {
    // clang-format off
    EM_ASM({ if (Module.paperstitchOffer) Module.paperstitchOffer(UTF8ToString($0)); }, path.c_str());
    // clang-format on
}

void SetStateReader(std::function<std::string()> reader) { g_stateReader = std::move(reader); }

void ProgramEnded(int code) {
    // clang-format off
    EM_ASM({ if (Module.paperstitchEnded) Module.paperstitchEnded($0); }, code);
    // clang-format on
}

}  // namespace host::platform

// The game's state for the page: the state dump's text, or "" before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* paperstitch_state_dump() {
    static std::string text;
    text = host::platform::g_stateReader ? host::platform::g_stateReader() : std::string();
    return text.c_str();
}
