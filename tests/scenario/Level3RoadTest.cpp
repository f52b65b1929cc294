#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>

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

// What the camera shows at the start of every scene with a following camera, at a television's
// and a tall phone's proportions: never the empty space past the level's left end, and never past
// its right end.
TEST(Level3Road, TheCameraNeverShowsPastEitherEndOfALevel) {
    TempDir tmp("camera_bounds");
    struct Size {
        int width, height;
    } sizes[] = {{1280, 720}, {1560, 720}};
    for (const char* scene : {"Level1", "Level2", "Level3", "Interlude", "Chapter2"}) {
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

// Chapter2: when the card says there are two of you, two characters stand there: the swapped
// player and, beside it, the one it was, tied to it by a thread. Before the swap only one walks.
TEST(Level3Road, WhenTheCardSaysTwoOfYouTwoCharactersShow) {
    scenario::FollowReplay("two_of_you", "content/replays/Chapter2-demo.jsonl", {
        {250, "the swap under way: one character",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Friend"));
             EXPECT_FALSE(d.Active("GoOnCanvas/GoOnCard"));
         }},
        {690, "the card up: two characters side by side",
         [](const Dump& d) {
             ASSERT_TRUE(d.Active("GoOnCanvas/GoOnCard"));
             ASSERT_TRUE(d.Active("Friend"));
             EXPECT_FLOAT_EQ(d.Alpha("Friend", "SpriteRenderer"), 1.0f);
             EXPECT_FLOAT_EQ(d.Alpha("Player/Visual", "SpriteRenderer"), 1.0f);
             const float gap = d.X("Friend") - d.X("Player");
             EXPECT_GT(gap, 0.8f) << "not overlapping";
             EXPECT_LT(gap, 3.0f) << "side by side";
             EXPECT_NEAR(d.Y("Friend"), d.Y("Player"), 0.05f) << "standing on the same ground";
             // Both within the view.
             const float half = HalfViewWidth(d, 1280, 720);
             for (const char* who : {"Friend", "Player"})
                 EXPECT_LT(std::fabs(d.X(who) - d.X("Main Camera")), half - 0.5f) << who;
         }},
    });
}

}  // namespace
