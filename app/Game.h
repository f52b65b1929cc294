// The executable's run: the command-line options, the window (or headless), the scene, the
// frame loop with replays and recording, and what is written at the end (state dump,
// screenshot).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Log.h"

namespace app {

struct GameOptions {
    bool headless = false;
    std::string scene;             // a build-list name or a scene file; empty: build index 0
    int64_t frames = -1;           // frames to run; -1: until quit (windowed) or the default
    std::string replay;            // replay file to play
    std::string record;            // replay file to record
    std::string dumpState;         // state dump file
    int64_t dumpAt = -1;           // frame after which the dump is written; -1: at the end
    std::string dataDir;
    std::string screenshot;        // PNG written at the end of the run
    bool watch = false;            // reload the scene when its file or a template it uses is saved
    std::optional<uint64_t> seed;
    bool describeTypes = false;
    bool sceneSchema = false;      // print the JSON Schema of scene files and quit
    int width = 0, height = 0;     // 0: the replay's, else 1280 x 720
    bool software = false;         // the software renderer instead of OpenGL
    bool trimOverdraw = true;      // sprites drawn without what cannot show (Drawer::trimOverdraw)
    bool fullscreen = false;
    std::string audioOut;          // WAV file of the mix
    std::string logFile;
    host::LogLevel logLevel = host::LogLevel::Info;  // the lowest level printed and logged
};

// Frames a headless run plays when neither --frames nor a replay says.
constexpr int64_t kDefaultHeadlessFrames = 300;

// Runs the game; the process exit code (0 success, 1 bad options, 2 unreadable replay,
// 3 scene refused, 4 an output file could not be written).
int RunGame(const GameOptions& options);

// The exit code of a run stopped by a fault nothing foresaw (an exception), said in one line.
constexpr int kExitUnexpectedFault = 5;
// The executable's main: parses the command line and runs the game; no exception escapes.
int Main(int argc, char** argv);

// Parses the command line into options; on a bad line prints the problem and returns false
// with `exitCode` set (0 for --help and --version, which print and stop, 1 for a refused line).
bool ParseCommandLine(int argc, char** argv, GameOptions& options, int& exitCode);

// The long names of every command-line option ("--headless", "--scene" ...), help included.
std::vector<std::string> CommandLineOptionNames();

// The window's icon, in the content folders.
constexpr const char* kWindowIcon = "icons/paperstitch-64.png";

}  // namespace app
