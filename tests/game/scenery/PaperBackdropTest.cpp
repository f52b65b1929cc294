/*
 * Builds a paper backdrop in a small staged scene, runs the engine and inspects the tiles that
 * result: how far they reach, how they join and what is logged when a layer or the span can't be
 * built. The fixture's SetUp leaves staging open, so a test first fills in the layers or the span,
 * then ends staging and runs frames, and only then reads the strips back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/scenery/PaperBackdrop.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/Sprite.h"
#include "host/render/SpriteRenderer.h"
#include "tests/game/GameScene.h"

using namespace host;

namespace {

// A level from x 0 to 60 seen by the levels' camera: 7 units in front of the plane, 60 degrees.
class PaperBackdropTest : public ::testing::Test, public gametest::GameScene {
protected:
    void SetUp() override {
        // Log counts are compared exactly, so messages captured earlier must not carry over into
        // this test.
        Log::ClearCapture();
        engine.BeginStaging();
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->transform().SetPosition({10, 3, -7});
        cam->AddComponent<Camera>()->main = true;
        backdrop = SceneObject::Create("Backdrop")->AddComponent<game::PaperBackdrop>();
        backdrop->fromX = 0;
        backdrop->toX = 60;
    }
    game::BackdropLayer Layer(float depth, float scale) {
        game::BackdropLayer l;
        l.sprite = Sprite::Make(Texture::Make(200, 100, Color::White()), 100);  // 2 x 1 units
        l.depth = depth;
        l.scale = scale;
        l.y = 1.5f;
        l.color = {0.5f, 0.6f, 0.7f, 1};
        l.sortingOrder = -30;
        return l;
    }
    // Finds a strip by its child name, "Layer" plus the index in the layers list. A missing strip
    // and one without renderers both give an empty list. The coverage test relies on the order of
    // the result, since it compares each tile with the one before it.
    std::vector<SpriteRenderer*> Tiles(int layer) {
        std::vector<SpriteRenderer*> out;
        Transform* strip = backdrop->transform().Find("Layer" + std::to_string(layer));
        if (!strip) return out;
        for (SpriteRenderer* r : strip->object().GetComponentsInChildren<SpriteRenderer>(true)) out.push_back(r);
        return out;
    }
    game::PaperBackdrop* backdrop = nullptr;
};

TEST_F(PaperBackdropTest, EachStripCoversTheLevelAndWhatTheCameraSeesBeyondItsEnds) {
    struct Case {
        float depth, scale;
    };
    const std::vector<Case> cases{{40, 9}, {18, 3.2f}, {6, 4}, {0.5f, 1}};
    for (const Case& c : cases) backdrop->layers.push_back(Layer(c.depth, c.scale));
    engine.EndStaging();
    engine.RunFrames(1);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("depth " + std::to_string(cases[i].depth));
        std::vector<SpriteRenderer*> tiles = Tiles(static_cast<int>(i));
        ASSERT_FALSE(tiles.empty());
        // At scale 9 a tile is 18 units wide, so half is 9.
        const float half = 2.0f * cases[i].scale * 0.5f;  // half a tile's width
        float left = 1e9f, right = -1e9f;
        for (size_t t = 0; t < tiles.size(); ++t) {
            Vector3 p = tiles[t]->transform().position();
            EXPECT_FLOAT_EQ(p.z, cases[i].depth);
            EXPECT_FLOAT_EQ(p.y, 1.5f);
            EXPECT_EQ(tiles[t]->flipX, t % 2 == 1) << "neighbours are mirrored";
            EXPECT_EQ(tiles[t]->sortingOrder, -30);
            EXPECT_FLOAT_EQ(tiles[t]->color.b, 0.7f);
            left = std::min(left, p.x - half);
            right = std::max(right, p.x + half);
            if (t > 0) {
                EXPECT_NEAR(p.x - tiles[t - 1]->transform().position().x, 2 * half, 1e-3f) << "no gaps";
            }
        }
        // A camera held at either end of the level, in the widest picture, still sees paper.
        const float seen = game::PaperBackdrop::HalfWidthSeen(cases[i].depth, 7, 60, backdrop->widestAspect);
        EXPECT_LE(left, 0 - seen);
        EXPECT_GE(right, 60 + seen);
        // The slack is two tile widths, one for each end: 36 units at scale 9, but 2 x 2 = 4 at
        // scale 1.
        EXPECT_LT(right - left, 60 + 2 * seen + 2 * (2 * half)) << "no more than a tile beyond";
    }
}

TEST_F(PaperBackdropTest, ABrokenLayerIsReportedOnceAndTheOthersAreStillBuilt) {
    game::BackdropLayer noSprite = Layer(10, 1);
    noSprite.sprite.reset();
    // Scale 0 gives tiles of no width, and no number of them could cover the span.
    game::BackdropLayer flat = Layer(10, 0);
    // Each tile would be 0.002 units wide, so the 60 units of the level alone would need 30,000.
    game::BackdropLayer tooFine = Layer(40, 0.001f);  // would take thousands of tiles
    backdrop->layers = {noSprite, Layer(10, 2), flat, tooFine};
    engine.EndStaging();
    // Several frames, so that a report repeated on each frame would push the counts below past
    // one.
    engine.RunFrames(3);

    EXPECT_TRUE(Tiles(0).empty());
    // The good layer keeps index 1 although the one before it fails.
    EXPECT_FALSE(Tiles(1).empty());
    EXPECT_TRUE(Tiles(2).empty());
    EXPECT_TRUE(Tiles(3).empty());
    EXPECT_EQ(Log::Count("[PaperBackdrop] Backdrop layer 0: no sprite"), 1u);
    EXPECT_EQ(Log::Count("[PaperBackdrop] Backdrop layer 2"), 1u);
    EXPECT_EQ(Log::Count("[PaperBackdrop] Backdrop layer 3"), 1u);
}

TEST_F(PaperBackdropTest, ASpanThatIsNoSpanBuildsNothing) {
    backdrop->toX = backdrop->fromX;
    // The layer itself is valid, so an empty strip can only come from the zero-width span.
    backdrop->layers = {Layer(10, 1)};
    engine.EndStaging();
    engine.RunFrames(1);
    EXPECT_TRUE(Tiles(0).empty());
    EXPECT_EQ(Log::Count("[PaperBackdrop] Backdrop: toX must lie right of fromX"), 1u);
}

}  // namespace
