// The game as built, run in a real window on a virtual display of the test's own (Xvfb, no
// window manager, Mesa's software OpenGL): a replay plays there as it plays headless, the pause
// panel leaves the player's window as it is, the command line's full screen holds, and the
// picture and the pointer follow the window's real size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/Replay.h"
#include "host/data/Prefs.h"
#include "host/render/Drawer.h"
#include "tests/TestFiles.h"
#include "tests/window/VirtualDisplay.h"

namespace {

using nlohmann::json;
using windowtest::Geometry;
using windowtest::VirtualDisplay;
using windowtest::WindowWatch;
using windowtest::XClient;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Paperstitch";
constexpr const char* kOnTheDisplay = "[Render] Drawing with the OpenGL renderer (on the display).";

class WindowedGame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("paperstitch_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A run of the game with a data folder, a state dump and a screenshot of its own.
    app::GameOptions Options(const std::string& name) {
        app::GameOptions o;
        o.dataDir = (dir_ / name / "data").string();
        o.dumpState = (dir_ / name / "dump.json").string();
        o.screenshot = (dir_ / name / "shot.png").string();
        o.logLevel = host::LogLevel::Warning;  // the console stays quiet; the dump keeps every line
        return o;
    }
    static json ReadDump(const app::GameOptions& o) {
        json d = json::parse(testfiles::ReadFile(o.dumpState), nullptr, false);
        EXPECT_FALSE(d.is_discarded()) << o.dumpState;
        return d;
    }
    // The picture's size in the run's screenshot.
    static std::pair<int, int> ShotSize(const app::GameOptions& o) {
        const std::string png = testfiles::ReadFile(o.screenshot);
        auto image = host::Capture::DecodePng(std::vector<uint8_t>(png.begin(), png.end()));
        return image ? std::make_pair(image->width, image->height) : std::make_pair(0, 0);
    }
    static void StoreWindowMode(const app::GameOptions& o, int fullscreen) {
        fs::create_directories(o.dataDir);
        host::Prefs p((fs::path(o.dataDir) / host::Prefs::kFileName).string());
        p.SetInt("TQ_WindowMode_IsFullscreen", fullscreen);
        ASSERT_TRUE(p.Save());
    }
    // A run in the window with a player at it: `play` runs on a thread of its own with a client of
    // the display while the game runs here; every place and size of the window is noted.
    std::vector<Geometry> RunWithPlayer(const VirtualDisplay& display, const app::GameOptions& o,
                                        const std::function<void(XClient&)>& play) {
        WindowWatch watch(display.name(), kTitle);
        std::thread player([&] {
            XClient x(display.name());
            play(x);
            // Whatever happened, the window is closed in the end, as a player closes it.
            if (unsigned long w = x.FindWindow(kTitle)) x.Close(w);
        });
        EXPECT_EQ(app::RunGame(o), 0);
        player.join();
        return watch.Stop();
    }

    // Where the start menu's New game button is (top left, y down) in a picture of that size.
    std::pair<int, int> NewGameButtonAt(int width, int height) {
        app::GameOptions layout = Options("layout-" + std::to_string(width) + "x" + std::to_string(height));
        layout.headless = true;
        layout.frames = 2;
        layout.width = width;
        layout.height = height;
        layout.screenshot.clear();
        EXPECT_EQ(app::RunGame(layout), 0);
        const json dump = ReadDump(layout);
        for (const json& o : dump["objects"])
            if (o["path"] == "MenuCanvas/Buttons/NewGameButton")
                return {static_cast<int>(o["position"][0].get<float>()),
                        height - static_cast<int>(o["position"][1].get<float>())};
        ADD_FAILURE() << "no New game button on the start menu";
        return {0, 0};
    }

    fs::path dir_;
};

// The components of the dump of one type, with the paths of their objects.
std::vector<std::pair<std::string, json>> ComponentsOf(const json& dump, const std::string& type) {
    std::vector<std::pair<std::string, json>> found;
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["type"] == type) found.emplace_back(o["path"].get<std::string>(), c["fields"]);
    return found;
}

const json* ObjectOf(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

bool Logged(const json& dump, const std::string& text) {
    for (const json& line : dump["log"])
        if (line["text"] == text) return true;
    return false;
}

// The whole game's replay, from the menu to the ending and back, played in a window: every click
// lands, and it ends exactly where the headless run ends (the start menu with its alternative
// background); the two state dumps agree in everything but the log. Both draw a quarter of the
// replay's 1280 x 720 (its positions scaled to the picture), which software drawing does three
// times as fast.
TEST_F(WindowedGame, TheWholeGameReplayEndsAsTheHeadlessRunDoes) {
    const VirtualDisplay& display = windowtest::TheDisplay(1280, 720);
    ASSERT_TRUE(display.running()) << display.error();
    constexpr int kWidth = 640, kHeight = 360;
    const std::string replay = "content/replays/whole-game.jsonl";
    app::Replay r;
    std::string error;
    ASSERT_TRUE(app::Replay::Load(replay, r, error)) << error;

    app::GameOptions windowed = Options("windowed");
    windowed.replay = replay;
    windowed.width = kWidth;
    windowed.height = kHeight;
    windowed.frames = static_cast<int64_t>(r.lastFrame());  // a window would go on with live play
    windowed.screenshot.clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(app::RunGame(windowed), 0);
    std::cout << "[ window    ] " << r.lastFrame() << " frames in a window in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s" << std::endl;

    app::GameOptions headless = Options("headless");
    headless.headless = true;
    headless.replay = replay;
    headless.width = kWidth;
    headless.height = kHeight;
    headless.screenshot.clear();
    ASSERT_EQ(app::RunGame(headless), 0);

    const json h = ReadDump(headless), w = ReadDump(windowed);
    EXPECT_TRUE(Logged(w, kOnTheDisplay)) << "the run drew in the window";
    for (const json& line : w["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
    EXPECT_EQ(w["activeScene"], "Level0");
    EXPECT_EQ(w["prefs"]["MENU_ALTBG_GLOBAL_ON"], 1);
    for (const auto& [member, value] : h.items()) {
        if (member == "log") continue;
        EXPECT_TRUE(w[member] == value) << member << " differs from the headless run's";
    }
}

// Escape in a level opens the pause panel; the window keeps the size and mode it had: the size it
// opened with when nothing is stored, the stored windowed size applied at start, and full screen
// from the command line over a stored windowed choice. The stored choice stays as it was.
TEST_F(WindowedGame, ThePausePanelKeepsThePlayersWindow) {
    const VirtualDisplay& display = windowtest::TheDisplay(1920, 1080);
    ASSERT_TRUE(display.running()) << display.error();
    struct Case {
        const char* scene;
        int stored;  // "TQ_WindowMode_IsFullscreen" before the run; -1 nothing
        bool fullscreen;  // --fullscreen
        Geometry window;  // what the window is from the start to the end
    } cases[] = {
        {"Level1", -1, false, {320, 180, 1280, 720}},
        {"Level2", 0, false, {288, 162, 1344, 756}},  // 16:9 at 0.7 of the display's 1080
        {"Level3", 0, true, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.fullscreen ? " --fullscreen" : "") + " stored " +
                     std::to_string(c.stored));
        app::GameOptions o = Options(c.scene);
        o.scene = c.scene;
        o.fullscreen = c.fullscreen;
        o.frames = 100000;  // a guard: the player closes the window long before
        if (c.stored >= 0) StoreWindowMode(o, c.stored);
        bool paused = false;
        const std::vector<Geometry> seen = RunWithPlayer(display, o, [&](XClient& x) {
            auto g = x.WaitFor(kTitle, [&](const Geometry& s) { return s == c.window; }, 20s);
            if (!g) return;
            x.MovePointer(g->x + g->width / 2, g->y + g->height / 4);  // keys go to the window under it
            std::this_thread::sleep_for(1500ms);
            x.PressKey("Escape");
            std::this_thread::sleep_for(1500ms);  // the panel fades in over 0.35 s
            paused = true;
        });
        ASSERT_TRUE(paused) << "the window never was " << windowtest::ToString(c.window);
        // From the moment it had its size, the window never had another.
        size_t first = 0;
        while (first < seen.size() && !(seen[first] == c.window)) ++first;
        ASSERT_LT(first, seen.size());
        for (size_t i = first; i < seen.size(); ++i) EXPECT_EQ(windowtest::ToString(seen[i]), windowtest::ToString(c.window));
        EXPECT_EQ(ShotSize(o), std::make_pair(c.window.width, c.window.height)) << "the picture is the window's";

        const json d = ReadDump(o);
        EXPECT_TRUE(Logged(d, kOnTheDisplay));
        EXPECT_EQ(d["activeScene"], c.scene);
        const auto menus = ComponentsOf(d, "PauseMenu");
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].second["isOpen"], true) << "Escape opened the panel";
        const auto buttons = ComponentsOf(d, "PauseWindowModeButton");
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].second["_isFullscreen"], c.fullscreen) << "the button shows the window's mode";
        const json* label = ObjectOf(d, buttons[0].second["label"].get<std::string>());
        ASSERT_NE(label, nullptr);
        for (const json& comp : (*label)["components"]) {
            if (comp["type"] == "UiText") {
                EXPECT_EQ(comp["fields"]["text"], c.fullscreen ? "Display: Fullscreen" : "Display: Windowed (16:9)");
            }
        }
        if (c.stored >= 0)
            EXPECT_EQ(d["prefs"]["TQ_WindowMode_IsFullscreen"], c.stored);
        else
            EXPECT_FALSE(d["prefs"].contains("TQ_WindowMode_IsFullscreen"));
    }
}

// The picture fills the window as the display has it and a click lands where the player sees the
// button: full screen on a display without a window manager (which leaves the window as it
// opened unless the game sizes it), and a window that the desktop resized to 4:3.
TEST_F(WindowedGame, ThePictureAndThePointerFollowTheWindowsRealSize) {
    const VirtualDisplay& display = windowtest::TheDisplay(1920, 1080);
    ASSERT_TRUE(display.running()) << display.error();
    struct Case {
        const char* what;
        bool fullscreen;
        std::optional<std::pair<int, int>> resizeTo;  // by the desktop, once the window shows
        Geometry window;                              // the window from then on
    } cases[] = {
        {"full screen", true, std::nullopt, {0, 0, 1920, 1080}},
        {"resized", false, std::make_pair(960, 720), {320, 180, 960, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [bx, by] = NewGameButtonAt(c.window.width, c.window.height);

        app::GameOptions o = Options(c.what);
        o.fullscreen = c.fullscreen;
        o.frames = 100000;
        uint32_t corners[2] = {0, 0};
        bool clicked = false;
        const std::vector<Geometry> seen = RunWithPlayer(display, o, [&](XClient& x) {
            if (c.resizeTo) {
                if (!x.WaitFor(kTitle, [](const Geometry&) { return true; }, 20s)) return;
                x.Resize(x.FindWindow(kTitle), c.resizeTo->first, c.resizeTo->second);
            }
            auto g = x.WaitFor(kTitle, [&](const Geometry& s) { return s == c.window; }, 20s);
            if (!g) return;
            std::this_thread::sleep_for(2000ms);  // the menu fades in
            corners[0] = x.PixelAt(g->x + 2, g->y + 2);
            corners[1] = x.PixelAt(g->x + g->width - 3, g->y + g->height - 3);
            x.Click(g->x + bx, g->y + by);
            clicked = true;
            std::this_thread::sleep_for(3000ms);  // the fader takes the game to the first level
        });
        ASSERT_TRUE(clicked) << "the window never was " << windowtest::ToString(c.window);
        EXPECT_EQ(windowtest::ToString(seen.back()), windowtest::ToString(c.window));
        for (uint32_t corner : corners) EXPECT_NE(corner, 0u) << "the picture reaches the window's corners";
        EXPECT_EQ(ShotSize(o), std::make_pair(c.window.width, c.window.height));
        const json d = ReadDump(o);
        EXPECT_TRUE(Logged(d, kOnTheDisplay));
        EXPECT_EQ(d["activeScene"], "Level1") << "the click on New game landed";
    }
}

// A recording made by a player in a window (a click on New game, a walk, a jump, the window
// closed) plays the same run again in a window and headless: the three state dumps agree in
// everything but the log.
TEST_F(WindowedGame, ARecordingMadeInAWindowPlaysTheSameInAWindowAndHeadless) {
    const VirtualDisplay& display = windowtest::TheDisplay(1920, 1080);
    ASSERT_TRUE(display.running()) << display.error();
    const auto [bx, by] = NewGameButtonAt(1280, 720);
    const std::string recording = (dir_ / "played.jsonl").string();

    app::GameOptions live = Options("live");
    live.record = recording;
    live.frames = 100000;
    live.screenshot.clear();
    bool played = false;
    RunWithPlayer(display, live, [&](XClient& x) {
        auto g = x.WaitFor(kTitle, [](const Geometry& s) { return s.width == 1280 && s.height == 720; }, 20s);
        if (!g) return;
        // Generous waits: under a loaded machine the menu's first frames and the fade into the
        // first level take longer, and a click before the menu takes input presses nothing.
        std::this_thread::sleep_for(3000ms);
        x.Click(g->x + bx, g->y + by);
        std::this_thread::sleep_for(3500ms);  // into the first level
        x.PressKey("Right");
        x.PressKey("space");
        std::this_thread::sleep_for(500ms);
        played = true;
    });
    ASSERT_TRUE(played);
    const json original = ReadDump(live);
    ASSERT_EQ(original["activeScene"], "Level1") << "the click on New game was recorded";

    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        app::GameOptions again = Options(headless ? "again-headless" : "again-windowed");
        again.headless = headless;
        again.replay = recording;
        again.screenshot.clear();
        if (!headless) {
            app::Replay r;
            std::string error;
            ASSERT_TRUE(app::Replay::Load(recording, r, error)) << error;
            again.frames = static_cast<int64_t>(r.lastFrame());
        }
        ASSERT_EQ(app::RunGame(again), 0);
        const json d = ReadDump(again);
        for (const auto& [member, value] : original.items()) {
            if (member == "log") continue;
            EXPECT_TRUE(d[member] == value) << member << " differs from the recorded run's";
        }
    }
}

}  // namespace
