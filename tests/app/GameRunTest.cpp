/*
 * Plays the whole program through RunGame and judges it from outside, by its exit code, the files
 * it writes, its printed text and the captured log. A test takes the fixture's headless options,
 * changes what it is about, runs the game and reads the results back from a folder of its own. The
 * codes checked are 0 for a good run, 2 for a refused replay, 3 for a refused scene and 4 for an
 * output that cannot be written; the command line parser reports 1. The log capture and the
 * environment belong to the process, so tests clear or restore them around a run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/Log.h"
#include "host/data/JsonValue.h"
#include "host/render/Drawer.h"
#include "tests/TestFiles.h"

using namespace host;
using namespace app;
namespace fs = std::filesystem;

namespace {

// Goes into the options and into a replay's header alike. The pixel positions and object paths
// checked below come from this scene's layout, so a change to the scene may need new values here.
const char* kShowcase = "tests/app/scenes/Showcase.json";

using testfiles::ReadFile;
using testfiles::WriteFile;

// Gives each test a folder under its own name. GoogleTest builds a new fixture object per test, so
// no path carries over from one to the next.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs of the suite from other checkouts on the same machine apart.
        dir_ = fs::path(::testing::TempDir()) /
               ("paperstitch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // A run that crashed never reached TearDown, and process ids get reused; an old dump left
        // here could pass for the new run's output.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs after a failed ASSERT too, so a failing test's files are gone afterwards.
    void TearDown() override { fs::remove_all(dir_); }
    // The common starting point of the runs. The number of frames is left to the test or to its
    // replay, and the pixel checks count on the size of 320 by 180.
    GameOptions Headless() {
        GameOptions o;
        o.headless = true;
        o.scene = kShowcase;
        o.width = 320;
        o.height = 180;
        // Keeps what a run stores by itself inside the test's folder; a screenshot without a given
        // path lands below it, as the test without a display shows.
        o.dataDir = (dir_ / "data").string();
        return o;
    }
    fs::path dir_;
};

TEST_F(GameRun, HeadlessRunWritesDumpAndAPictureOfTheScene) {
    GameOptions o = Headless();
    o.frames = 120;
    o.dumpState = (dir_ / "out.json").string();
    o.screenshot = (dir_ / "out.png").string();
    ASSERT_EQ(RunGame(o), 0);
    const std::string png = ReadFile(o.screenshot);
    // Decoding the file, rather than just finding it, shows that a complete picture was written.
    auto image = Capture::DecodePng(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 180);
    // The camera's paper background in a corner, the player's red coat where the camera
    // projects it, the ground's green below it.
    Color corner = image->GetPixel(2, 2);
    // The tolerance of 0.02 is about 5 steps of 255, enough for rounding but not for another
    // colour.
    EXPECT_NEAR(corner.r, 0.93f, 0.02f);
    EXPECT_NEAR(corner.b, 0.80f, 0.02f);
    // Rows count from the top, so the ground's row 165 lies below the coat's 138. The coat and the
    // ground are held to loose bounds, which small changes of shade survive.
    Color coat = image->GetPixel(134, 138);
    EXPECT_GT(coat.r, 0.75f);
    EXPECT_LT(coat.g, 0.55f);
    Color ground = image->GetPixel(160, 165);
    EXPECT_GT(ground.g, ground.r);

    Json dump;
    std::string error;
    ASSERT_TRUE(ParseJsonText(ReadFile(o.dumpState), dump, error)) << error;
    EXPECT_EQ(dump["frame"], 120);
}

// The dump's schema, member by member.
TEST_F(GameRun, StateDumpSchema) {
    GameOptions o = Headless();
    o.frames = 3;
    o.dumpState = (dir_ / "out.json").string();
    ASSERT_EQ(RunGame(o), 0);
    Json d;
    std::string error;
    ASSERT_TRUE(ParseJsonText(ReadFile(o.dumpState), d, error)) << error;
    EXPECT_EQ(d["format"], "paperstitch-state");
    EXPECT_EQ(d["version"], 1);
    EXPECT_EQ(d["frame"], 3);
    for (const char* k : {"game", "unscaled", "frameTime", "timeScale", "physicsSteps", "sinceSceneLoad"})
        EXPECT_TRUE(d["time"][k].is_number()) << k;
    // A seed may use the full unsigned 64-bit range, as the parser test at the end shows, so a
    // signed or fractional number would not do.
    EXPECT_TRUE(d["seed"].is_number_unsigned());
    EXPECT_EQ(d["activeScene"], "Showcase");
    ASSERT_TRUE(d["scenes"].is_array());
    for (const Json& s : d["scenes"]) {
        EXPECT_TRUE(s["name"].is_string());
        EXPECT_TRUE(s["buildIndex"].is_number_integer());
        EXPECT_TRUE(s["persistent"].is_boolean());
    }
    ASSERT_TRUE(d["objects"].is_array());
    // Without this flag the label's check would pass silently if the object were missing from the
    // dump.
    bool sawLabel = false;
    for (const Json& obj : d["objects"]) {
        for (const char* k : {"path", "name", "tag", "scene"}) EXPECT_TRUE(obj[k].is_string()) << k;
        EXPECT_TRUE(obj["layer"].is_number_integer());
        EXPECT_TRUE(obj["activeSelf"].is_boolean());
        EXPECT_TRUE(obj["activeInHierarchy"].is_boolean());
        EXPECT_EQ(obj["position"].size(), 3u);
        // Rotation is written as four numbers, not as three angles.
        EXPECT_EQ(obj["rotation"].size(), 4u);
        EXPECT_EQ(obj["scale"].size(), 3u);
        ASSERT_TRUE(obj["components"].is_array());
        // The Transform comes first in each object's list, so a reader of the dump can rely on
        // index 0.
        EXPECT_EQ(obj["components"][0]["type"], "Transform");
        for (const Json& c : obj["components"]) {
            EXPECT_TRUE(c["type"].is_string());
            EXPECT_TRUE(c["enabled"].is_boolean());
            EXPECT_TRUE(c["fields"].is_object());
        }
        if (obj["path"] == "Canvas/StopButton/StopLabel") {
            sawLabel = true;
            // Index 2 follows the order of the label's components, so adding one before the text
            // moves it.
            EXPECT_EQ(obj["components"][2]["fields"]["text"], "Stop dust");
        }
    }
    EXPECT_TRUE(sawLabel);
    EXPECT_TRUE(d["prefs"].is_object());
    ASSERT_TRUE(d["log"].is_array());
    for (const Json& l : d["log"]) {
        EXPECT_TRUE(l["level"].is_string());
        EXPECT_TRUE(l["text"].is_string());
    }
    EXPECT_TRUE(d["audio"].is_array());
}

TEST_F(GameRun, SameReplayTwiceAndItsRecordingGiveIdenticalDumps) {
    const fs::path replay = dir_ / "a.jsonl";
    // The header carries the scene, the seed and the frame count, so the options need none of
    // them. The last event is at frame 30, which leaves 60 frames in which a difference between
    // the runs can grow and show.
    WriteFile(replay,
              std::string("{\"format\": \"paperstitch-replay\", \"scene\": \"") + kShowcase +
                  "\", \"seed\": 9, \"frames\": 90}\n"
                  "{\"frame\": 5, \"event\": \"pointerMove\", \"x\": 40, \"y\": 50}\n"
                  "{\"frame\": 12, \"event\": \"keyDown\", \"key\": \"Space\"}\n"
                  "{\"frame\": 14, \"event\": \"keyUp\", \"key\": \"Space\"}\n"
                  "{\"frame\": 20, \"event\": \"touchBegin\", \"id\": 0, \"x\": 100, \"y\": 100}\n"
                  "{\"frame\": 22, \"event\": \"touchEnd\", \"id\": 0, \"x\": 120, \"y\": 100}\n"
                  "{\"frame\": 30, \"event\": \"clickUi\", \"name\": \"StopButton\"}\n");
    // Plays one replay and returns its dump as text. The check inside is an EXPECT because a fatal
    // one returns without a value, which a lambda that returns a string does not allow.
    auto run = [&](const fs::path& input, const std::string& dump, const std::string& record) {
        GameOptions o = Headless();
        // Cleared so that the scene comes from the replay's header.
        o.scene.clear();
        o.replay = input.string();
        o.dumpState = (dir_ / dump).string();
        // An empty name stays empty, so only the first run records.
        o.record = record.empty() ? std::string() : (dir_ / record).string();
        EXPECT_EQ(RunGame(o), 0);
        return ReadFile(o.dumpState);
    };
    const std::string first = run(replay, "1.json", "rec.jsonl");
    const std::string second = run(replay, "2.json", "");
    // The recording has to bring its own scene, seed and frame count, since the options name none.
    const std::string recorded = run(dir_ / "rec.jsonl", "3.json", "");
    // The dumps are compared as whole texts, so nothing that varies between runs, such as the
    // clock or an output's path, may enter a dump. The runs also share one data folder, so a value
    // kept there by one and read by the next would show up here.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, recorded);

    // The click reached the button: its call switched the dust off.
    Json d;
    std::string error;
    ASSERT_TRUE(ParseJsonText(first, d, error));
    EXPECT_EQ(d["frame"], 90);
    bool found = false;
    for (const Json& obj : d["objects"])
        if (obj["path"] == "World/Dust") {
            found = true;
            // The dust is still listed while switched off: the dump includes inactive objects.
            EXPECT_EQ(obj["activeSelf"], false);
        }
    EXPECT_TRUE(found);
}

TEST_F(GameRun, RefusedInputsExitNonZeroWithTheReason) {
    const fs::path scene = dir_ / "Broken.json";
    // The field name has to stay misspelt: an unknown field must refuse the scene instead of being
    // skipped.
    WriteFile(scene, "{\"objects\": [{\"name\": \"Cam\", \"components\": [{\"type\": \"Camera\", \"fields\": "
                     "{\"fieldOfViwe\": 3}}]}]}");
    GameOptions o = Headless();
    o.scene = scene.string();
    // Makes sure that the lines found below come from this run.
    Log::ClearCapture();
    EXPECT_EQ(RunGame(o), 3);
    EXPECT_TRUE(Log::Contains("fieldOfViwe", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("Broken.json", LogLevel::Error));

    // A bare name that matches no scene ends with the same code as a broken file.
    o.scene = "NoSuchScene";
    EXPECT_EQ(RunGame(o), 3);

    const fs::path replay = dir_ / "bad.jsonl";
    WriteFile(replay, "{\"frame\": 1, \"event\": \"keyDown\", \"key\": \"Nope\"}\n");
    // Back to a good scene, so that the code 2 can only come from the replay.
    o.scene = kShowcase;
    o.replay = replay.string();
    EXPECT_EQ(RunGame(o), 2);
    // Lines count from 1. The file has no header, and the complaint is about the key, so a replay
    // may begin directly with an event.
    EXPECT_TRUE(Log::Contains("bad.jsonl:1: unknown key \"Nope\".", LogLevel::Error));
}

// Inputs that are not regular files are refused at once with the input's exit code; outputs
// that cannot be written end the run with 4, whichever output it is.
TEST_F(GameRun, OutsideFilesThatAreNotRegularFiles) {
    // A folder with a replay's extension, so the name alone does not give it away.
    fs::create_directories(dir_ / "folder.jsonl");
    struct Case {
        const char* what;
        std::function<void(GameOptions&)> set;
        int code;
    };
    // /dev/zero never ends, so reading it to the end would hang the test. /dev/full opens normally
    // and fails only when data is written, so a check at opening is not enough to get code 4.
    // /dev/null takes everything and counts as success.
    const Case cases[] = {
        {"replay /dev/zero", [](GameOptions& o) { o.replay = "/dev/zero"; }, 2},
        {"replay folder", [&](GameOptions& o) { o.replay = (dir_ / "folder.jsonl").string(); }, 2},
        {"scene /dev/zero", [](GameOptions& o) { o.scene = "/dev/zero"; }, 3},
        {"record /dev/full", [](GameOptions& o) { o.record = "/dev/full"; }, 4},
        {"log /dev/full",
         [&](GameOptions& o) {
             o.logFile = "/dev/full";
             o.dumpState = (dir_ / "late.json").string();
             // The run has 2 frames, so frame 99 is never reached.
             o.dumpAt = 99;  // a warning that the run ended first: the log has a line to lose
         },
         4},
        {"dump /dev/full", [](GameOptions& o) { o.dumpState = "/dev/full"; }, 4},
#if PAPERSTITCH_HAS_AUDIO
        {"sound mix /dev/full", [](GameOptions& o) { o.audioOut = "/dev/full"; }, 4},
#endif
        {"dump /dev/null", [](GameOptions& o) { o.dumpState = "/dev/null"; }, 0},
        {"record /dev/null", [](GameOptions& o) { o.record = "/dev/null"; }, 0},
        {"screenshot /dev/null", [](GameOptions& o) { o.screenshot = "/dev/null"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameOptions o = Headless();
        o.frames = 2;
        // Applied last, so a case can override whatever was set before it.
        c.set(o);
        EXPECT_EQ(RunGame(o), c.code);
    }
    // Writing must go into the device. An output that is written beside its target and renamed
    // over it, or deleted after a failure, could replace or remove the device when the tests run
    // with enough rights.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(GameRun, WithoutADisplayPlaysHeadlessAndNamesItsScreenshot) {
    const char* display = std::getenv("DISPLAY");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // removed.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
    // Both variables have to go, or a desktop with the other one could still offer a display.
    unsetenv("WAYLAND_DISPLAY");
    GameOptions o = Headless();
    // Asks for a window, so playing headless has to be the game's own decision.
    o.headless = false;
    o.frames = 5;
    ::testing::internal::CaptureStdout();
    int code = RunGame(o);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Restored before the checks, because the environment is shared with the tests that follow.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    EXPECT_EQ(code, 0);
    // rfind from position 0 can match only at the very start, so text printed earlier fails this.
    EXPECT_EQ(out.rfind("No display", 0), 0u) << out;  // the first line says so
    // No screenshot was asked for, so the game picks this place in the data folder and has to
    // print it for the player.
    const fs::path shot = dir_ / "data" / "Screenshots" / "headless-play.png";
    EXPECT_NE(out.find("Screenshot: " + fs::absolute(shot).string()), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(shot));
}

TEST(CommandLine, OutOfRangeValuesAreRefusedByTheParser) {
    // Seed −1 must be refused, not wrapped round to 18446744073709551615, which is a valid seed
    // below. Dump frame 0 is just under the lowest one accepted, 1.
    const std::vector<std::vector<std::string>> refused = {
        {"--dump-at", "0"}, {"--seed", "-1"}, {"--seed", "seven"}, {"--frames", "-2"}, {"--width", "8"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> line = {"paperstitch"};
        line.insert(line.end(), args.begin(), args.end());
        // The pointers lead into the strings of the line, so they are collected only once it is
        // complete; a later insertion could move the strings.
        std::vector<char*> argv;
        for (std::string& a : line) argv.push_back(a.data());
        GameOptions o;
        // Starts at 0, so the 1 expected below must have been set by the parser.
        int code = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, code));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
    }
    // The accepted edges: the largest unsigned 64-bit number, 2^64 − 1, and the first frame.
    std::string a0 = "paperstitch", a1 = "--seed", a2 = "18446744073709551615", a3 = "--dump-at", a4 = "1";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data()};
    GameOptions o;
    int code = 0;
    ASSERT_TRUE(ParseCommandLine(5, argv, o, code));
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dumpAt, 1);
}

TEST_F(GameRun, DescribeTypesPrintsTheRegistry) {
    GameOptions o;
    // Neither a scene nor headless mode is set: printing the types needs neither.
    o.describeTypes = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame(o), 0);
    Json d;
    std::string error;
    // All of the captured output is parsed, so any other line printed to stdout would break it.
    ASSERT_TRUE(ParseJsonText(::testing::internal::GetCapturedStdout(), d, error)) << error;
    // Searching the text keeps the test independent of where the registry's JSON puts a type's
    // name. The quotes in the search keep a longer name from matching.
    const std::string text = d.dump();
    for (const char* type : {"\"SpriteRenderer\"", "\"LineRenderer\"", "\"ParticleSystem\"", "\"UiButton\""})
        EXPECT_NE(text.find(type), std::string::npos) << type;
}

}  // namespace
