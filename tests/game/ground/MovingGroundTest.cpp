#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/ground/MovingPlatform.h"
#include "game/ground/StickToMovingGround.h"
#include "game/ground/StickToMovingGround3D.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::MovingPlatform;
using game::PlatformShuttle;
using game::StickToMovingGround;
using game::StickToMovingGround3D;

namespace {

using gametest::kFrame;
constexpr int kGround = 1;

// A kinematic platform (a 4 x 0.5 box whose top is at y = 0) and a rider box resting on it,
// without gravity so that only the rider component moves it.
struct Ride : gametest::GameScene {
    SceneObject* platform = nullptr;
    RigidBody* platformBody = nullptr;
    SceneObject* rider = nullptr;
    RigidBody* riderBody = nullptr;

    explicit Ride(const char* platformTag = "MovingPlatform") {
        Quiet();
        NameLayers({{kGround, "Ground"}});
        platform = SceneObject::Create("Platform");
        platform->SetLayer(kGround);
        if (*platformTag) platform->SetTag(platformTag);
        platform->transform().SetPosition({0, -0.25f, 0});
        platformBody = platform->AddComponent<RigidBody>();
        platformBody->SetKinematic(true);
        platformBody->SetUseGravity(false);
        platform->AddComponent<BoxCollider>()->SetSize({4, 0.5f, 1});
        rider = SceneObject::Create("Rider");
        rider->transform().SetPosition({0, 0.51f, 0});
        riderBody = rider->AddComponent<RigidBody>();
        riderBody->SetUseGravity(false);
        rider->AddComponent<BoxCollider>()->SetSize({0.5f, 1, 0.5f});
    }
    StickToMovingGround3D* Stick() {
        auto* stick = rider->AddComponent<StickToMovingGround3D>();
        stick->groundMask = LayerMask::Of(kGround);
        SceneObject* feet = SceneObject::Create("Feet");
        feet->transform().SetParent(&rider->transform(), false);
        feet->transform().SetLocalPosition({0, -0.5f, 0});
        stick->groundCheck = &feet->transform();
        return stick;
    }
    // One physics step: the platform moves by `d` first, as a shuttle does.
    void Step(Vector3 d) {
        platform->transform().SetPosition(platform->transform().position() + d);
        engine.Tick(0.02f);
    }
    float RiderX() const { return rider->transform().position().x; }
};

// What the rider inherits from a platform moving 0.02 a step, depending on its settings. The
// first step on a platform only remembers it, so three steps carry the rider two steps' worth.
TEST(StickToMovingGround3D, InheritsThePlatformsStepDisplacement) {
    struct Case {
        const char* what;
        Vector3 platformStep;
        bool followShake;
        float velSmooth;
        const char* tag;
        float expectDx;     // NaN: ends clear of the platform
    } cases[] = {
        {"follows exactly", {0.02f, 0, 0}, true, 0.5f, "MovingPlatform", 0.04f},
        {"depth motion is never followed", {0, 0, 0.02f}, true, 0.5f, "MovingPlatform", 0.0f},
        {"smoothed velocity, half way each step", {0.02f, 0, 0}, false, 0.5f, "MovingPlatform", 0.01f + 0.015f},
        {"smoothing of 0 inherits nothing", {0.02f, 0, 0}, false, 0.0f, "MovingPlatform", 0.0f},
        {"a root without the tag is no platform", {0.02f, 0, 0}, true, 0.5f, "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ride r(c.tag);
        StickToMovingGround3D* stick = r.Stick();
        stick->followShake = c.followShake;
        stick->velSmooth = c.velSmooth;
        const float x0 = r.RiderX();
        for (int i = 0; i < 3; ++i) r.Step(c.platformStep);
        EXPECT_NEAR(r.RiderX() - x0, c.expectDx, 1e-4f);
        EXPECT_NEAR(r.rider->transform().position().z, 0.0f, 1e-5f);
        EXPECT_EQ(stick->currentPlatform() != nullptr, *c.tag != 0);
    }
}

// A body rides moving ground under its feet, anywhere along its footprint: with its middle past
// the platform's edge, and on a platform lying flush with fixed ground beside it. One held up by
// no more than the outer strip of its box slips off the edge rather than hang from it. Fixed ground
// standing higher than the platform under the same footprint is what the body stands on.
TEST(StickToMovingGround3D, RidesWhateverPartOfItsFootprintStandsOnThePlatform) {
    struct Case {
        const char* what;
        float riderX;       // the platform spans -2..2, the rider is 0.5 wide
        float floorTop;     // a fixed floor right of x = 1.9, its top here (NaN: none)
        float expectDx;     // NaN: ends clear of the platform
    } cases[] = {
        {"middle over the platform", 0.0f, NAN, 0.04f},
        {"middle past the edge, one foot still on it", 2.1f, NAN, 0.04f},
        {"held up by no more than the outer strip of its box: slips off", 2.2f, NAN, NAN},
        {"flush with a fixed floor", 2.1f, 0.0f, 0.04f},
        {"a higher fixed floor is what it stands on", 2.1f, 0.01f, 0.0f},
        {"clear of the platform", 2.3f, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ride r;
        if (!std::isnan(c.floorTop)) {
            SceneObject* floor = SceneObject::Create("Floor");
            floor->SetLayer(kGround);
            floor->transform().SetPosition({4.9f, c.floorTop - 0.25f, 0});
            floor->AddComponent<BoxCollider>()->SetSize({6, 0.5f, 1});
        }
        r.riderBody->SetPosition({c.riderX, 0.51f + (std::isnan(c.floorTop) ? 0.0f : std::max(c.floorTop, 0.0f)), 0});
        r.Stick()->footInset = 0.1f;  // feet 0.15 either side of the 0.5 wide box's middle
        const float x0 = r.RiderX();
        for (int i = 0; i < 3; ++i) r.Step({0.02f, 0, 0});
        if (std::isnan(c.expectDx)) EXPECT_GE(r.RiderX() - 0.25f, 2.0f) << "clear of the platform";
        else EXPECT_NEAR(r.RiderX() - x0, c.expectDx, 1e-4f);
    }
}

// A small gap under the check point is closed while the body is not rising; a rising body is
// left alone.
TEST(StickToMovingGround3D, SnapsDownOnlyWhenNotRising) {
    for (bool rising : {false, true}) {
        SCOPED_TRACE(rising);
        Ride r;
        r.rider->transform().SetPosition({0, 0.515f, 0});  // 0.015 above the surface
        r.Stick();
        r.Step({});
        if (rising) r.riderBody->SetVelocity({0, 0.5f, 0});
        r.Step({});
        const float feet = r.rider->transform().position().y - 0.5f;
        if (rising) EXPECT_GT(feet, 0.015f);
        else EXPECT_NEAR(feet, 0.001f, 1e-4f);
    }
}

// A body that leaves the platform mid-move stops being carried (and its smoothed velocity decays).
TEST(StickToMovingGround3D, ABodyLeavingMidMoveIsNoLongerCarried) {
    Ride r;
    StickToMovingGround3D* stick = r.Stick();
    for (int i = 0; i < 5; ++i) r.Step({0.02f, 0, 0});
    ASSERT_NE(stick->currentPlatform(), nullptr);
    // Off the far edge.
    r.rider->transform().SetPosition({5, 0.51f, 0});
    r.Step({0.02f, 0, 0});
    EXPECT_EQ(stick->currentPlatform(), nullptr);
    const float x = r.RiderX();
    for (int i = 0; i < 5; ++i) r.Step({0.02f, 0, 0});
    EXPECT_NEAR(r.RiderX(), x, 1e-5f);
}

// At 60 frames a second with physics steps of 0.02 s, a shuttle and its rider move in the same
// steps: the rider keeps its place on the platform in every drawn frame.
TEST(StickToMovingGround3D, RidesAShuttleWithoutJitter) {
    Ride r;
    auto* shuttle = r.platform->AddComponent<PlatformShuttle>();
    shuttle->pointB = {6, 2, 0};
    shuttle->travelTime = 2.0f;
    shuttle->pauseTime = 0.5f;
    r.riderBody->SetUseGravity(true);
    r.Stick();
    r.engine.RunFrames(10, kFrame);
    float lo = 1e9f, hi = -1e9f, loY = 1e9f, hiY = -1e9f, farthest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        r.engine.Tick(kFrame);
        const Vector3 rel = r.rider->transform().position() - r.platform->transform().position();
        farthest = std::max(farthest, r.platform->transform().position().x);
        lo = std::min(lo, rel.x);
        hi = std::max(hi, rel.x);
        loY = std::min(loY, rel.y);
        hiY = std::max(hiY, rel.y);
    }
    EXPECT_GT(farthest, 5.9f) << "the shuttle went all the way";
    EXPECT_LT(hi - lo, 0.005f) << "horizontal place on the platform";
    EXPECT_LT(hiY - loY, 0.005f) << "standing on the surface";
}

// MovingPlatform measures its velocity once a frame; the simple rider moves by it each step.
TEST(StickToMovingGround, AddsThePlatformsMeasuredVelocity) {
    Ride r;
    auto* measured = r.platform->AddComponent<MovingPlatform>();
    auto* simple = r.rider->AddComponent<StickToMovingGround>();
    simple->rb = r.riderBody;
    simple->groundMask = LayerMask::Of(kGround);
    simple->groundCheckRadius = 0.1f;
    r.engine.Tick(0.02f);
    r.Step({0.02f, 0, 0});
    EXPECT_NEAR(measured->Velocity.x, 1.0f, 1e-3f);
    EXPECT_EQ(simple->currentPlatform(), measured);
    const float x = r.RiderX();
    r.Step({0.02f, 0, 0});
    EXPECT_NEAR(r.RiderX() - x, 0.02f, 1e-4f) << "last frame's velocity times the step";
}

}  // namespace
