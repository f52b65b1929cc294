/*
 * Checks that a camera's conversions between world and screen undo each other in both projections,
 * and which camera counts as the main one when several exist.
 */
#include <gtest/gtest.h>

#include "host/core/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"

using namespace host;

namespace {

TEST(Camera, ProjectionRoundTrips) {
    Engine engine;
    Screen::SetSize(1920, 1080);
    for (bool ortho : {false, true}) {
        SceneObject* o = SceneObject::Create(ortho ? "ortho" : "persp");
        o->transform().SetPosition({1, 2, -10});
        auto* cam = o->AddComponent<Camera>();
        cam->orthographic = ortho;
        Vector3 world{3, -1, 5};
        Vector3 screen = cam->WorldToScreenPoint(world);
        // Screen z is the depth in front of the camera, from z = -10 to z = 5, and the way back
        // needs it to place the point.
        EXPECT_NEAR(screen.z, 15.0f, 1e-4f);
        Vector3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
        // The centre of the screen looks straight ahead.
        Vector3 centre = cam->WorldToScreenPoint({1, 2, 0});
        EXPECT_NEAR(centre.x, 960.0f, 1e-2f);
        EXPECT_NEAR(centre.y, 540.0f, 1e-2f);
        Ray r = cam->ScreenPointToRay({screen.x, screen.y});
        Vector3 onRay = r.GetPoint(Vector3::Distance(r.origin, world));
        EXPECT_NEAR(Vector3::Distance(onRay, world), 0.0f, 2e-3f);
        // The engine lives through both passes, so the first camera is switched off before the
        // second is made.
        o->SetActive(false);
    }
}

TEST(Camera, MainPrefersTheMarkedCamera) {
    Engine engine;
    auto* a = SceneObject::Create("a")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), a);
    auto* b = SceneObject::Create("b")->AddComponent<Camera>();
    b->main = true;
    EXPECT_EQ(Camera::Main(), b);
    // The mark counts only while the camera is enabled, so the choice falls back to a.
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), a);
}

}  // namespace
