// Sprites drawn without their transparent rows and without what nearer opaque sprites hide:
// the same picture, for less filling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "host/core/Random.h"
#include "host/render/Overdraw.h"
#include "tests/render/RenderTestUtil.h"

using namespace host;

namespace {

// An image whose alpha is 0 above `edge(x)` and 255 from it down, a half-transparent texel on
// the edge itself; colours vary texel by texel so that any shift of the sampling shows.
std::shared_ptr<Texture> Skyline(int width, int height, int (*edge)(int x, int height)) {
    auto t = Texture::Make(width, height, Color::Clear());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int e = edge(x, height);
            const float a = y < e ? 0.0f : y == e ? 0.5f : 1.0f;
            t->SetPixel(x, y, Color{Random::Range(0.2f, 1.0f), Random::Range(0.2f, 1.0f), Random::Range(0.2f, 1.0f), a});
        }
    return t;
}

TEST(Overdraw, AnOutlineKeepsATexelsRoomForSmoothSampling) {
    // Shown from row 6 left of column 32 and from row 10 right of it; slices of 4 texels.
    auto t = Skyline(64, 16, [](int x, int) { return x < 32 ? 6 : 10; });
    const overdraw::Outline o = overdraw::Trace(*t, 0, 0, 64, 16);
    ASSERT_EQ(o.slices.size(), 16u);
    struct Expect {
        size_t slice;
        int shownTop, opaqueTop;
    };
    // A slice reads a column of each neighbour: the two beside column 32 show from the left's
    // first row and are opaque from the right's.
    const Expect expected[] = {{0, 5, 7}, {6, 5, 7}, {7, 5, 11}, {8, 5, 11}, {9, 9, 11}, {15, 9, 11}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.slice);
        const overdraw::Slice& s = o.slices[e.slice];
        EXPECT_EQ(s.x0, static_cast<int>(e.slice) * 4);
        ASSERT_EQ(s.shown.size(), 1u);
        EXPECT_EQ(s.shown[0].top, e.shownTop);
        EXPECT_EQ(s.shown[0].bottom, 16);
        EXPECT_EQ(s.opaque.top, e.opaqueTop);
        EXPECT_EQ(s.opaque.bottom, 16);
    }
    // A part of a sheet reads the texels just outside it too.
    const overdraw::Outline part = overdraw::Trace(*t, 32, 12, 32, 4);
    ASSERT_EQ(part.slices.size(), 8u);
    EXPECT_EQ(part.slices[0].shown[0].top, 12);
    EXPECT_EQ(part.slices[0].opaque.top, 12);
    EXPECT_EQ(part.slices[0].opaque.bottom, 16);
    // A rectangle outside its texture has no outline.
    EXPECT_TRUE(overdraw::Trace(*t, 40, 0, 32, 16).slices.empty());
}

TEST(Overdraw, AFramesSlicesShowItsTopAndBottomOnly) {
    // A 2-texel border round a clear middle.
    auto t = Texture::Make(32, 32, Color::Clear());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 2 || y < 2 || x >= 30 || y >= 30) t->SetPixel(x, y, Color::White());
    const overdraw::Outline o = overdraw::Trace(*t, 0, 0, 32, 32);
    ASSERT_EQ(o.slices.size(), 8u);
    ASSERT_EQ(o.slices[0].shown.size(), 1u);  // the left side, all of it
    EXPECT_EQ(o.slices[0].shown[0].top, 0);
    EXPECT_EQ(o.slices[0].shown[0].bottom, 32);
    ASSERT_EQ(o.slices[3].shown.size(), 2u);  // the top and the bottom, a texel's room each
    EXPECT_EQ(o.slices[3].shown[0].top, 0);
    EXPECT_EQ(o.slices[3].shown[0].bottom, 3);
    EXPECT_EQ(o.slices[3].shown[1].top, 29);
    EXPECT_EQ(o.slices[3].shown[1].bottom, 32);
}

TEST(Overdraw, ACoverHidesOnlyWhatEveryTouchedColumnHas) {
    overdraw::Cover c;
    c.Reset(100, 50);
    c.Add(10.0f, 30.0f, 20.0f, 60.0f);   // to the bottom edge and past it
    c.Add(30.0f, 50.0f, 25.0f, 40.0f);   // a shorter run next to it
    float top = 0, bottom = 0;
    ASSERT_TRUE(c.Common(12.0f, 28.0f, top, bottom));
    EXPECT_FLOAT_EQ(top, 20.0f);
    EXPECT_GT(bottom, 1e30f);  // reaches beyond the picture
    ASSERT_TRUE(c.Common(12.0f, 45.0f, top, bottom));
    EXPECT_FLOAT_EQ(top, 25.0f);
    EXPECT_FLOAT_EQ(bottom, 40.0f);
    EXPECT_FALSE(c.Common(5.0f, 20.0f, top, bottom));   // columns 5 to 9 have nothing
    EXPECT_FALSE(c.Common(45.0f, 55.0f, top, bottom));  // nor 50 to 54
    // A run that meets the one there joins it; one apart from it does not shorten it.
    c.Add(10.0f, 30.0f, 5.0f, 20.0f);
    ASSERT_TRUE(c.Common(12.0f, 28.0f, top, bottom));
    EXPECT_FLOAT_EQ(top, 5.0f);
    c.Add(10.0f, 30.0f, 0.5f, 2.0f);
    ASSERT_TRUE(c.Common(12.0f, 28.0f, top, bottom));
    EXPECT_FLOAT_EQ(top, 5.0f);
}

// Strips as the levels' scenery has them: wide sprites side by side, every other one mirrored,
// at several depths behind the play plane of a perspective camera; clouds with clear margins,
// a half-transparent strip and strips of a different blending between them.
struct Strips {
    explicit Strips(float cameraY) : scene(640, 360) {
        Random::Seed(11);
        scene.camera->orthographic = false;
        scene.camera->fieldOfView = 60.0f;
        scene.camera->transform().SetPosition({0.3f, cameraY, -7.0f});
        scene.camera->backgroundColor = Color{0.3f, 0.5f, 0.8f, 1};
        auto hills = Sprite::Make(Skyline(256, 256, [](int x, int h) { return h / 3 + (x * 7 % 23); }), 64);
        auto bank = Sprite::Make(Skyline(256, 256, [](int x, int h) { return h / 2 + (x % 80 < 40 ? 9 : 0); }), 64);
        auto clouds = Sprite::Make(Skyline(256, 128, [](int x, int h) { return x > 60 && x < 180 ? h / 2 : h + 1; }), 64);
        Strip(hills, 30.0f, 4.0f, -1.0f, Color::White(), -40, Blending::Alpha);
        Strip(clouds, 24.0f, 3.0f, 6.0f, Color{1, 1, 1, 0.85f}, -35, Blending::Alpha);
        Strip(bank, 12.0f, 2.0f, 0.5f, Color{0.8f, 0.9f, 0.9f, 1}, -30, Blending::Alpha);
        Strip(bank, 8.0f, 1.5f, -1.5f, Color{1, 0.8f, 0.8f, 0.6f}, -25, Blending::Alpha);  // lets the rest show
        Strip(clouds, 7.0f, 1.0f, 1.0f, Color::White(), -24, Blending::Additive);
        Strip(bank, 4.0f, 2.0f, -1.0f, Color{0.7f, 0.8f, 0.7f, 1}, -20, Blending::Alpha);
    }

    void Strip(const std::shared_ptr<Sprite>& sprite, float depth, float scale, float y, Color color, int order,
               Blending blending) {
        const float width = sprite->worldSize().x * scale;
        auto material = Material::Create(Shader::kSpriteDefault);
        if (blending == Blending::Additive) {
            material->srcBlend = BlendFactor::SrcAlpha;
            material->dstBlend = BlendFactor::One;
        }
        for (int i = -6; i <= 6; ++i) {
            SceneObject* o = SceneObject::Create("tile");
            o->transform().SetPosition({i * width, y, depth});
            o->transform().SetLocalScale({scale, scale, 1});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite = sprite;
            r->color = color;
            r->flipX = (i % 2) != 0;
            r->sortingOrder = order;
            if (blending != Blending::Alpha) r->SetSharedMaterial(material);
        }
    }

    rendertest::Scene scene;
};

TEST(Overdraw, LayeredStripsLookTheSameForLessFilling) {
    for (float cameraY : {0.0f, 2.5f, -3.0f}) {
        SCOPED_TRACE(cameraY);
        Strips s(cameraY);
        ASSERT_TRUE(s.scene.opened);
        Drawer& drawer = Drawer::Current();
        drawer.trimOverdraw = false;
        auto whole = s.scene.Picture();
        const double wholeFill = drawer.lastFilledPixels();
        drawer.trimOverdraw = true;
        auto trimmed = s.scene.Picture();
        const double trimmedFill = drawer.lastFilledPixels();
        ASSERT_TRUE(whole && trimmed);
        ASSERT_EQ(whole->rgba.size(), trimmed->rgba.size());
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < whole->rgba.size(); ++i) {
            const int d = std::abs(static_cast<int>(whole->rgba[i]) - static_cast<int>(trimmed->rgba[i]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        // Rounding of the pieces' texture coordinates may move a smooth sample by a hair.
        EXPECT_LE(worst, 2);
        EXPECT_LT(differing, whole->rgba.size() / 100);
        EXPECT_LT(trimmedFill, wholeFill * 0.7) << "filled " << trimmedFill << " of " << wholeFill << " pixels";
    }
}

}  // namespace
