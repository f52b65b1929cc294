#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "ReplayRun.h"
#include "host/core/BuildPaths.h"
#include "host/render/Drawer.h"
#include "host/render/Sprite.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::TempDir;

// The level's extent in x: the outer edges of its solid ground and walls (layer 1, colliders that
// are not trigger volumes), read from the state dump.
struct Extent {
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
};

Extent LevelExtent(const Dump& d) {
    Extent e;
    for (const auto& o : d.doc["objects"]) {
        if (o["layer"] != 1 || !o["activeInHierarchy"].get<bool>()) continue;
        for (const auto& c : o["components"]) {
            if (c["type"] != "BoxCollider" || c["fields"]["isTrigger"].get<bool>()) continue;
            const float x = o["position"][0].get<float>() + c["fields"]["center"][0].get<float>();
            const float half = 0.5f * c["fields"]["size"][0].get<float>() * std::fabs(o["scale"][0].get<float>());
            e.left = std::min(e.left, x - half);
            e.right = std::max(e.right, x + half);
        }
    }
    return e;
}

// Half the width of the main camera's view on the player's plane (z = 0), from the dump.
float HalfViewWidth(const Dump& d, int width, int height) {
    const json* cam = d.Component("Main Camera", "Camera");
    const json* at = d.Object("Main Camera");
    if (!cam || !at) return 0;
    const float distance = std::fabs((*at)["position"][2].get<float>());
    const float halfH = distance * std::tan((*cam)["fields"]["fieldOfView"].get<float>() * 0.5f * 3.14159265f / 180.0f);
    return halfH * static_cast<float>(width) / static_cast<float>(height);
}

// A replay written for one test: events as JSON lines, in frame order.
struct Events {
    std::vector<std::string> lines;
    Events& Joystick(int frame, float value) {
        lines.push_back("{\"frame\": " + std::to_string(frame) + ", \"event\": \"joystick\", \"value\": " +
                        std::to_string(value) + "}");
        return *this;
    }
    Events& Key(int frame, const char* key, int held = 20) {
        lines.push_back("{\"frame\": " + std::to_string(frame) + ", \"event\": \"keyDown\", \"key\": \"" + key + "\"}");
        lines.push_back("{\"frame\": " + std::to_string(frame + held) + ", \"event\": \"keyUp\", \"key\": \"" + key + "\"}");
        return *this;
    }
    Events& Click(int frame, const char* what, const char* name) {
        lines.push_back("{\"frame\": " + std::to_string(frame) + ", \"event\": \"" + what + "\", \"name\": \"" + name + "\"}");
        return *this;
    }
    Events& ClickUi(int frame, const char* name) { return Click(frame, "clickUi", name); }
    Events& ClickObject(int frame, const char* name) { return Click(frame, "clickObject", name); }
    // A finger drawn across the screen from x0 to x1 at height y (pixels, y up) in 14 frames.
    Events& Swipe(int frame, int id, int x0, int x1, int y) {
        auto touch = [&](int f, const char* phase, int x) {
            lines.push_back("{\"frame\": " + std::to_string(f) + ", \"event\": \"" + phase + "\", \"id\": " +
                            std::to_string(id) + ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}");
        };
        touch(frame, "touchBegin", x0);
        for (int i = 1; i <= 6; ++i) touch(frame + 2 * i, "touchMove", x0 + (x1 - x0) * i / 6);
        touch(frame + 14, "touchEnd", x1);
        return *this;
    }
};

// Writes the replay of `scene` and plays it headless up to `frame`, on a data folder of its own.
Dump Play(const TempDir& tmp, const std::string& name, const char* scene, const Events& events, int frame) {
    const std::filesystem::path file = tmp.dir / (name + ".jsonl");
    {
        std::ofstream out(file);
        out << "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"" << scene
            << "\", \"seed\": 1, \"width\": 1280, \"height\": 720, \"frames\": " << frame << "}\n";
        for (const std::string& line : events.lines) out << line << "\n";
    }
    return scenario::PlayTo(file.string(), tmp.dir / ("data_" + name + "_" + std::to_string(frame)),
                            tmp.dir / "dump.json", frame);
}

// No warning or error on the way.
void OnlyInformation(const Dump& d) {
    for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
}

// Level3 as the demo plays it up to the bridge: the player walks to the gap, takes the scissors,
// snips both threads (the bridge comes down by frame 470) and puts the scissors away.
Events BridgeLowered() {
    Events e;
    e.Joystick(10, 1).ClickUi(60, "SpringButton").Key(150, "E", 2).Joystick(280, 0).ClickUi(300, "ScissorButton");
    e.Swipe(320, 1, 618, 688, 546).Swipe(350, 2, 903, 973, 546).ClickUi(470, "ScissorButton");
    return e;
}

// What the camera shows at the start of every scene with a following camera, at a television's
// and a tall phone's proportions: never the empty space past the level's left end, and never past
// its right end; and the camera's bounds are the level's ends, so that a level that grows gets
// its camera's bounds moved with it.
TEST(Level3Road, TheCameraNeverShowsPastEitherEndOfALevel) {
    TempDir tmp("camera_bounds");
    struct Size {
        int width, height;
    } sizes[] = {{1280, 720}, {1560, 720}};
    for (const char* scene : {"Level1", "Level2", "Interlude", "Mill", "Loom", "Attic", "Harbour", "Level3", "Chapter2"}) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(size.width) + " x " + std::to_string(size.height));
            app::GameOptions o;
            o.scene = scene;
            o.frames = 3;
            o.width = size.width;
            o.height = size.height;
            o.dumpState = (tmp.dir / "dump.json").string();
            o.dataDir = (tmp.dir / (std::string("data_") + scene)).string();
            const Dump d = scenario::Run(o);
            const Extent e = LevelExtent(d);
            const float half = HalfViewWidth(d, size.width, size.height);
            ASSERT_GT(half, 1.0f);
            const float x = d.X("Main Camera");
            EXPECT_GE(x - half, e.left - 0.01f) << "the view's left edge against the level's " << e.left;
            EXPECT_LE(x + half, e.right + 0.01f) << "the view's right edge against the level's " << e.right;
            EXPECT_LT(x - half, e.left + 0.5f) << "at the start the view reaches the level's left end";
            // The bounds are the level's own ends: narrower, the player could walk out of the
            // view; wider, the empty space shows again.
            const json bounds = d.Fields("Main Camera", "CameraFollow");
            EXPECT_EQ(bounds["keepInBounds"], true);
            EXPECT_NEAR(bounds["boundsMin"][0].get<float>(), e.left, 0.05f);
            EXPECT_NEAR(bounds["boundsMax"][0].get<float>(), e.right, 0.05f);
        }
    }
}

// At the far end of Level3, seated on the bench, the view stops at the end wall.
TEST(Level3Road, AtTheEndOfLevel3TheViewStopsAtTheEndWall) {
    TempDir tmp("camera_bounds_end");
    const Dump d = scenario::PlayTo("content/replays/Level3-demo.jsonl", tmp.dir / "data", tmp.dir / "dump.json", 1100);
    ASSERT_EQ(d.Field("Player", "PlayerSitLock", "sitting"), true);
    const Extent e = LevelExtent(d);
    const float half = HalfViewWidth(d, 1280, 720);
    EXPECT_NEAR(d.X("Main Camera") + half, e.right, 0.01f);
}

// Every look of the character keeps a clear margin inside its picture: no part of the figure
// (the swapped character's head above all) runs into the frame's top or sides and is cut flat.
TEST(Level3Road, NoLookOfTheCharacterIsCutByItsFrame) {
    for (const char* name : {"player_idle_0", "player_idle_1", "player_walk_0", "player_walk_1", "player_walk_2",
                             "player_walk_3", "player_jump_0", "player_sit_0", "player_swap_0", "player_throw_0",
                             "player_throw_1"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(host::kGeneratedContentFolder) + "/sprites/" + name + ".png", std::ios::binary);
        ASSERT_TRUE(in) << "built with the game";
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::shared_ptr<host::Texture> t = host::Capture::DecodePng(bytes);
        ASSERT_TRUE(t);
        auto alpha = [&](int x, int y) { return t->rgba[(static_cast<size_t>(y) * t->width + x) * 4 + 3]; };
        int cut = 0;
        for (int x = 0; x < t->width; ++x) cut += alpha(x, 0) > 8;
        for (int y = 0; y < t->height; ++y) cut += (alpha(0, y) > 8) + (alpha(t->width - 1, y) > 8);
        EXPECT_EQ(cut, 0) << "pixels of the figure on the picture's top row or sides";
    }
}

// Level3's two crossings cannot be jumped: the bridge's deck and the plank each hang on ties
// that close their gap's brinks until they are down, and both gaps are wider than a jump, so a
// jump at any moment up to the last takeoff ends back on the near side, with the mechanism still
// waiting. A spring at the gap's edge throws the player against the hanging deck.
TEST(Level3Road, NeitherCrossingCanBeJumped) {
    TempDir tmp("level3_jumps");
    for (int jump : {290, 300, 306, 311}) {
        SCOPED_TRACE("a jump at the bridge at frame " + std::to_string(jump));
        Events e;
        e.Joystick(10, 1).Key(jump, "Space");
        const Dump d = Play(tmp, "bridge", "Level3", e, jump + 150);
        OnlyInformation(d);
        EXPECT_LT(d.X("Player"), 9.0f) << "still before the gap";
        EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f) << "on the road";
        EXPECT_NEAR(d.Y("LineBridge/Deck"), 3.3f, 0.01f) << "the bridge still up";
    }
    {
        SCOPED_TRACE("a spring at the bridge's edge");
        Events e;
        e.Joystick(10, 1).Joystick(280, 0).ClickUi(290, "SpringButton");
        e.lines.push_back(R"({"frame": 300, "event": "touchBegin", "id": 1, "x": 640, "y": 400})");
        e.lines.push_back(R"({"frame": 302, "event": "touchEnd", "id": 1, "x": 640, "y": 400})");
        e.Joystick(320, 1);
        const Dump d = Play(tmp, "spring", "Level3", e, 520);
        EXPECT_LT(d.X("Player"), 9.0f) << "thrown back on the near side";
    }
    for (int jump : {670, 680, 686, 690}) {
        SCOPED_TRACE("a jump at the pit at frame " + std::to_string(jump));
        Events e = BridgeLowered();
        e.Joystick(480, 1).Key(jump, "Space");
        const Dump d = Play(tmp, "pit", "Level3", e, jump + 150);
        OnlyInformation(d);
        EXPECT_FALSE(d.Logged("[CheckpointReloadTrigger] ReloadToLastCheckpoint() invoked.")) << "no fall";
        EXPECT_LT(d.X("Player"), 18.0f) << "still before the pit";
        EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f) << "on the road";
        EXPECT_NEAR(d.Y("WirePlank/Plank"), 3.0f, 0.01f) << "the plank still hanging";
    }
}

// The mechanisms of Level3 met in the orders that could strand a newcomer, each ending with the
// player seated on the bench: standing at the very brink of the gap while the bridge comes down
// (its ties keep the player on the road, out from under the deck); clicking the wire twice while
// pressing on towards the pit, then stepping back and on (the plank's ties keep the player from
// under it); letting the plank down from far back, at the checkpoint flag; and with a spring left
// at the pit's edge, which the plank comes down on.
TEST(Level3Road, NoOrderOfTheMechanismsStrandsThePlayer) {
    TempDir tmp("level3_orders");
    struct Case {
        const char* what;
        Events events;
        int seatedBy;
    };
    std::vector<Case> cases;
    {
        Events e;
        e.Joystick(10, 1).Joystick(430, 0).ClickUi(440, "ScissorButton");
        e.Swipe(450, 5, 520, 590, 546).Swipe(480, 6, 805, 875, 546).ClickUi(600, "ScissorButton");
        e.Joystick(620, 1).Joystick(780, 0).ClickObject(800, "Wire").Joystick(900, 1);
        cases.push_back({"cut from the brink of the gap", e, 1400});
    }
    {
        Events e = BridgeLowered();
        e.Joystick(480, 1).ClickObject(700, "Wire").ClickObject(710, "Wire");
        e.Joystick(820, -1).Joystick(840, 0).Joystick(900, 1);
        cases.push_back({"the wire clicked twice while pressing on to the pit", e, 1300});
    }
    {
        Events e = BridgeLowered();
        e.Joystick(480, 1).Joystick(630, 0).ClickObject(650, "Wire").Joystick(780, 1);
        cases.push_back({"the wire clicked from the checkpoint flag", e, 1200});
    }
    {
        // A spring placed at the pit's edge holds the plank up about 0.7 above the road; a hop
        // gets onto it.
        Events e = BridgeLowered();
        e.Joystick(480, 1).Joystick(676, 0).ClickUi(690, "SpringButton");
        e.lines.push_back(R"({"frame": 700, "event": "touchBegin", "id": 1, "x": 640, "y": 400})");
        e.lines.push_back(R"({"frame": 702, "event": "touchEnd", "id": 1, "x": 640, "y": 400})");
        e.ClickUi(720, "SpringButton").ClickObject(730, "Wire").Joystick(880, 1).Key(900, "Space");
        cases.push_back({"a spring left under the plank", e, 1300});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Dump d = Play(tmp, "orders", "Level3", c.events, c.seatedBy);
        OnlyInformation(d);
        EXPECT_EQ(d.Field("Bench", "SeatZone", "used"), true);
        EXPECT_EQ(d.Field("Player", "PlayerSitLock", "sitting"), true);
    }
    // The paper block fallen behind the player is no wall for one who goes back: walking left
    // pushes it along (or a hop clears it), and walking right again reaches the bridge.
    Events back;
    back.Joystick(10, 1).Joystick(290, 0).Joystick(330, -1).Joystick(420, 0).Joystick(440, 1);
    const Dump d = Play(tmp, "block", "Level3", back, 760);
    OnlyInformation(d);
    EXPECT_EQ(d.Field("FallingPaperBlock", "BreakableBody", "activated"), true);
    EXPECT_GT(d.X("Player"), 8.5f) << "at the bridge again";
}

// The Interlude's two pinholes threaded in the orders a newcomer tries: the paper's first, the
// needle's first, one clicked twice (which unpicks it) before the pair is made, the ability
// switched away and back between the two clicks, threaded only from beside the exit wall, and
// both clicked before thread mode is chosen (those clicks do nothing) and then again in it.
// Every order opens the wall, and the exit takes the player on to the mill, the second act.
TEST(InterludeOrders, EveryOrderOfThePinholesOpensTheWay) {
    TempDir tmp("interlude_orders");
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> clicks;  // frame, what (a UI button or a pinhole)
        int stop = 190;
    } cases[] = {
        {"the needle hole first", {{200, "ThreadButton"}, {210, "NeedleHole"}, {220, "ScenePinhole"}}},
        {"the paper's pinhole first", {{200, "ThreadButton"}, {210, "ScenePinhole"}, {220, "NeedleHole"}}},
        {"one clicked twice, then both",
         {{200, "ThreadButton"}, {210, "ScenePinhole"}, {220, "ScenePinhole"}, {230, "NeedleHole"}, {240, "ScenePinhole"}}},
        {"the scissors between the two clicks",
         {{200, "ThreadButton"}, {210, "ScenePinhole"}, {215, "ScissorButton"}, {225, "ThreadButton"}, {235, "NeedleHole"}}},
        {"threaded from beside the exit wall", {{310, "ThreadButton"}, {320, "NeedleHole"}, {330, "ScenePinhole"}}, 300},
        {"both clicked before thread mode, then again in it",
         {{200, "ScenePinhole"}, {210, "NeedleHole"}, {220, "ThreadButton"}, {230, "ScenePinhole"}, {240, "NeedleHole"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Events e;
        e.Joystick(10, 1).Joystick(c.stop, 0);
        for (const auto& [frame, name] : c.clicks) {
            if (std::string(name).find("Button") != std::string::npos) e.ClickUi(frame, name);
            else e.ClickObject(frame, name);
        }
        e.Joystick(c.stop + 190, 1);
        const Dump open = Play(tmp, "interlude", "Interlude", e, c.stop + 180);
        OnlyInformation(open);
        EXPECT_FALSE(open.Active("ExitWall")) << "the way on is open";
        const Dump on = Play(tmp, "interlude", "Interlude", e, c.stop + 720);
        EXPECT_EQ(on.doc["activeScene"], "Mill");
    }
}

// Chapter2: when the card says there are two of you, two characters stand there on the same
// ground: the swapped player and, beside it, the one it was, tied to it by a thread. That holds
// however the player arrives, walking or jumping into the swap (the awning over the last steps
// keeps a jump from ending in mid-air). Before the swap only one character walks.
TEST(Chapter2Swap, WhenTheCardSaysTwoOfYouTwoCharactersShow) {
    TempDir tmp("two_of_you");
    struct Case {
        const char* what;
        int jump;  // 0: walks in
    } cases[] = {{"walking in", 0}, {"jumping from afar", 160}, {"jumping at the awning", 200}, {"jumping under it", 215}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Events e;
        e.Joystick(10, 1);
        if (c.jump) e.Key(c.jump, "Space");
        e.Joystick(300, 0);
        const Dump before = Play(tmp, "swap", "Chapter2", e, 250);
        EXPECT_FALSE(before.Active("Friend"));
        EXPECT_FALSE(before.Active("GoOnCanvas/GoOnCard"));
        const Dump d = Play(tmp, "swap", "Chapter2", e, 690);
        OnlyInformation(d);
        ASSERT_TRUE(d.Active("GoOnCanvas/GoOnCard"));
        ASSERT_TRUE(d.Active("Friend"));
        EXPECT_FLOAT_EQ(d.Alpha("Friend", "SpriteRenderer"), 1.0f);
        EXPECT_FLOAT_EQ(d.Alpha("Player/Visual", "SpriteRenderer"), 1.0f);
        const float gap = d.X("Friend") - d.X("Player");
        EXPECT_GT(gap, 0.8f) << "not overlapping";
        EXPECT_LT(gap, 3.0f) << "side by side";
        EXPECT_NEAR(d.Y("Player"), 0.81f, 0.08f) << "the player stands on the ground";
        EXPECT_NEAR(d.Y("Friend"), d.Y("Player"), 0.08f) << "both on the same ground";
        const float half = HalfViewWidth(d, 1280, 720);
        for (const char* who : {"Friend", "Player"})
            EXPECT_LT(std::fabs(d.X(who) - d.X("Main Camera")), half - 0.5f) << who << " in view";
    }
}

// The Ending's title clicked at once, clicked twice and then elsewhere, or with the pause menu
// opened and closed in the middle of its segments: each time one real click runs the segments and
// the menu comes back with its alternative background remembered.
TEST(EndingOrders, EveryWayOfClickingTheTitleReturnsToTheMenu) {
    TempDir tmp("ending_orders");
    struct Case {
        const char* what;
        Events events;
        int frames;
    };
    std::vector<Case> cases;
    cases.push_back({"clicked at once", Events().ClickUi(2, "Title"), 900});
    {
        Events e;
        e.ClickUi(90, "Title").ClickUi(92, "Title");
        e.lines.push_back(R"({"frame": 300, "event": "pointerDown", "button": 0, "x": 640, "y": 540})");
        e.lines.push_back(R"({"frame": 301, "event": "pointerUp", "button": 0, "x": 640, "y": 540})");
        cases.push_back({"clicked twice, then again where it was", e, 1000});
    }
    cases.push_back({"paused in the middle", Events().ClickUi(90, "Title").Key(200, "Escape", 1).Key(400, "Escape", 1), 1400});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Dump d = Play(tmp, "ending", "Ending", c.events, c.frames);
        OnlyInformation(d);
        EXPECT_EQ(d.doc["activeScene"], "Level0");
        EXPECT_EQ(d.doc["prefs"]["MENU_ALTBG_GLOBAL_ON"], 1);
        int clicks = 0;
        for (const auto& line : d.doc["log"])
            clicks += line["text"] == "[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功";
        EXPECT_EQ(clicks, 1);
    }
}

}  // namespace
