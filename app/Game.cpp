#include "app/Game.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/DesktopInput.h"
#include "app/Replay.h"
#include "app/SceneWatch.h"
#include "app/StateDump.h"
#include "app/UiPainter.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/Release.h"
#include "host/data/DataFolder.h"
#include "host/data/DescribeTypes.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/data/SceneSchema.h"
#include "host/input/Input.h"
#include "host/platform/Platform.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/render/Window.h"
#include "host/ui/UiSystem.h"
#if PAPERSTITCH_HAS_AUDIO
#include "host/audio/AudioSystem.h"
#endif

namespace app {

using namespace host;

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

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

// Digits only: a minus sign would otherwise wrap round into a large unsigned number.
const CLI::Validator kWholeNumber(
    [](std::string& text) {
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "must be a whole number of 0 or more: " + text;
    },
    "UINT");

}  // namespace

namespace {

// The command line: every option, its help text and its check.
void DescribeCommandLine(CLI::App& app, GameOptions& o) {
    app.set_version_flag("--version", std::string("paperstitch ") + kVersion, "Print the version and quit");
    app.add_flag("--headless", o.headless, "Run without a window (offscreen drawing, fixed 1/60 s frames)");
    app.add_option("--scene", o.scene, "Scene to start: a name from the build list or a scene file path");
    app.add_option("--frames", o.frames, "Number of frames to run, then quit")->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
    app.add_option("--replay", o.replay, "Replay file (JSON Lines) to play");
    app.add_option("--record", o.record, "Record the input of this run as a replay file");
    app.add_option("--dump-state", o.dumpState, "Write a state dump (JSON) at the end, or at --dump-at");
    app.add_option("--dump-at", o.dumpAt, "Frame after which the state dump is written")->check(CLI::Range(int64_t{1}, int64_t{1} << 40));
    app.add_option("--data-dir", o.dataDir, "Folder for preferences and screenshots");
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame at the end of the run");
    app.add_option("--seed", o.seed, "Seed of the random source")->check(kWholeNumber);
    app.add_flag("--watch", o.watch,
                 "Reload the scene when its file or a template it uses is saved, keeping the camera");
    app.add_flag("--describe-types", o.describeTypes, "Print every registered type as JSON and quit");
    app.add_flag("--scene-schema", o.sceneSchema, "Print the JSON Schema of scene and template files and quit");
    app.add_option("--width", o.width, "Window or headless picture width")->check(CLI::Range(16, 16384));
    app.add_option("--height", o.height, "Window or headless picture height")->check(CLI::Range(16, 16384));
    app.add_flag("--software", o.software, "Draw with the software renderer instead of OpenGL");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
#if PAPERSTITCH_HAS_AUDIO
    app.add_option("--audio-out", o.audioOut, "Write the sound mix to a WAV file (headless runs)");
#endif
    app.add_option("--log", o.logFile, "Also append the log to this file");
    app.add_option_function<std::string>(
           "--log-level", [&o](const std::string& name) { LogLevelFromName(name, o.logLevel); },
           "Lowest level of the lines printed and logged (default info)")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
        ->type_name("LEVEL");
}

const char* kAbout = "Paperstitch: a side-on puzzle platformer of paper, buttons and thread.";

}  // namespace

std::vector<std::string> CommandLineOptionNames() {
    CLI::App app{kAbout};
    GameOptions o;
    DescribeCommandLine(app, o);
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

bool ParseCommandLine(int argc, char** argv, GameOptions& o, int& exitCode) {
    CLI::App app{kAbout};
    DescribeCommandLine(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library prints the problem (or the help); every refused line exits with 1.
        exitCode = app.exit(e) == 0 ? 0 : 1;
        return false;
    }
    return true;
}

namespace {

// The replay the play command runs when there is no display.
constexpr const char* kDemoReplay = "replays/Level1-demo.jsonl";

// One run of the game, step by step. A step that ends the run returns its exit code.
class GameRun {
public:
    explicit GameRun(const GameOptions& options) : options_(options) {}
    ~GameRun() {
        Drawer* drawer = engine_.FindService<Drawer>();
        if (drawer && watch_) drawer->RemoveScreenLayer(&*watch_);
        if (drawer && loop_) drawer->RemoveScreenLayer(&loop_->softwareCursor);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    int Play() {
        if (options_.describeTypes) {
            std::cout << DescribeTypesJson() << std::endl;
            return 0;
        }
        if (options_.sceneSchema) {
            // The project's tags and layer names are part of what a scene may say.
            Assets::UseDefaultRoots();
            Project::Load();
            std::cout << SceneSchemaJson() << std::flush;
            return 0;
        }
        if (auto code = LoadProjectAndReplay()) return *code;
        OpenWindowOrHeadless();
        PickDemoWhenFallingBack();
        StartHeadlessDrawing();
        StartInputAndUi();
        if (auto code = LoadFirstScene()) return *code;
        if (auto code = StartRecordings()) return *code;
        RunFrames();
        return code_;
    }

    // The frames are still to run (in the browser, after Play has returned).
    bool running() const { return running_; }

private:
    // The data folder, the asset roots, the project's build list and the replay to play.
    std::optional<int> LoadProjectAndReplay() {
        if (!options_.dataDir.empty()) DataFolder::Set(options_.dataDir);
        dataFolderLock_.emplace();
        Assets::UseDefaultRoots();
        Project::Load();
        if (!options_.replay.empty()) {
            std::string error;
            if (!Replay::Load(options_.replay, replay_, error)) {
                Log::Error(error);
                return 2;
            }
            hasReplay_ = true;
        }
        return std::nullopt;
    }

    // The window, or headless when asked or when there is no display. The picture size is the
    // options', else the replay's, else 1280 x 720.
    void OpenWindowOrHeadless() {
        width_ = options_.width > 0 ? options_.width : replay_.width > 0 ? replay_.width : 1280;
        height_ = options_.height > 0 ? options_.height : replay_.height > 0 ? replay_.height : 720;
        headless_ = options_.headless;
        windowOptions_.width = width_;
        windowOptions_.height = height_;
        windowOptions_.software = options_.software;
        windowOptions_.fullscreen = options_.fullscreen;
        // The command line's mode and size (and a replay's size, which its positions mean)
        // hold for the whole run: window modes stored by earlier runs are not applied.
        windowOptions_.modeChosen = options_.fullscreen || options_.width > 0 || options_.height > 0 || hasReplay_;
        window_ = &engine_.Service<Window>();
        engine_.Service<Drawer>().trimOverdraw = options_.trimOverdraw;
        if (headless_) return;
        if (!platform::HasDisplay()) {
            std::cout << "No display (DISPLAY and WAYLAND_DISPLAY are not set): playing headless instead." << std::endl;
            headless_ = fellBack_ = true;
        } else if (!window_->Open(windowOptions_)) {
            std::cout << "The window could not open: playing headless instead." << std::endl;
            headless_ = fellBack_ = true;
        } else if (auto icon = Assets::Load<Texture>(kWindowIcon)) {
            window_->SetIcon(*icon);
        }
    }

    // Falling back to headless play with nothing else asked for plays the built-in demo, with
    // the seed and the size it was recorded with.
    void PickDemoWhenFallingBack() {
        if (!fellBack_ || hasReplay_ || !options_.scene.empty()) return;
        std::string error;
        const std::string demo = Assets::Resolve(kDemoReplay);
        if (Replay::Load(demo, replay_, error)) {
            hasReplay_ = true;
            std::cout << "Playing the built-in demo (" << kDemoReplay << ")." << std::endl;
            if (options_.width <= 0 && replay_.width > 0) width_ = replay_.width;
            if (options_.height <= 0 && replay_.height > 0) height_ = replay_.height;
        } else {
            Log::Warning("[Game] The built-in demo could not be read: " + error);
        }
    }

    // The seed (the options', else the replay's, else 1) and, headless, the offscreen picture.
    void StartHeadlessDrawing() {
        seed_ = options_.seed ? *options_.seed : replay_.seed ? *replay_.seed : 1;
        Random::Seed(seed_);
        if (headless_) {
            windowOptions_.headless = true;
            windowOptions_.width = width_;
            windowOptions_.height = height_;
            Screen::SetSize(width_, height_);
            // Headless runs draw only for captures; a missing device is reported then.
            window_->Open(windowOptions_);
        }
#if PAPERSTITCH_HAS_AUDIO
        AudioSystem::SetPreferredOutput(headless_ ? AudioOutput::Loopback : AudioOutput::Device);
#endif
    }

    // The input service (the mouse acts as a touch), the UI system and its painter.
    void StartInputAndUi() {
        input_ = &engine_.Service<Input>();
        input_->simulateTouchWithPointer = true;
        engine_.Service<UiSystem>();
        UiPainter::Install();
    }

    // The scene: as asked, else the replay's, else build index 0.
    std::optional<int> LoadFirstScene() {
        sceneName_ = !options_.scene.empty() ? options_.scene : replay_.scene;
        load_ = sceneName_.empty() ? SceneLoader::Current().Load(0) : SceneLoader::Current().LoadNameOrPath(sceneName_);
        if (!load_ || load_->failed) return 3;  // the loader has said why
        // With --watch: the scene's files, sampled by real time in a window and by game time
        // headless (at the same frames in every run); a change is read once it has settled for
        // a while of wall-clock time in both. Its refusal line stays
        // in the picture to the end, screenshots included.
        if (options_.watch) {
            watch_.emplace(engine_);
            watch_->Watch(*load_);
            engine_.Service<Drawer>().AddScreenLayer(&*watch_, 900);
        }
        return std::nullopt;
    }

    // The sound mix and the input recording. A recording names the scene it started in and the
    // picture size it was played at, so that playing it back sees the same screen points.
    std::optional<int> StartRecordings() {
#if PAPERSTITCH_HAS_AUDIO
        if (!options_.audioOut.empty() && !AudioSystem::Get().StartRecording(options_.audioOut)) return 4;
#endif
        std::string recordedScene = sceneName_;
        if (recordedScene.empty() && !Project::BuildList().empty()) recordedScene = Project::BuildList()[0];
        if (!options_.record.empty() &&
            !recorder_.Start(options_.record, *input_, recordedScene, seed_, Screen::Width(), Screen::Height()))
            return 4;
        return std::nullopt;
    }

    // The frame loop: one frame after another (StepFrame) until the frame count, the replay's
    // end (headless) or a quit, then what the run writes at its end. Natively the frames run
    // before this returns; in the browser from the page's animation frames, after it (the run
    // then lives on until its last frame).
    void RunFrames() {
        StartFrameLoop();
        running_ = true;
        platform::RunFrameLoop(headless_ ? platform::FramePace::Fastest : platform::FramePace::Display,
                               [this] { return GuardedStepFrame(); }, [this] { EndRun(); });
    }

    // A fault nothing foresaw ends the run with one line, as it ends the program (Main).
    bool GuardedStepFrame() {
        try {
            return StepFrame();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[Game] Stopped by an unexpected fault: %s.\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "[Game] Stopped by an unexpected fault.\n");
        }
        stopCode_ = kExitUnexpectedFault;
        return false;
    }

    // After the last frame: the end of the frame loop, then (unless a frame ended the run with
    // its own code) the outputs of the run's end.
    void EndRun() {
        EndFrameLoop();
        if (stopCode_)
            code_ = *stopCode_;
        else
            WriteEndOfRunOutputs();
        running_ = false;
        platform::ProgramEnded(code_);
    }

    // What the frame loop keeps from one frame to the next.
    struct FrameLoop {
        FrameLoop(Replay replay, Input& input) : player(std::move(replay)), softwareCursor(input) {}
        ReplayPlayer player;
        DesktopInput desktop;
        SoftwareCursor softwareCursor;  // drawn over the picture in a window
        FrameClock clock;               // real frame lengths of windowed play
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        int64_t frames = -1;            // frames to run; -1: until a quit
        int64_t ran = 0;                // frames run so far
    };

    // The number of frames to run and, in a window, the software cursor's layer.
    void StartFrameLoop() {
        platform::SetStateReader([] { return StateDump().dump(); });
        loop_.emplace(std::move(replay_), *input_);
        loop_->frames = options_.frames;
        if (loop_->frames < 0 && headless_)
            loop_->frames = hasReplay_ ? static_cast<int64_t>(loop_->player.replay().lastFrame()) : kDefaultHeadlessFrames;
        if (!headless_) engine_.Service<Drawer>().AddScreenLayer(&loop_->softwareCursor, 1000);
    }

    void EndFrameLoop() { engine_.Service<Drawer>().RemoveScreenLayer(&loop_->softwareCursor); }

    // One frame: the watched files, the window's events, the replay's input, the frame's
    // length, one engine tick, the pace of a window, the state dump at its frame. False when
    // the run is over (the frame count reached, a quit, a scene refused while building, which
    // sets `stopCode_`).
    //
    // While a replay has frames to play it drives the run in a window exactly as headless: its
    // input only (the window's keys, pointer and pads are not read; closing the window still
    // quits) and its frame lengths (1/60 s, or a recording's own), so a replay plays the same
    // in a window and headless. After its last frame a window goes on with live play.
    bool StepFrame() {
        FrameLoop& loop = *loop_;
        if (loop.frames >= 0 && loop.ran >= loop.frames) return false;
        const uint64_t frame = engine_.time().frameCount + 1;
        const bool replaying = loop.player.drives(frame);
        PollWatchedFiles();
        if (!headless_ && !TakeWindowEvents(replaying)) return false;
        loop.player.BeforeFrame(frame, *input_);
        input_->SetPointerArea({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
        const float dt = FrameLength(frame, replaying);
        engine_.Tick(dt);
        if (!headless_) PaceWindowedFrame();
        ++loop.ran;
        if (loop.ran == 1 && load_->failed) {  // refused while building
            stopCode_ = 3;
            return false;
        }
        if (options_.dumpAt >= 0 && loop.ran == options_.dumpAt) DumpState();
        return !Window::QuitRequested();
    }

    // --watch: the scene's files, polled by real time in a window and by game time headless
    // (so that a headless run is the same at every speed).
    void PollWatchedFiles() {
        if (!watch_) return;
        watch_->Poll(headless_ ? engine_.time().unscaledTime
                               : std::chrono::duration<double>(std::chrono::steady_clock::now() - loop_->start).count());
    }

    // The window's events (into the input unless a replay drives the frame) and its size
    // (the picture and the pointer follow the drawable); a minimised or hidden window waits
    // to show again, and the time it was away is not game time. False on a quit while waiting.
    bool TakeWindowEvents(bool replaying) {
        FrameLoop& loop = *loop_;
        loop.desktop.reading = !replaying;
        loop.desktop.Apply(window_->PumpEvents(), *input_);
        if (WaitWhileHidden(*window_, loop.desktop, *input_)) {
            loop.clock.Restart();
            if (Window::QuitRequested()) return false;
        }
        loop.desktop.ApplyCursor(*input_);
        return true;
    }

    // The length of the frame about to run: the replay's while it drives the run (1/60 s, or
    // the real length a windowed recording noted), else the real time of windowed play, else
    // the fixed 1/60 s of headless play. A window's recording notes the length it used.
    float FrameLength(uint64_t frame, bool replaying) {
        FrameLoop& loop = *loop_;
        float dt = loop.player.FrameTime(frame, kHeadlessFrameTime);
        if (headless_) return dt;
        const float real = loop.clock.BeginFrame();
        if (!replaying) dt = real;
        recorder_.FrameTime(frame, dt);
        return dt;
    }

    // Without vertical sync (some drivers, virtual displays) a frame could take no time at
    // all: a window stays at no more than 250 frames a second.
    void PaceWindowedFrame() {
        FrameLoop& loop = *loop_;
        loop.clock.EndFrame();
        const auto spent = loop.clock.SinceFrameBegan();
        const auto shortest = std::chrono::microseconds(4000);
        // (The browser paces its own frames and nothing there may sleep.)
        if (spent < shortest && platform::MayBlock()) std::this_thread::sleep_for(shortest - spent);
    }

    // The state dump once, at its frame or at the end; a failed write makes the exit code 4.
    void DumpState() {
        if (!options_.dumpState.empty() && !dumped_) {
            dumped_ = true;
            if (!WriteStateDump(options_.dumpState)) code_ = 4;
        }
    }

    // The state dump (if not written yet), the screenshot, the end of the recordings.
    void WriteEndOfRunOutputs() {
        if (options_.dumpAt >= 0 && !dumped_ && !options_.dumpState.empty())
            Log::Warning("[Game] The run ended before frame " + std::to_string(options_.dumpAt) +
                         "; the state dump is written at its end.");
        DumpState();

        std::string shot = options_.screenshot;
        if (shot.empty() && fellBack_) {
            if (DataFolder::Ensure())
                shot = (std::filesystem::path(DataFolder::Path()) / "Screenshots" / "headless-play.png").string();
        }
        if (!shot.empty()) {
            if (WriteScreenshot(shot)) {
                if (fellBack_) std::cout << "Screenshot: " << std::filesystem::absolute(shot).string() << std::endl;
            } else {
                code_ = 4;
            }
        }
        if (!recorder_.Stop(engine_.time().frameCount)) code_ = 4;
#if PAPERSTITCH_HAS_AUDIO
        if (AudioSystem* a = engine_.FindService<AudioSystem>(); a && !a->StopRecording()) code_ = 4;
#endif
    }

    const GameOptions options_;  // a copy: in the browser the run outlives the caller's options
    Engine engine_;
    Window* window_ = nullptr;  // the engine's services, made in the order the run needs them
    Input* input_ = nullptr;
    Replay replay_;
    bool hasReplay_ = false;
    WindowOptions windowOptions_;
    int width_ = 0, height_ = 0;
    bool headless_ = false;
    bool fellBack_ = false;  // a window was asked for but the run is headless
    uint64_t seed_ = 1;
    std::optional<DataFolderLock> dataFolderLock_;
    std::string sceneName_;
    std::shared_ptr<SceneLoadOperation> load_;
    std::optional<SceneWatch> watch_;
    std::optional<FrameLoop> loop_;
    std::optional<int> stopCode_;  // a step of the frame loop ended the run with this code
    ReplayRecorder recorder_;
    bool dumped_ = false;
    int code_ = 0;
    bool running_ = false;  // between the first frame and the end of the run
};

}  // namespace

int RunGame(const GameOptions& options) {
    // The log level holds for this run only (tests run several games in one process).
    struct LevelGuard {
        LogLevel before = Log::Level();
        ~LevelGuard() { Log::SetLevel(before); }
    } levelGuard;
    Log::SetLevel(options.logLevel);
    if (!options.logFile.empty() && !Log::SetFile(options.logFile)) {
        std::fprintf(stderr, "[Game] Cannot write the log file %s.\n", options.logFile.c_str());
        return 4;
    }
    Log::ClearCapture();
    auto run = std::make_unique<GameRun>(options);
    int code = run->Play();
    // In the browser the frames are still to come: the run lives on with the page, which hears
    // of its end (platform::ProgramEnded).
    if (run->running()) {
        run.release();
        return code;
    }
    run.reset();
    if (!options.logFile.empty() && !Log::CloseFile()) {
        std::fprintf(stderr, "[Game] Could not write the log file %s.\n", options.logFile.c_str());
        if (code == 0) code = 4;
    }
    return code;
}

int Main(int argc, char** argv) {
    // Every fault the game foresees ends in a message and an exit code of its own; anything
    // else still ends here with one line, never in an abort.
    try {
        GameOptions options;
        int code = 0;
        if (!ParseCommandLine(argc, argv, options, code)) return code;
        return RunGame(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[Game] Stopped by an unexpected fault: %s.\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "[Game] Stopped by an unexpected fault.\n");
    }
    return kExitUnexpectedFault;
}

}  // namespace app
