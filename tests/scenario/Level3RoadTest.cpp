#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ReplayRun.h"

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
    const Dump d = scenario::PlayTo("content/replays/Level3-demo.jsonl", tmp.dir / "data", tmp.dir / "dump.json", 700);
    ASSERT_EQ(d.Field("Player", "PlayerSitLock", "sitting"), true);
    const Extent e = LevelExtent(d);
    const float half = HalfViewWidth(d, 1280, 720);
    EXPECT_NEAR(d.X("Main Camera") + half, e.right, 0.01f);
}

}  // namespace
