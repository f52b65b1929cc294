#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/camera/CameraFollow.h"
#include "game/camera/CameraShake.h"
#include "game/camera/UIShakeFollower.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Camera.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRect.h"
#include "tests/game/GameScene.h"

using namespace host;

namespace {

class CameraFollowTest : public ::testing::Test, public gametest::GameScene {
protected:
    void SetUp() override {
        Random::Seed(7);
        engine.BeginStaging();
        player = SceneObject::Create("Player");
        player->transform().SetPosition({3, 2, 5});
        player->AddComponent<game::PlayerController>();
        cameraObject = SceneObject::Create("Camera");
        follow = cameraObject->AddComponent<game::CameraFollow>();
        follow->cameraOffset = {1, 0.5f, -10};
        shake = cameraObject->AddComponent<game::CameraShake>();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        hud = SceneObject::Create("Hud");
        hud->transform().SetParent(&canvas->transform());
        hud->AddComponent<UiRect>()->anchoredPosition = {100, 50};
        hudFollower = hud->AddComponent<game::UIShakeFollower>();
        engine.EndStaging();
    }
    SceneObject* player = nullptr;
    SceneObject* cameraObject = nullptr;
    SceneObject* hud = nullptr;
    game::CameraFollow* follow = nullptr;
    game::CameraShake* shake = nullptr;
    game::UIShakeFollower* hudFollower = nullptr;
};

TEST_F(CameraFollowTest, FollowsInXAndYAtAFixedDepthAndShakesWithinTheMagnitude) {
    engine.RunFrames(2);
    Vector3 rest = cameraObject->transform().position();
    EXPECT_EQ(rest, (Vector3{4, 2.5f, -10}));  // the player's depth does not enter

    shake->StartCameraShake();
    float maxWorld = 0, maxUi = 0;
    for (int i = 0; i < 120; ++i) {
        Frame();
        Vector3 d = cameraObject->transform().position() - rest;
        maxWorld = std::max({maxWorld, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        Vector2 ui = hud->GetComponent<UiRect>()->anchoredPosition - Vector2{100, 50};
        maxUi = std::max({maxUi, std::fabs(ui.x), std::fabs(ui.y)});
    }
    EXPECT_GT(maxWorld, 0.05f);
    EXPECT_LE(maxWorld, 0.1f + 1e-5f);
    EXPECT_GT(maxUi, 1.5f);
    EXPECT_LE(maxUi, 3.0f + 1e-4f);

    // The stop volume clears the flag; the routine zeroes the offsets at its next step.
    shake->shouldShake = false;
    engine.RunFrames(2);
    EXPECT_EQ(cameraObject->transform().position(), rest);
    EXPECT_EQ(hud->GetComponent<UiRect>()->anchoredPosition, (Vector2{100, 50}));
}

TEST_F(CameraFollowTest, ASecondShakerTakesItsCameraAway) {
    SceneObject* other = SceneObject::Create("Camera 2");
    other->AddComponent<game::CameraShake>();
    Ref<SceneObject> ref(other);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(game::CameraShake::instance(), shake);
}

TEST_F(CameraFollowTest, AnElementEnabledDuringAShakeRestsWhereItWas) {
    engine.RunFrames(1);
    shake->StartCameraShake();
    engine.RunFrames(3);
    Vector2 shaken = hud->GetComponent<UiRect>()->anchoredPosition;
    ASSERT_NE(shaken, (Vector2{100, 50}));
    hudFollower->SetEnabled(false);
    hudFollower->SetEnabled(true);
    EXPECT_EQ(*hudFollower->Field<Vector2>("basePos"), shaken);
    shake->StopCameraShake();
    engine.RunFrames(1);
    EXPECT_EQ(hud->GetComponent<UiRect>()->anchoredPosition, shaken);
}

// With bounds on, the view (on the player's plane) stays inside the level: near either end the
// camera stops where the view's edge meets the level's edge, in the middle it follows as before,
// and a level narrower than the view is shown centred. The shake still moves a held camera.
TEST_F(CameraFollowTest, WithBoundsTheViewNeverShowsPastTheLevel) {
    Camera* cam = cameraObject->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->SetTargetSize(1280, 720);
    follow->cameraOffset = {2, 1.4f, -7};
    follow->keepInBounds = true;
    follow->boundsMin = {-8, -3};
    follow->boundsMax = {30, 14};
    const float halfH = 7 * std::tan(30.0f * 3.14159265f / 180.0f), halfW = halfH * 16.0f / 9.0f;
    struct Case {
        Vector3 player;
        Vector2 camera;
    } cases[] = {
        {{-6, 0.8f, 0}, {-8 + halfW, 2.2f}},       // at the start: held at the left edge
        {{10, 0.8f, 0}, {12, 2.2f}},               // mid-level: the plain offset
        {{29, 0.8f, 0}, {30 - halfW, 2.2f}},       // at the end: held at the right edge
        {{10, -11, 0}, {12, -3 + halfH}},          // falling away: the view keeps to the level's bottom
        {{10, 20, 0}, {12, 14 - halfH}},           // bounced high: and to its top
    };
    for (const Case& c : cases) {
        player->transform().SetPosition(c.player);
        engine.RunFrames(1);
        const Vector3 at = cameraObject->transform().position();
        EXPECT_NEAR(at.x, c.camera.x, 1e-4f) << c.player.x << ", " << c.player.y;
        EXPECT_NEAR(at.y, c.camera.y, 1e-4f) << c.player.x << ", " << c.player.y;
        EXPECT_FLOAT_EQ(at.z, -7);
    }

    follow->boundsMin = {0, -3};
    follow->boundsMax = {10, 14};
    player->transform().SetPosition({-6, 0.8f, 0});
    engine.RunFrames(1);
    EXPECT_NEAR(cameraObject->transform().position().x, 5, 1e-4f) << "a level narrower than the view is centred";

    follow->boundsMin = {-8, -3};
    follow->boundsMax = {30, 14};
    shake->StartCameraShake();
    float most = 0;
    for (int i = 0; i < 30; ++i) {
        engine.RunFrames(1);
        most = std::max(most, std::fabs(cameraObject->transform().position().x - (-8 + halfW)));
    }
    EXPECT_GT(most, 0.02f);
    EXPECT_LE(most, 0.1f + 1e-4f);
}

// The lead ahead of the player is whole from 16:9 on wider and shrinks in narrower pictures, to
// none at 3:4 and taller: there the camera stands over the player, who is not pushed to the
// picture's edge behind the on-screen joystick.
TEST_F(CameraFollowTest, TheLeadAheadShrinksInPicturesNarrowerThanSixteenByNine) {
    Camera* cam = cameraObject->AddComponent<Camera>();
    cam->fieldOfView = 60;
    follow->cameraOffset = {2, 1.4f, -7};
    player->transform().SetPosition({10, 0.8f, 0});
    struct Case {
        int w, h;
        float lead;
    } cases[] = {{2560, 1080, 2}, {1280, 720, 2}, {1024, 768, 2 * (4.0f / 3 - 0.75f) / (16.0f / 9 - 0.75f)},
                 {900, 1200, 0}, {720, 1280, 0}};
    for (const Case& c : cases) {
        cam->SetTargetSize(c.w, c.h);
        engine.RunFrames(1);
        const Vector3 at = cameraObject->transform().position();
        EXPECT_NEAR(at.x, 10 + c.lead, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(at.y, 2.2f, 1e-4f) << c.w << "x" << c.h;
    }
}

// Bounds that hold no area (a scene typo, min and max swapped) are reported once, and the camera
// follows as it would without them.
TEST_F(CameraFollowTest, EmptyBoundsAreReportedOnceAndIgnored) {
    Camera* cam = cameraObject->AddComponent<Camera>();
    cam->SetTargetSize(1280, 720);
    follow->keepInBounds = true;
    follow->boundsMin = {30, -3};
    follow->boundsMax = {-8, 14};
    Log::ClearCapture();
    engine.RunFrames(3);
    EXPECT_EQ(cameraObject->transform().position(), (Vector3{4, 2.5f, -10}));
    EXPECT_EQ(Log::Count("[CameraFollow] bounds (30, -3) .. (-8, 14) hold no area; the camera follows without them."), 1u);
    EXPECT_TRUE(Log::Contains("[CameraFollow] bounds", LogLevel::Warning));
}

}  // namespace
