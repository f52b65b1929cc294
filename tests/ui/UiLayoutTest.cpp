#include <gtest/gtest.h>

#include <cmath>

#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/RectMask.h"
#include "tests/ui/UiTestScene.h"

using namespace host;
using uitest::UiScene;

namespace {

void ExpectCorners(UiRect* r, Vector2 bl, Vector2 tr) {
    Vector3 c[4];
    r->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, bl.x, 1e-3f) << r->object().name();
    EXPECT_NEAR(c[0].y, bl.y, 1e-3f) << r->object().name();
    EXPECT_NEAR(c[2].x, tr.x, 1e-3f) << r->object().name();
    EXPECT_NEAR(c[2].y, tr.y, 1e-3f) << r->object().name();
}

TEST(UiRect, AnchorsPivotAndOffsetsPlaceRectanglesOnAnOverlay) {
    UiScene s;
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    SceneObject* root = &canvas->object();

    // Point anchors at the lower-left corner, pivot at the rectangle's own lower-left corner.
    UiRect* a = s.MakeRect(root, "a", {10, 20}, {100, 50});
    a->anchorMin = a->anchorMax = a->pivot = {0, 0};
    // Stretched over the middle half of the width, inset by 10 on every side.
    UiRect* b = s.MakeRect(root, "b");
    b->Stretch({0.25f, 0}, {0.75f, 1}, {10, 10}, {-10, -10});
    // In b's upper-right corner, pivot at its own upper-right corner.
    UiRect* c = s.MakeRect(&b->object(), "c", {-5, -5}, {20, 20});
    c->anchorMin = c->anchorMax = c->pivot = {1, 1};

    ExpectCorners(a, {10, 20}, {110, 70});
    ExpectCorners(b, {490, 10}, {1430, 1070});
    EXPECT_NEAR(b->size().x, 940.0f, 1e-3f);
    EXPECT_NEAR(b->size().y, 1060.0f, 1e-3f);
    ExpectCorners(c, {1405, 1045}, {1425, 1065});
    // The transform holds the pivot relative to the parent's pivot.
    EXPECT_EQ(a->transform().localPosition(), Vector3(-950, -520, 0));

    // Moving the pivot without moving the rectangle (the cursor hotspot case).
    a->SetPivotKeepingPlace({0.125f, 0.875f});
    ExpectCorners(a, {10, 20}, {110, 70});
    EXPECT_NEAR(a->anchoredPosition.x, 22.5f, 1e-4f);
    EXPECT_NEAR(a->anchoredPosition.y, 63.75f, 1e-4f);

    // Resizing the screen re-flows the stretched rectangle.
    Screen::SetSize(960, 540);
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
    ExpectCorners(b, {245, 5}, {715, 535});
}

TEST(UiRect, ADirectTransformMoveIsKeptAsAnchoredPosition) {
    UiScene s;
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    UiRect* r = s.MakeRect(&canvas->object(), "r", {0, 0}, {10, 10});
    ExpectCorners(r, {955, 535}, {965, 545});
    r->transform().SetPosition({1000, 600, 0});
    UiSystem::Get().Layout();
    EXPECT_EQ(r->anchoredPosition, Vector2(40, 60));
    ExpectCorners(r, {995, 595}, {1005, 605});
}

TEST(Canvas, ScaleBlendsWidthAndHeightRatiosOrFollowsTheShorterSide) {
    constexpr CanvasScaleMode blend = CanvasScaleMode::BlendWidthHeight, shorter = CanvasScaleMode::ShorterSide;
    struct Case {
        int w, h;
        CanvasScaleMode mode;
        float match, scale;
    };
    const Case cases[] = {
        {1920, 1080, blend, 0.5f, 1.0f},      {3840, 2160, blend, 0.0f, 2.0f},
        {1920, 540, blend, 0.0f, 1.0f},       {1920, 540, blend, 1.0f, 0.5f},
        {1920, 540, blend, 0.5f, 0.70710678f},
        // The shorter side of the screen spans 1080 units whatever the shape; the match is unused.
        {1280, 548, shorter, 0.0f, 548.0f / 1080.0f}, {768, 1024, shorter, 1.0f, 768.0f / 1080.0f},
        {2160, 2160, shorter, 0.5f, 2.0f},
    };
    UiScene s;
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
        EXPECT_NEAR(canvas->rectangle()->size().x, c.w / c.scale, 1e-2f);
        EXPECT_NEAR(canvas->rectangle()->size().y, c.h / c.scale, 1e-2f);
        EXPECT_NEAR(std::min(canvas->rectangle()->size().x, canvas->rectangle()->size().y),
                    c.mode == shorter ? 1080.0f : std::min(c.w, c.h) / c.scale, 1e-2f);
    }
}

TEST(UiRect, ScreenPointsThroughCamerasAndWorldCanvases) {
    UiScene s;
    SceneObject* camObj = SceneObject::Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();

    // A camera canvas maps canvas units to pixels as an overlay does, at any plane distance.
    Canvas* camCanvas = s.MakeCanvas("CamCanvas", 0, true, CanvasRenderMode::ScreenCamera);
    camCanvas->camera = cam;
    camCanvas->planeDistance = 50;
    UiRect* onCam = s.MakeRect(&camCanvas->object(), "onCam", {100, -40}, {20, 20});
    Rect2D sr = onCam->ScreenRect();
    EXPECT_NEAR(sr.xMin, 1050, 0.05f);
    EXPECT_NEAR(sr.yMin, 490, 0.05f);
    EXPECT_NEAR(sr.xMax, 1070, 0.05f);
    EXPECT_TRUE(onCam->Contains({1060, 500}, cam));
    EXPECT_FALSE(onCam->Contains({1075, 500}, cam));
    Vector2 local;
    ASSERT_TRUE(onCam->ScreenPointToLocalPoint({1065, 505}, cam, local));
    EXPECT_NEAR(local.x, 5, 0.05f);
    EXPECT_NEAR(local.y, 5, 0.05f);

    // A world canvas 4 x 2 units at depth 10, turned 30 degrees about y.
    Canvas* world = s.MakeCanvas("World", 0, true, CanvasRenderMode::World);
    world->transform().SetPosition({0, 0, 10});
    world->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    world->rectangle()->sizeDelta = {4, 2};
    Vector3 p = world->transform().TransformPoint({1.5f, 0.5f, 0});
    Vector3 screen = cam->WorldToScreenPoint(p);
    ASSERT_TRUE(world->rectangle()->ScreenPointToLocalPoint({screen.x, screen.y}, cam, local));
    EXPECT_NEAR(local.x, 1.5f, 1e-3f);
    EXPECT_NEAR(local.y, 0.5f, 1e-3f);
    Vector3 outside = cam->WorldToScreenPoint(world->transform().TransformPoint({2.2f, 0, 0}));
    EXPECT_FALSE(world->rectangle()->Contains({outside.x, outside.y}, cam));
    EXPECT_EQ(world->eventCamera(), cam);  // the main camera stands in for a world canvas

    // Behind the camera: the ray misses.
    world->transform().SetPosition({0, 0, -10});
    EXPECT_FALSE(world->rectangle()->ScreenPointToLocalPoint({960, 540}, cam, local));
}

TEST(UiSystem, DrawListsInOrderWithGroupAlphaAndMasks) {
    UiScene s;
    SceneObject* camObj = SceneObject::Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    Canvas* top = s.MakeCanvas("Top", 10);
    Canvas* low = s.MakeCanvas("Low", -3);
    Canvas* camCanvas = s.MakeCanvas("CamCanvas", 50, true, CanvasRenderMode::ScreenCamera);
    camCanvas->camera = cam;

    UiImage* panel = s.MakeImage(&top->object(), "panel", {}, {400, 400});
    auto* g1 = panel->object().AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    panel->object().AddComponent<RectMask>();
    UiImage* inner = s.MakeImage(&panel->object(), "inner", {250, 0}, {200, 100});  // pokes out
    inner->color = {1, 0, 0, 0.8f};
    auto* g2 = inner->object().AddComponent<CanvasGroup>();
    g2->alpha = 0.5f;
    UiImage* solo = s.MakeImage(&panel->object(), "solo");
    auto* g3 = solo->object().AddComponent<CanvasGroup>();
    g3->alpha = 0.9f;
    g3->ignoreParentGroups = true;
    s.MakeImage(&low->object(), "lowImage");

    // A nested canvas that is switched off hides its subtree.
    SceneObject* hiddenRoot = &s.MakeRect(&top->object(), "hidden")->object();
    hiddenRoot->AddComponent<Canvas>()->SetEnabled(false);
    s.MakeImage(hiddenRoot, "hiddenImage");

    UiSystem& ui = UiSystem::Get();
    ui.Layout();
    const auto& draws = ui.canvases();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].canvas, camCanvas);  // camera canvases first, overlays by sort order
    EXPECT_EQ(draws[0].camera, cam);
    EXPECT_EQ(draws[1].canvas, low);
    EXPECT_EQ(draws[2].canvas, top);
    ASSERT_EQ(draws[2].items.size(), 3u);
    EXPECT_EQ(draws[2].items[0].graphic, panel);
    EXPECT_EQ(draws[2].items[1].graphic, inner);
    EXPECT_EQ(draws[2].items[2].graphic, solo);
    EXPECT_FALSE(draws[2].items[0].masked);  // a mask clips what is under it, not itself
    EXPECT_NEAR(draws[2].items[0].color.a, 0.5f, 1e-6f);
    EXPECT_NEAR(draws[2].items[1].color.a, 0.8f * 0.25f, 1e-6f);
    EXPECT_EQ(draws[2].items[1].color.r, 1.0f);
    EXPECT_NEAR(draws[2].items[2].color.a, 0.9f, 1e-6f);
    ASSERT_TRUE(draws[2].items[1].masked);
    EXPECT_EQ(draws[2].items[1].mask, (Rect2D{760, 340, 1160, 740}));
    // The group alpha state matches the walk-up query used by code.
    EXPECT_NEAR(CanvasGroup::EffectiveFor(inner->object()).alpha, 0.25f, 1e-6f);
    EXPECT_NEAR(CanvasGroup::EffectiveFor(solo->object()).alpha, 0.9f, 1e-6f);
}

}  // namespace
