/*
 * Draws tiny scenes and checks what the renderer makes of them, by reading single pixels or the
 * drawer's counters. Most tests open a small scene, place sprites, meshes, lines or lights in it,
 * call Picture() and then change something and take another. The orthographic view is 2 units high
 * with the origin at the picture's centre, so a picture 16 pixels high shows 8 pixels to the unit
 * and x = 1.2 lands near column 26 of 32. The draw call and triangle counts speak of the latest
 * picture, so they are read right after it. The particle tests at the end count living particles
 * and compare whole pictures instead.
 */
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Light.h"
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "tests/render/RenderTestUtil.h"

using namespace host;
using rendertest::ExpectColor;

namespace {

// Both device paths must draw the same picture.
class DrawBothWays : public ::testing::TestWithParam<bool> {};

TEST_P(DrawBothWays, SpriteLandsWhereTheCameraProjectsIt) {
    rendertest::Scene s(64, 64, GetParam());
    ASSERT_TRUE(s.opened);
    // Makes sure the device asked for is the one in use; otherwise both runs could pass on the
    // same path.
    EXPECT_EQ(Window::Current().rendererName(), GetParam() ? "software" : "opengl");
    // A 0.5-unit square right of centre: the view is 2 units across 64 pixels.
    s.Square("red", {0.5f, 0.0f, 0.0f}, 0.5f, Color::Red());
    auto image = s.Picture();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 64);
    ExpectColor(*image, 48, 32, Color::Red());        // centre of the square
    ExpectColor(*image, 32, 32, Color::Black());      // screen centre is background
    // At 32 pixels to the unit the left edge is at 32 + (0.5 - 0.25) * 32 = 40. Both samples stay
    // two pixels away from it, so rounding at the edge does not matter.
    ExpectColor(*image, 42, 32, Color::Red());        // just inside its left edge (x = 40)
    ExpectColor(*image, 38, 32, Color::Black());      // just outside
}

// Half of red over half of blue gives (0.5, 0, 0.5). The background is not black, so that a wrong
// factor on either side of the blend changes the result.
TEST_P(DrawBothWays, HalfTransparentSpriteBlendsOverTheBackground) {
    rendertest::Scene s(32, 32, GetParam());
    s.camera->backgroundColor = Color::Blue();
    s.Square("half", {0, 0, 0}, 1.0f, Color{1, 0, 0, 0.5f});
    auto image = s.Picture();
    ASSERT_TRUE(image);
    ExpectColor(*image, 16, 16, Color{0.5f, 0, 0.5f, 1}, 0.03f);
}

// The parameter is the scene's third argument: false runs on OpenGL, true on the software device.
// The name comes from the value itself, so the order of the values is free.
INSTANTIATE_TEST_SUITE_P(Devices, DrawBothWays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Software" : "OpenGL"; });

// Which of two overlapping squares shows on top.
TEST(Draw, PaintersOrder) {
    // Two squares in the same place, A made before B, with the keys that decide between them. The
    // rows pin down the order of the keys: render queue first, then sorting layer, then order in
    // the layer, then distance, and last the order of creation.
    struct Case {
        const char* what;
        const char* layerA;
        int orderA;
        float zA;
        int queueA;
        const char* layerB;
        int orderB;
        float zB;
        int queueB;
        bool bOnTop;
    };
    const Case cases[] = {
        {"higher order wins", "Default", 5, 0, 3000, "Default", 1, 0, 3000, false},
        {"order beats distance", "Default", 0, -1, 3000, "Default", 1, 5, 3000, true},
        {"nearer wins at equal order", "Default", 0, -1, 3000, "Default", 0, 1, 3000, false},
        {"later layer beats order", "Front", -10, 0, 3000, "Default", 10, 0, 3000, false},
        {"overlay queue beats layer", "Default", 0, 0, 4000, "Front", 0, 0, 3000, false},
        {"equal keys: later created on top", "Default", 0, 0, 3000, "Default", 0, 0, 3000, true},
    };
    // The place in this list ranks the layers: Front comes after Default, so it draws over it. The
    // list is set once, outside the scenes, and has to hold for each scene the loop opens.
    SortingLayers::Set({"Back", "Default", "Front"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rendertest::Scene s(16, 16);
        auto* a = s.Square("A", {0, 0, c.zA}, 1, Color::Red());
        auto* b = s.Square("B", {0, 0, c.zB}, 1, Color::Green());
        a->sortingLayer = c.layerA;
        a->sortingOrder = c.orderA;
        // Each square needs a material of its own here. With a shared one, B's queue of 3000 would
        // replace A's 4000 in the overlay row, and B would win by its layer.
        a->material()->SetRenderQueue(c.queueA);
        b->sortingLayer = c.layerB;
        b->sortingOrder = c.orderB;
        b->material()->SetRenderQueue(c.queueB);
        auto image = s.Picture();
        ASSERT_TRUE(image);
        ExpectColor(*image, 8, 8, c.bOnTop ? Color::Green() : Color::Red());
    }
    // Puts back a list with the default layer alone, so that later tests do not see these layers.
    SortingLayers::Set({"Default"});
}

TEST(Draw, SmallImagesShareADrawCallAndChangedPixelsShow) {
    rendertest::Scene s(32, 16);
    auto* a = s.Square("a", {-1.2f, 0, 0}, 0.5f, Color::White());
    auto* b = s.Square("b", {0, 0, 0}, 0.5f, Color::White());
    auto* c = s.Square("c", {1.2f, 0, 0}, 0.5f, Color::White());
    // The images differ in size but each is half a unit wide (8/16, 4/8, 16/32), so the squares
    // cover equal areas, about 4 pixels across.
    a->sprite = Sprite::Make(Texture::Make(8, 8, Color::Red()), 16);
    b->sprite = Sprite::Make(Texture::Make(4, 4, Color::Green()), 8);
    c->sprite = Sprite::Make(Texture::Make(16, 16, Color::Blue()), 32);
    auto image = s.Picture();
    ASSERT_TRUE(image);
    EXPECT_EQ(Drawer::Current().lastDrawCalls(), 1);  // three textures, one picture of them
    ExpectColor(*image, 6, 8, Color::Red());
    ExpectColor(*image, 16, 8, Color::Green());
    ExpectColor(*image, 26, 8, Color::Blue());
    // New pixels in a texture already drawn, and a new size.
    auto& green = *b->sprite->texture;
    // Writes into the same texture object that was just drawn, so the drawer has to notice the
    // change rather than go on showing its earlier copy.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) green.SetPixel(x, y, Color::Yellow());
    ExpectColor(*s.Picture(), 16, 8, Color::Yellow());
    *c->sprite = *Sprite::Make(Texture::Make(20, 20, Color::Red()), 40);
    // The sprite was overwritten in place: same address, but another texture of another size.
    // Anything remembered by the sprite's address alone would still show blue.
    image = s.Picture();
    ExpectColor(*image, 26, 8, Color::Red());
    ExpectColor(*image, 16, 8, Color::Yellow());
}

// A fade through a sprite's own material copy (the list every story fade walks) is seen, while a
// sprite drawing with the shared default keeps its colour and the two still share one call.
// An image drawn by one engine and kept (as the built-in images are) is drawn right by the next
// engine, whose atlas holds other images at the place it had.
TEST(Draw, AnImageKeptFromAnEarlierEngineDrawsItsOwnPixels) {
    auto kept = Sprite::Make(Texture::Make(8, 8, Color::Red()), 16);
    {
        // The block ends the first engine before the second begins, while the test's own pointer
        // keeps the sprite and its texture alive.
        rendertest::Scene first(32, 16);
        first.Square("kept", {0, 0, 0}, 0.5f, Color::White())->sprite = kept;
        ASSERT_TRUE(first.Picture());
    }
    rendertest::Scene second(32, 16);
    auto* other = second.Square("other", {-1.2f, 0, 0}, 0.5f, Color::White());
    other->sprite = Sprite::Make(Texture::Make(8, 8, Color::Blue()), 16);
    other->sortingOrder = -1;  // placed in the new atlas first
    second.Square("kept", {1.2f, 0, 0}, 0.5f, Color::White())->sprite = kept;
    auto image = second.Picture();
    ASSERT_TRUE(image);
    ExpectColor(*image, 6, 8, Color::Blue());
    ExpectColor(*image, 26, 8, Color::Red());
}

TEST(Draw, SpriteFadesThroughItsOwnMaterialCopy) {
    rendertest::Scene s(32, 16);
    s.camera->backgroundColor = Color::Blue();
    auto* faded = s.Square("faded", {-1.0f, 0, 0}, 0.5f, Color::Red());
    auto* plain = s.Square("plain", {1.0f, 0, 0}, 0.5f, Color::Red());
    // Asking for the list is what gives the sprite its own copy. The plain sprite is never asked,
    // and the last check shows that it still has none.
    const auto& own = faded->materials();
    ASSERT_EQ(own.size(), 1u);
    ASSERT_TRUE(own[0]);
    EXPECT_NE(own[0], DefaultSpriteMaterial());
    const struct {
        float alpha;
        Color seen;
    } steps[] = {{1.0f, Color::Red()}, {0.5f, Color{0.5f, 0, 0.5f, 1}}, {0.0f, Color::Blue()}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.alpha);
        // The material's colour multiplies the sprite's, so white leaves the red as it is and only
        // the alpha fades: at 0.5 over blue the pixel is (0.5, 0, 0.5).
        own[0]->SetColor(Shader::kMainColor, Color::White().WithAlpha(step.alpha));
        auto image = s.Picture();
        ASSERT_TRUE(image);
        ExpectColor(*image, 8, 8, step.seen, 0.03f);
        ExpectColor(*image, 24, 8, Color::Red());
        EXPECT_EQ(Drawer::Current().lastDrawCalls(), 1);
    }
    EXPECT_EQ(DefaultSpriteMaterial()->color(), Color::White());
    EXPECT_FALSE(plain->hasOwnMaterials());
}

// Three squares in one place, each kept out in a different way. Their colours differ, so a wrong
// pixel tells which one got through.
TEST(Draw, DisabledInactiveAndCulledRenderersDrawNothing) {
    rendertest::Scene s(16, 16);
    auto* a = s.Square("off", {0, 0, 0}, 1, Color::Red());
    a->SetEnabled(false);
    auto* b = s.Square("inactive", {0, 0, 0}, 1, Color::Green());
    b->object().SetActive(false);
    auto* c = s.Square("culled", {0, 0, 0}, 1, Color::Blue());
    c->object().SetLayer(3);
    // Clears bit 3 alone, so the camera still sees the other layers.
    s.camera->cullingMask = LayerMask(~(1u << 3));
    auto image = s.Picture();
    ASSERT_TRUE(image);
    ExpectColor(*image, 8, 8, Color::Black());
    // With the full mask the blue square appears, which proves that only the mask had hidden it.
    s.camera->cullingMask = LayerMask::All();
    ExpectColor(*s.Picture(), 8, 8, Color::Blue());
}

TEST(Draw, OpaqueMaterialIgnoresAlphaUntilSwitchedToBlending) {
    rendertest::Scene s(16, 16);
    s.camera->backgroundColor = Color::Blue();
    SceneObject* o = SceneObject::Create("cube");
    o->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(Material::Create(Shader::kUnlitColor));
    mesh->material()->SetColor(Shader::kMainColor, Color{1, 0, 0, 0.5f});
    ExpectColor(*s.Picture(), 8, 8, Color::Red());
    // The colour set above must still hold, so material() has to return the same copy at each
    // call. With these factors its alpha of 0.5 starts to count.
    mesh->material()->srcBlend = BlendFactor::SrcAlpha;
    mesh->material()->dstBlend = BlendFactor::OneMinusSrcAlpha;
    ExpectColor(*s.Picture(), 8, 8, Color{0.5f, 0, 0.5f, 1}, 0.03f);
}

TEST(Draw, PrimitivesShowTheirFrontFaces) {
    for (PrimitiveShape shape : {PrimitiveShape::Cube, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
                                 PrimitiveShape::Capsule, PrimitiveShape::Quad}) {
        SCOPED_TRACE(static_cast<int>(shape));
        rendertest::Scene s(32, 32);
        // At 10 units a 20 degree view is 2 * 10 * tan(10) = 3.5 units high, about 9 pixels to the
        // unit. A shape of a unit or two covers the centre and leaves the corner clear.
        s.camera->orthographic = false;  // perspective, from 10 units away
        s.camera->fieldOfView = 20;
        SceneObject* o = SceneObject::Create("shape");
        o->transform().SetEulerAngles({20, 30, 0});
        auto* mesh = o->AddComponent<MeshRenderer>();
        mesh->mesh = shape;
        mesh->SetSharedMaterial(Material::Create(Shader::kUnlitColor));
        auto image = s.Picture();
        ASSERT_TRUE(image);
        ExpectColor(*image, 16, 16, Color::White());
        ExpectColor(*image, 1, 1, Color::Black());
    }
}

TEST(Draw, LitShadingAndEmission) {
    rendertest::Scene s(16, 16);
    SceneObject* o = SceneObject::Create("cube");
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(Material::Create(Shader::kClassicLit));
    Color lit = s.Picture()->GetPixel(8, 8);
    EXPECT_LT(lit.r, 0.99f);  // the front face is shaded by the key light
    EXPECT_GT(lit.r, 0.5f);
    // Emission is added to the shaded colour: blue reaches full strength, while red, with no
    // emission, stays as it was.
    mesh->material()->SetEmissionColor({0, 0, 1, 1});
    Color glowing = s.Picture()->GetPixel(8, 8);
    EXPECT_NEAR(glowing.r, lit.r, 0.01f);
    EXPECT_NEAR(glowing.b, 1.0f, 0.01f);
}

TEST(Draw, LineRendererStripWithGradient) {
    rendertest::Scene s(64, 64);
    SceneObject* o = SceneObject::Create("line");
    auto* line = o->AddComponent<LineRenderer>();
    line->SetPositions({{-1, 0, 0}, {1, 0, 0}});
    line->SetWidth(0.25f, 0.25f);  // 8 pixels
    line->SetColors(Color::Red(), Color::Green());
    auto image = s.Picture();
    ASSERT_TRUE(image);
    // The line spans the full 2 units of the view, so columns 1 and 62 are almost its ends and
    // column 32 is its middle, half of each colour.
    ExpectColor(*image, 1, 32, Color::Red(), 0.05f);
    ExpectColor(*image, 62, 32, Color::Green(), 0.05f);
    ExpectColor(*image, 32, 32, Color{0.5f, 0.5f, 0, 1}, 0.05f);
    ExpectColor(*image, 32, 24, Color::Black());  // outside its width

    // Tiling cuts the strip into one quad per world unit (times the texture scale).
    line->SetSharedMaterial(Material::Create(Shader::kSpriteDefault));
    line->material()->mainTexture = Texture::Make(4, 4, Color::White());
    line->material()->textureScale = {4, 1};
    line->textureMode = LineTextureMode::Tile;
    ASSERT_TRUE(s.Picture());
    // The line is 2 units long and the texture scale is 4, which gives 8 quads of two triangles
    // each.
    EXPECT_EQ(Drawer::Current().lastTriangles(), 8 * 2);
}

TEST(Draw, EnabledLightsGlowAndDisabledOnesDoNot) {
    rendertest::Scene s(32, 32);
    SceneObject* o = SceneObject::Create("lamp");
    auto* light = o->AddComponent<Light>();
    light->color = Color::Yellow();
    light->range = 2;
    // There is nothing else in the scene, so the light that is seen is the glow itself.
    Color on = s.Picture()->GetPixel(16, 16);
    EXPECT_GT(on.r, 0.3f);
    EXPECT_LT(s.Picture()->GetPixel(0, 0).r, on.r);  // soft: fades towards the edge
    light->SetEnabled(false);
    ExpectColor(*s.Picture(), 16, 16, Color::Black());
}

TEST(Draw, CamerasDrawInDepthOrderAndClearOrKeep) {
    rendertest::Scene s(16, 16);
    s.Square("red", {0, 0, 0}, 0.5f, Color::Red());
    SceneObject* o = SceneObject::Create("second");
    o->transform().SetPosition({0, 0, -10});
    auto* second = o->AddComponent<Camera>();
    second->orthographic = true;
    second->orthographicSize = 0.25f;  // magnifies: the red square fills it
    second->depth = 1;
    second->clearMode = ClearMode::Nothing;
    s.camera->cullingMask = LayerMask::All();
    second->cullingMask = LayerMask::Of(5);  // draws nothing, keeps the first picture
    auto image = s.Picture();
    ExpectColor(*image, 8, 8, Color::Red());
    // The second camera would fill its view with the red square, so a black corner shows that it
    // kept to its mask.
    ExpectColor(*image, 0, 0, Color::Black());
    second->clearMode = ClearMode::Color;
    second->backgroundColor = Color::Green();
    // The second camera now clears to green. Green over the red square means that the camera with
    // the greater depth drew later.
    ExpectColor(*s.Picture(), 8, 8, Color::Green());
}

TEST(Particles, PlayEmitsStopClearsChildrenIncluded) {
    Engine engine;
    SceneObject* root = SceneObject::Create("fx");
    root->SetActive(false);  // so that playOnCreate is read after it is set
    auto* p = root->AddComponent<ParticleSystem>();
    p->playOnCreate = false;
    p->emissionRate = 30;
    p->startLifetime = 10;
    SceneObject* child = SceneObject::Create("child");
    // Parented before the system is added, so that the child is already inactive under the root
    // and its playOnCreate can be set in time too.
    child->transform().SetParent(&root->transform());
    auto* c = child->AddComponent<ParticleSystem>();
    c->playOnCreate = false;
    c->burstCount = 5;
    // With no steady emission the child's count comes from the burst alone.
    c->emissionRate = 0;
    root->SetActive(true);
    engine.RunFrames(30);
    EXPECT_EQ(p->particleCount(), 0);
    p->Play();
    EXPECT_EQ(c->particleCount(), 5);  // the burst comes at once
    engine.RunFrames(60);              // one second at 30 a second
    // The lifetime of 10 seconds is far longer than the run, so no particle has died and the count
    // equals the number emitted.
    EXPECT_EQ(p->particleCount(), 30);
    EXPECT_TRUE(c->isPlaying());
    // The second argument decides about the living particles: false leaves them, true removes them
    // at once. The first takes the children along, which the child's count of 0 shows below.
    p->Stop(true, false);
    engine.RunFrames(1);
    EXPECT_EQ(p->particleCount(), 30);  // stopped emitting; the living stay
    EXPECT_FALSE(p->isEmitting());
    p->Stop(true, true);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_EQ(c->particleCount(), 0);
    EXPECT_FALSE(c->isPlaying());
}

TEST(Particles, SameSeedSamePicture) {
    auto run = [](uint64_t seed) {
        rendertest::Scene s(48, 48);
        // Seeded after the scene is open and before the system exists, so that random numbers used
        // while opening cannot shift the sequence.
        Random::Seed(seed);
        SceneObject* o = SceneObject::Create("fx");
        o->transform().SetPosition({0, -0.8f, 0});
        auto* p = o->AddComponent<ParticleSystem>();
        p->gravity = 0.1f;
        p->spreadAngle = 60;
        p->startSpeed = 1;
        p->emissionRate = 40;
        s.engine.RunFrames(30);
        // The pixels are returned by value, so they outlive the scene that closes here.
        return s.Picture()->rgba;
    };
    auto first = run(7);
    EXPECT_EQ(first, run(7));
    // Another seed has to change the picture. This also rules out two empty pictures passing as
    // equal above.
    EXPECT_NE(first, run(8));
}

}  // namespace
