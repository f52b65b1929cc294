#include <gtest/gtest.h>

#include <cmath>

#include "app/UiPainter.h"
#include "host/core/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/RectMask.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "host/ui/WorldText.h"

using namespace host;
using namespace app;

namespace {

struct UiScene {
    UiScene() {
        Screen::SetSize(64, 64);
        UiPainter::Install();
    }
    // An overlay canvas of screen pixels (no scaling).
    Canvas* MakeCanvas(const char* name, int sortOrder) {
        SceneObject* o = SceneObject::Create(name);
        auto* c = o->AddComponent<Canvas>();
        c->scaleWithScreen = false;
        c->sortOrder = sortOrder;
        return c;
    }
    // An image of `size` pixels centred on its parent.
    UiImage* Image(const char* name, Component& parent, float size, Color color) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&parent.transform(), false);
        auto* r = o->AddComponent<UiRect>();
        r->sizeDelta = {size, size};
        auto* img = o->AddComponent<UiImage>();
        img->color = color;
        return img;
    }
    std::shared_ptr<Texture> Picture() {
        UiSystem::Get().Layout();
        return Capture::Screen(1);
    }
    // Members are built before the constructor body runs, so the engine already exists when the
    // screen size is set and the painter installed.
    Engine engine;
};

// Alpha is left out of the comparison. The default tolerance of 0.03 is about 7 steps of an 8-bit
// channel.
void ExpectNear(Color c, Color e, float tol = 0.03f) {
    EXPECT_NEAR(c.r, e.r, tol);
    EXPECT_NEAR(c.g, e.g, tol);
    EXPECT_NEAR(c.b, e.b, tol);
}

TEST(UiPainter, CanvasesDrawBySortOrder) {
    UiScene s;
    Canvas* low = s.MakeCanvas("low", 0);
    Canvas* high = s.MakeCanvas("high", 5);
    // Red is made before green but must end up on top, so the order in which the images were made
    // cannot explain the result. Centred on pixel 32, red covers 16 to 48 and green 8 to 56.
    s.Image("red", *high, 32, Color::Red());
    s.Image("green", *low, 48, Color::Green());
    auto image = s.Picture();
    ASSERT_TRUE(image);
    ExpectNear(image->GetPixel(32, 32), Color::Red());
    ExpectNear(image->GetPixel(12, 32), Color::Green());  // outside the red, inside the green
    ExpectNear(image->GetPixel(2, 2), Color::Black());
    // Now below the other canvas at 0, the red square is hidden, as the larger green one covers it
    // whole.
    high->sortOrder = -1;
    ExpectNear(s.Picture()->GetPixel(32, 32), Color::Green());
}

TEST(UiPainter, GroupAlphaAndMasks) {
    UiScene s;
    Canvas* c = s.MakeCanvas("canvas", 0);
    // Alpha 0 keeps the frame itself unseen while it still clips: it spans pixels 24 to 40, so of
    // its 64 pixel child the point (4, 32) is cut off.
    UiImage* frame = s.Image("frame", *c, 16, Color{0, 0, 1, 0});
    frame->object().AddComponent<RectMask>();
    s.Image("inside", *frame, 64, Color::Red());  // larger than its mask
    ExpectNear(s.Picture()->GetPixel(32, 32), Color::Red());
    auto image = s.Picture();
    ExpectNear(image->GetPixel(4, 32), Color::Black());  // clipped away
    // The group sits on the canvas, two levels above the red image, so its alpha has to reach down
    // through the frame: half of red over black is 0.5.
    auto* group = c->object().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    ExpectNear(s.Picture()->GetPixel(32, 32), Color{0.5f, 0, 0, 1});
}

TEST(UiPainter, TextsOnCanvasesAndInTheWorld) {
    UiScene s;
    Canvas* c = s.MakeCanvas("canvas", 0);
    SceneObject* o = SceneObject::Create("label");
    o->transform().SetParent(&c->transform(), false);
    o->AddComponent<UiRect>()->sizeDelta = {64, 64};
    auto* text = o->AddComponent<UiText>();
    text->text = "##";
    text->fontSize = 40;
    text->alignment = TextAnchor::MiddleCenter;
    auto lit = [](const Texture& image) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += image.GetPixel(x, y).r > 0.5f ? 1 : 0;
        return n;
    };
    const int onCanvas = lit(*s.Picture());
    EXPECT_GT(onCanvas, 40);
    // From here on the label adds nothing to the count, so pixels lit later come from the world
    // text.
    text->color.a = 0;
    EXPECT_EQ(lit(*s.Picture()), 0);

    // A world text seen by a camera.
    SceneObject* cam = SceneObject::Create("camera");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1;
    // Black, so that the background adds nothing to the count of lit pixels.
    camera->backgroundColor = Color::Black();
    auto* world = SceneObject::Create("sign")->AddComponent<WorldText>();
    world->text = "##";
    world->characterSize = 1.0f;
    EXPECT_GT(lit(*s.Picture()), 40);
    camera->cullingMask = LayerMask();
    EXPECT_EQ(lit(*s.Picture()), 0);
}

// A backdrop that covers its rectangle keeps its shape and trims what overflows: a square picture
// of three bands (red, a wide green middle, blue) over a rectangle four times as wide as high
// shows only its green middle, where stretched it would show red at one edge and blue at the
// other.
TEST(UiPainter, ACoveringImageKeepsItsShapeAndTrimsTheOverflow) {
    UiScene s;
    Canvas* c = s.MakeCanvas("canvas", 0);
    auto picture = Texture::Make(8, 8, Color::Green());
    for (int x = 0; x < 8; ++x)
        for (int y : {0, 1}) {
            picture->SetPixel(x, y, Color::Red());
            picture->SetPixel(x, 7 - y, Color::Blue());
        }
    UiImage* image = s.Image("backdrop", *c, 64, Color::White());
    image->rectangle()->sizeDelta = {64, 16};  // centred: rows 24..40
    image->sprite = Sprite::Make(picture, 8);
    auto edges = [&] {
        const std::shared_ptr<Texture> shot = s.Picture();
        return std::pair{shot->GetPixel(32, 25), shot->GetPixel(32, 38)};
    };
    image->coverRect = true;
    auto [top, bottom] = edges();
    EXPECT_GT(top.g, 0.8f);
    EXPECT_LT(top.r + top.b, 0.2f);
    EXPECT_GT(bottom.g, 0.8f);
    EXPECT_LT(bottom.r + bottom.b, 0.2f);
    image->coverRect = false;
    auto [stretchedTop, stretchedBottom] = edges();
    EXPECT_GT(std::max(stretchedTop.r, stretchedBottom.r), 0.8f);
    EXPECT_GT(std::max(stretchedTop.b, stretchedBottom.b), 0.8f);
}

// A text too long for its rectangle shrinks until it fits inside it: nothing is drawn past the
// rectangle's edges, and it is still drawn. Without fitting it runs over.
TEST(UiPainter, ALongTextShrinksToStayInsideItsRectangle) {
    UiScene s;
    Canvas* c = s.MakeCanvas("canvas", 0);
    SceneObject* o = SceneObject::Create("label");
    o->transform().SetParent(&c->transform(), false);
    o->AddComponent<UiRect>()->sizeDelta = {40, 24};  // x 12..52, y 20..44
    auto* text = o->AddComponent<UiText>();
    text->text = "#### ####";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
    auto litOutside = [](const Texture& image, int& inside) {
        int n = 0;
        inside = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (image.GetPixel(x, y).r <= 0.5f) continue;
                const bool in = x >= 11 && x <= 52 && y >= 19 && y <= 44;
                (in ? inside : n) += 1;
            }
        return n;
    };
    int inside = 0;
    EXPECT_EQ(litOutside(*s.Picture(), inside), 0);
    EXPECT_GT(inside, 20);
    text->fitToRect = false;
    EXPECT_GT(litOutside(*s.Picture(), inside), 0);
}

}  // namespace
