#include "app/Game.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/DesktopInput.h"
#include "app/Replay.h"
#include "app/StateDump.h"
#include "app/UiPainter.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/data/DataFolder.h"
#include "host/data/DescribeTypes.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/Window.h"
#include "host/ui/UiSystem.h"
#if PAPERSTITCH_HAS_AUDIO
#include "host/audio/AudioSystem.h"
#endif

namespace host {
namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

bool WriteScreenshot(const std::string& path) {
    auto image = Capture::Screen(1);
    if (!image) {
        Log::Error("[Screenshot] Could not capture the picture for " + path + ".");
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return Capture::WritePng(*image, path);
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, GameOptions& o, int& exitCode) {
    CLI::App app{"Paperstitch: a side-on puzzle platformer of paper, buttons and thread."};
    app.add_flag("--headless", o.headless, "Run without a window (offscreen drawing, fixed 1/60 s frames)");
    app.add_option("--scene", o.scene, "Scene to start: a name from the build list or a scene file path");
    app.add_option("--frames", o.frames, "Number of frames to run, then quit")->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
    app.add_option("--replay", o.replay, "Replay file (JSON Lines) to play");
    app.add_option("--record", o.record, "Record the input of this run as a replay file");
    app.add_option("--dump-state", o.dumpState, "Write a state dump (JSON) at the end, or at --dump-at");
    app.add_option("--dump-at", o.dumpAt, "Frame after which the state dump is written")->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
    app.add_option("--data-dir", o.dataDir, "Folder for preferences and screenshots");
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame at the end of the run");
    app.add_option("--seed", o.seed, "Seed of the random source");
    app.add_flag("--describe-types", o.describeTypes, "Print every registered type as JSON and quit");
    app.add_option("--width", o.width, "Window or headless picture width")->check(CLI::Range(16, 16384));
    app.add_option("--height", o.height, "Window or headless picture height")->check(CLI::Range(16, 16384));
    app.add_flag("--software", o.software, "Draw with the software renderer instead of OpenGL");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
#if PAPERSTITCH_HAS_AUDIO
    app.add_option("--audio-out", o.audioOut, "Write the sound mix to a WAV file (headless runs)");
#endif
    app.add_option("--log", o.logFile, "Also append the log to this file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        return false;
    }
    return true;
}

namespace {
// The replay the play command runs when there is no display.
constexpr const char* kDemoReplay = "replays/Level1-demo.jsonl";
}  // namespace

int RunGame(const GameOptions& options) {
    if (!options.logFile.empty() && !Log::SetFile(options.logFile)) {
        std::fprintf(stderr, "[Game] Cannot write the log file %s.\n", options.logFile.c_str());
        return 4;
    }
    Log::ClearCapture();
    Engine engine;
    if (options.describeTypes) {
        std::cout << DescribeTypesJson() << std::endl;
        return 0;
    }
    if (!options.dataDir.empty()) DataFolder::Set(options.dataDir);
    Assets::UseDefaultRoots();
    Project::Load();

    Replay replay;
    if (!options.replay.empty()) {
        std::string error;
        if (!Replay::Load(options.replay, replay, error)) {
            Log::Error(error);
            return 2;
        }
    }
    // The window, or headless when asked or when there is no display.
    int width = options.width > 0 ? options.width : replay.width > 0 ? replay.width : 1280;
    int height = options.height > 0 ? options.height : replay.height > 0 ? replay.height : 720;
    bool headless = options.headless;
    bool fellBack = false;
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.software = options.software;
    wo.fullscreen = options.fullscreen;
    Window& window = engine.Service<Window>();
    if (!headless) {
        if (!HasDisplay()) {
            std::cout << "No display (DISPLAY and WAYLAND_DISPLAY are not set): playing headless instead." << std::endl;
            headless = fellBack = true;
        } else if (!window.Open(wo)) {
            std::cout << "The window could not open: playing headless instead." << std::endl;
            headless = fellBack = true;
        }
    }
    // Falling back to headless play with nothing else asked for plays the built-in demo, with
    // the seed and the size it was recorded with.
    bool hasReplay = !options.replay.empty();
    if (fellBack && !hasReplay && options.scene.empty()) {
        std::string error;
        const std::string demo = Assets::Resolve(kDemoReplay);
        if (Replay::Load(demo, replay, error)) {
            hasReplay = true;
            std::cout << "Playing the built-in demo (" << kDemoReplay << ")." << std::endl;
            if (options.width <= 0 && replay.width > 0) width = replay.width;
            if (options.height <= 0 && replay.height > 0) height = replay.height;
        } else {
            Log::Warning("[Game] The built-in demo could not be read: " + error);
        }
    }
    const uint64_t seed = options.seed ? *options.seed : replay.seed ? *replay.seed : 1;
    Random::Seed(seed);
    if (headless) {
        wo.headless = true;
        wo.width = width;
        wo.height = height;
        Screen::SetSize(width, height);
        // Headless runs draw only for captures; a missing device is reported then.
        window.Open(wo);
    }
#if PAPERSTITCH_HAS_AUDIO
    AudioSystem::SetPreferredOutput(headless ? AudioOutput::Loopback : AudioOutput::Device);
#endif

    Input& input = engine.Service<Input>();
    input.simulateTouchWithPointer = true;
    engine.Service<UiSystem>();
    UiPainter::Install();

    // The scene: as asked, else the replay's, else build index 0.
    const std::string sceneName = !options.scene.empty() ? options.scene : replay.scene;
    std::shared_ptr<SceneLoadOperation> load =
        sceneName.empty() ? SceneLoader::Current().Load(0) : SceneLoader::Current().LoadNameOrPath(sceneName);
    if (!load || load->failed) return 3;  // the loader has said why

#if PAPERSTITCH_HAS_AUDIO
    if (!options.audioOut.empty() && !AudioSystem::Get().StartRecording(options.audioOut)) return 4;
#endif
    // A recording names the scene it started in and the picture size it was played at, so that
    // playing it back sees the same screen points.
    ReplayRecorder recorder;
    std::string recordedScene = sceneName;
    if (recordedScene.empty() && !Project::BuildList().empty()) recordedScene = Project::BuildList()[0];
    if (!options.record.empty() &&
        !recorder.Start(options.record, input, recordedScene, seed, Screen::Width(), Screen::Height()))
        return 4;
    ReplayPlayer player(std::move(replay));

    int64_t frames = options.frames;
    if (frames < 0 && headless) frames = hasReplay ? static_cast<int64_t>(player.replay().lastFrame()) : kDefaultHeadlessFrames;

    bool dumped = false;
    int code = 0;
    auto dump = [&] {
        if (!options.dumpState.empty() && !dumped) {
            dumped = true;
            if (!WriteStateDump(options.dumpState)) code = 4;
        }
    };

    DesktopInput desktop;
    SoftwareCursor softwareCursor(input);
    struct LayerGuard {
        Drawer& drawer;
        ScreenLayer* layer;
        ~LayerGuard() { drawer.RemoveScreenLayer(layer); }
    } cursorGuard{engine.Service<Drawer>(), &softwareCursor};
    if (!headless) cursorGuard.drawer.AddScreenLayer(&softwareCursor, 1000);
    auto last = std::chrono::steady_clock::now();
    for (int64_t f = 1; frames < 0 || f <= frames; ++f) {
        if (!headless) {
            desktop.Apply(window.PumpEvents(), input);
            desktop.ApplyCursor(input);
        }
        player.BeforeFrame(engine.time().frameCount + 1, input);
        const uint64_t frame = engine.time().frameCount + 1;
        float dt = player.FrameTime(frame, kHeadlessFrameTime);
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            recorder.FrameTime(frame, dt);
        }
        engine.Tick(dt);
        if (!headless) {
            // Without vertical sync (some drivers, virtual displays) a frame could take no
            // time at all: stay at no more than 250 frames a second.
            const auto spent = std::chrono::steady_clock::now() - last;
            const auto shortest = std::chrono::microseconds(4000);
            if (spent < shortest) std::this_thread::sleep_for(shortest - spent);
        }
        if (f == 1 && load->failed) return 3;  // refused while building
        if (options.dumpAt >= 0 && f == options.dumpAt) dump();
        if (Window::QuitRequested()) break;
    }
    if (options.dumpAt >= 0 && !dumped && !options.dumpState.empty())
        Log::Warning("[Game] The run ended before frame " + std::to_string(options.dumpAt) +
                     "; the state dump is written at its end.");
    dump();

    std::string shot = options.screenshot;
    if (shot.empty() && fellBack) {
        if (DataFolder::Ensure()) shot = (std::filesystem::path(DataFolder::Path()) / "Screenshots" / "headless-play.png").string();
    }
    if (!shot.empty()) {
        if (WriteScreenshot(shot)) {
            if (fellBack) std::cout << "Screenshot: " << std::filesystem::absolute(shot).string() << std::endl;
        } else {
            code = 4;
        }
    }
    recorder.Stop(engine.time().frameCount);
#if PAPERSTITCH_HAS_AUDIO
    if (AudioSystem* a = engine.FindService<AudioSystem>()) a->StopRecording();
#endif
    return code;
}

}  // namespace host
