/*
 * Checks how Mouse2 picks, sizes and places the pointer image, and when it shows the regular look
 * although another mode is set. A CursorScene supplies the canvas and image, MakeManager adds the
 * manager, and frames carry pointer moves, pauses and scene loads to it. The tests keep two things
 * apart: the mode, which persists through a pause or a disable zone, and the look, which drops to
 * regular for that time. The last mode is static and shared between managers, so the scene resets
 * it at both ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/cursor/Mouse2.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/input/Input.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::Mouse2;
using Mode = game::Mouse2::Mode;

namespace {

// Only the pixel size is filled in, as the size and pivot calculations need nothing else; tests
// tell sprites apart by pointer.
std::shared_ptr<Sprite> SpriteOf(float w, float h) {
    auto s = std::make_shared<Sprite>();
    s->rectWidth = w;
    s->rectHeight = h;
    return s;
}

// An overlay canvas holding the pointer image, anchored at the canvas's centre.
struct CursorScene : gametest::GameScene {
    Canvas* canvas = nullptr;
    UiRect* cursorRect = nullptr;
    UiImage* cursorImage = nullptr;

    // Screen centre is (960, 540), which the pointer tests use as the origin for anchored
    // positions. The manager is left out here so that a test can first decide how it is made.
    CursorScene() {
        Screen::SetSize(1920, 1080);
        UiSystem::Get();
        Mouse2::s_LastMode = Mode::Regular;
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        SceneObject* c = SceneObject::Create("Cursor");
        c->transform().SetParent(&canvas->object().transform(), false);
        cursorRect = c->AddComponent<UiRect>();
        cursorImage = c->AddComponent<UiImage>();
    }
    ~CursorScene() { Mouse2::s_LastMode = Mode::Regular; }

    // A manager made as a scene load makes it: fields first, then creation.
    Mouse2* MakeManager(SceneObject* parent = nullptr) {
        engine.BeginStaging();
        SceneObject* o = SceneObject::Create("Mouse2");
        if (parent) o->transform().SetParent(&parent->transform(), false);
        Mouse2* m = o->AddComponent<Mouse2>();
        m->uiCursorRT = cursorRect;
        m->uiRegularSprite = SpriteOf(48, 48);
        engine.EndStaging();
        return m;
    }
};

// The pivot is the hotspot as a fraction of the sprite, with y flipped because hotspots count from
// the top: (6, 6) on 48 by 48 gives 6/48 = 0.125 and 1 - 0.125 = 0.875. The fraction uses the
// sprite's own pixels, not the displayed size. For the 32 by 16 scissor, 24/32 = 0.75, while 24/16
// goes past the edge and is clamped, giving 0. The thread look is shown at 64 by 64, yet 24/48
// still gives 0.5.
TEST(Mouse2, SizesAndPivotsPerLook) {
    struct Case {
        const char* name;
        Mode mode;
        Vector2 regular, scissor;  // sprite pixel sizes (0: no sprite)
        Vector2 hotspot;           // for the shown mode
        Vector2 size, pivot;
    };
    const Case cases[] = {
        {"regular default hotspot", Mode::Regular, {48, 48}, {}, {6, 6}, {48, 48}, {0.125f, 0.875f}},
        {"large scissor keeps its size", Mode::Scissor, {48, 48}, {128, 64}, {24, 24}, {128, 64}, {0.1875f, 0.625f}},
        {"small scissor is scaled by 4", Mode::Scissor, {48, 48}, {32, 16}, {24, 24}, {128, 64}, {0.75f, 0.0f}},
        {"thread falls back to the regular sprite at the thread size", Mode::Thread, {48, 48}, {}, {24, 24},
         {64, 64}, {0.5f, 0.5f}},
        {"hotspot outside the sprite is clamped", Mode::Regular, {48, 48}, {}, {100, -10}, {48, 48}, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorScene s;
        Mouse2* m = s.MakeManager();
        m->uiRegularSprite = SpriteOf(c.regular.x, c.regular.y);
        m->uiScissorSprite = c.scissor.x > 0 ? SpriteOf(c.scissor.x, c.scissor.y) : nullptr;
        // All three hotspots get the same value, so a case need not say which one its mode reads.
        m->regularHotspotPx = m->scissorHotspotPx = m->threadHotspotPx = c.hotspot;
        s.Frame();
        // Sprites and hotspots were replaced after creation, so the look is applied again here
        // before it is measured.
        m->ApplyModeVisual(c.mode, true);
        // No thread sprite is set in this test, so the thread case is expected to show the regular
        // one, as would a scissor without its own sprite.
        EXPECT_EQ(s.cursorImage->sprite, c.mode == Mode::Scissor && m->uiScissorSprite ? m->uiScissorSprite
                                                                                       : m->uiRegularSprite);
        EXPECT_NEAR(s.cursorRect->sizeDelta.x, c.size.x, 1e-3f);
        EXPECT_NEAR(s.cursorRect->sizeDelta.y, c.size.y, 1e-3f);
        EXPECT_NEAR(s.cursorRect->pivot.x, c.pivot.x, 1e-4f);
        EXPECT_NEAR(s.cursorRect->pivot.y, c.pivot.y, 1e-4f);
    }
}

TEST(Mouse2, PointerImageFollowsThePointerWithTheHotspotOnIt) {
    CursorScene s;
    Mouse2* m = s.MakeManager();
    s.Frame();
    // The image sits right under the pointer; as a raycast target it would get in the way of
    // whatever lies below it.
    EXPECT_FALSE(s.cursorImage->raycastTarget);
    EXPECT_FALSE(Input::Get().cursorVisible());
    // Pixel (1260, 440) is 300 right of and 100 below the centre, so the anchored position should
    // be (300, -100).
    Input::Get().PointerMove({960 + 300, 540 - 100});
    s.Frame();
    EXPECT_NEAR(s.cursorRect->anchoredPosition.x, 300.0f, 1e-2f);
    EXPECT_NEAR(s.cursorRect->anchoredPosition.y, -100.0f, 1e-2f);
    // The pivot is the hotspot, so the sprite's pixel (6, 6) from its top-left is on the pointer.
    Vector2 corners = s.cursorRect->anchoredPosition;
    const Vector2 size = s.cursorRect->sizeDelta;
    // Works back from the pivot to the corner: x = 300 - 48 * 0.125 = 294 and y = -100 + 48 * (1 -
    // 0.875) = -94. The y grows upwards, so the top edge lies 6 above the pointer.
    const Vector2 topLeft{corners.x - size.x * s.cursorRect->pivot.x, corners.y + size.y * (1 - s.cursorRect->pivot.y)};
    EXPECT_NEAR(topLeft.x, 300.0f - 6.0f, 1e-2f);
    EXPECT_NEAR(topLeft.y, -100.0f + 6.0f, 1e-2f);
    (void)m;
}

// Two signs count as a pause: an active menu root, or a time scale of 0 when the fallback is on. A
// closed menu does not rule out the second, as the third case shows.
TEST(Mouse2, PauseDetection) {
    struct Case {
        const char* name;
        bool rootSet, rootActive, fallback;
        float timeScale;
        bool paused;
    };
    const Case cases[] = {
        {"pause menu open", true, true, true, 1.0f, true},
        {"menu closed, game running", true, false, true, 1.0f, false},
        {"menu closed, time stopped", true, false, true, 0.0f, true},
        {"no menu, time stopped", false, false, true, 0.0f, true},
        {"time stopped without the fallback", false, false, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorScene s;
        Mouse2* m = s.MakeManager();
        m->uiScissorSprite = SpriteOf(64, 64);
        m->useTimeScaleFallback = c.fallback;
        if (c.rootSet) {
            SceneObject* root = SceneObject::Create("PauseRoot");
            root->SetActive(c.rootActive);
            m->pauseMenuRoot = root;
        }
        s.Frame();
        m->SetScissorCursor();
        // The scale changes after scissor mode is set, and the following frame lets the manager
        // notice the pause and swap the look.
        Time::SetScale(c.timeScale);
        s.Frame();
        EXPECT_EQ(m->IsPaused(), c.paused);
        EXPECT_EQ(m->IsScissorActive(), !c.paused);
        // A pause changes only what is shown. The mode stays Scissor, so the scissor look can
        // return without anyone setting it again.
        EXPECT_EQ(*m->Field<Mode>("mode"), Mode::Scissor);
        EXPECT_EQ(s.cursorImage->sprite, c.paused ? m->uiRegularSprite : m->uiScissorSprite);
    }
}

TEST(Mouse2, DisableZonesShowTheRegularLookUntilThePointerLeaves) {
    CursorScene s;
    Mouse2* m = s.MakeManager();
    m->uiScissorSprite = SpriteOf(64, 64);
    SceneObject* button = SceneObject::Create("Button");
    button->transform().SetParent(&s.canvas->object().transform(), false);
    auto* zone = button->AddComponent<UiRect>();
    zone->anchoredPosition = {-500, 0};
    zone->sizeDelta = {200, 100};
    // The zone is centred on pixel (460, 540) and spans x from 360 to 560. The null entry ahead of
    // it must be passed over for the zone to be found.
    m->disableZones = {nullptr, zone};
    s.Frame();
    m->SetScissorCursor();
    Input::Get().PointerMove({960 - 500, 540});
    s.Frame();
    EXPECT_FALSE(m->IsScissorActive());
    EXPECT_EQ(s.cursorImage->sprite, m->uiRegularSprite);
    // The string names the mode that was set, not the look on screen, so it still says Scissor
    // over the zone.
    EXPECT_EQ(m->GetCursorModeString(), "Scissor");
    Input::Get().PointerMove({960, 540});
    s.Frame();
    EXPECT_TRUE(m->IsScissorActive());
    EXPECT_EQ(s.cursorImage->sprite, m->uiScissorSprite);
}

TEST(Mouse2, ASceneLoadResetsThePointerToRegular) {
    CursorScene s;
    Mouse2* first = s.MakeManager();
    s.Frame();
    first->SetScissorCursor();
    EXPECT_EQ(Mouse2::s_LastMode, Mode::Scissor);

    // The next scene brings its own pointer; creation takes the last mode over, the load resets it.
    Mouse2* next = nullptr;
    SceneLoadRequest request;
    request.name = "Next";
    // The builder runs inside the Frame below, which is why next is still null until then. It
    // captures locals by reference, so that frame has to run before this test returns.
    request.build = [&](Scene& scene) {
        Canvas* canvas = SceneObject::Create("Canvas", &scene)->AddComponent<Canvas>();
        SceneObject* c = SceneObject::Create("Cursor", &scene);
        c->transform().SetParent(&canvas->object().transform(), false);
        auto* rect = c->AddComponent<UiRect>();
        c->AddComponent<UiImage>();
        next = SceneObject::Create("Mouse2", &scene)->AddComponent<Mouse2>();
        next->uiCursorRT = rect;
        next->uiRegularSprite = SpriteOf(48, 48);
        // With a scissor sprite present, a mode wrongly carried over would show up as the wrong
        // sprite at the end; without one the regular sprite would appear either way.
        next->uiScissorSprite = SpriteOf(64, 64);
        return true;
    };
    s.engine.QueueSceneLoad(std::move(request));
    s.Frame();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next->Field<Mode>("mode"), Mode::Regular);
    EXPECT_EQ(Mouse2::s_LastMode, Mode::Regular);
    EXPECT_EQ(Mouse2::I(), next);
    EXPECT_EQ(next->uiCursorImage->sprite, next->uiRegularSprite);
}

TEST(Mouse2, LookFollowsThePlayerStateWithoutPolling) {
    CursorScene s;
    Mouse2* m = s.MakeManager();
    m->uiScissorSprite = SpriteOf(64, 64);
    m->uiThreadSprite = SpriteOf(32, 32);
    auto* player = SceneObject::Create("Player")->AddComponent<game::PlayerController>();
    s.Frame();
    // Polling is off and no frame runs after the state changes, so the manager must react within
    // SetPlayerState itself. PaperAirplane has no look of its own here and returns the mode to
    // Regular.
    ASSERT_FALSE(m->syncWithPlayerState);
    player->SetPlayerState(game::PlayerState::Thread);
    EXPECT_EQ(*m->Field<Mode>("mode"), Mode::Thread);
    EXPECT_EQ(s.cursorImage->sprite, m->uiThreadSprite);
    player->SetPlayerState(game::PlayerState::PaperAirplane);
    EXPECT_EQ(*m->Field<Mode>("mode"), Mode::Regular);
}

TEST(Mouse2, MissingPointerRectangleIsReportedAndDisablesTheManager) {
    CursorScene s;
    Log::ClearCapture();
    s.engine.BeginStaging();
    // The scene does contain a pointer rectangle, but the manager is not given it and does not go
    // looking for one. It logs the error and switches itself off.
    Mouse2* m = SceneObject::Create("Mouse2")->AddComponent<Mouse2>();
    s.engine.EndStaging();
    s.Frame();
    EXPECT_TRUE(Log::Contains("[Mouse2] 请绑定 UICursor UiRect", LogLevel::Error));
    EXPECT_FALSE(m->enabled());
    EXPECT_TRUE(Input::Get().cursorVisible());  // a disabled manager hides nothing
}

}  // namespace
