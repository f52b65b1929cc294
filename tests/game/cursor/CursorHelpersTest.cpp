/*
 * Drives the pointer helpers through a running engine: a blade that follows a held pointer and
 * cuts, a registrar of button zones, a hover light, a clickable box and a component that sets the
 * system cursor. The tests build a PointerScene, then either feed the shared Input and run frames
 * or call a handler directly, and read the result from the components. The scene's Mouse2 manager
 * links several of them: the blade moves by default only while the manager reports scissors
 * active, and the registrar writes into the manager's zone list. Components that need fields set
 * before creation are built between BeginStaging and EndStaging.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/cursor/BladeCursorFollow.h"
#include "game/cursor/ClickableCollider.h"
#include "game/cursor/ForceRegularOnButtons_RegisterToMouse2.h"
#include "game/cursor/Mouse.h"
#include "game/cursor/Mouse2.h"
#include "game/cursor/MouseHoverLight.h"
#include "host/core/Engine.h"
#include "host/input/Input.h"
#include "host/packages/BreakableBody.h"
#include "host/packages/SliceBlade.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/SpriteRenderer.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/ui/Canvas.h"
#include "host/ui/PointerEvent.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::Mouse2;

namespace {

// A camera at z = -10 looking along +z, an overlay canvas with a cursor manager in scissor mode
// and one button on the left of the screen.
struct PointerScene : gametest::GameScene {
    Canvas* canvas = nullptr;
    Mouse2* manager = nullptr;
    UiButton* button = nullptr;

    // The screen size is fixed because the tests work with raw pixels: its centre is (960, 540).
    // The static last mode is reset before the manager exists, since a new manager takes that mode
    // over at creation.
    PointerScene() {
        Screen::SetSize(1920, 1080);
        UiSystem::Get();
        Mouse2::s_LastMode = Mouse2::Mode::Regular;
        engine.BeginStaging();
        AddCamera(true);
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        SceneObject* c = SceneObject::Create("Cursor");
        c->transform().SetParent(&canvas->object().transform(), false);
        auto* rect = c->AddComponent<UiRect>();
        c->AddComponent<UiImage>();
        manager = SceneObject::Create("Mouse2")->AddComponent<Mouse2>();
        manager->uiCursorRT = rect;
        SceneObject* b = SceneObject::Create("Button");
        b->transform().SetParent(&canvas->object().transform(), false);
        auto* br = b->AddComponent<UiRect>();
        // With the rectangle anchored at the canvas centre, this puts the button's middle at pixel
        // (960 - 700, 540) = (260, 540). At 200 by 100 it covers x from 160 to 360, well clear of
        // the screen centre.
        br->anchoredPosition = {-700, 0};
        br->sizeDelta = {200, 100};
        button = b->AddComponent<UiButton>();
        engine.EndStaging();
        Frame();
        // Scissor mode comes after a first frame, so the manager is already running. Without it a
        // blade with its default settings would not follow the pointer at all.
        manager->SetScissorCursor();
    }
    // The last mode is static and outlives the engine, so it is put back for whichever test runs
    // next in this process.
    ~PointerScene() { Mouse2::s_LastMode = Mouse2::Mode::Regular; }
    // The scene's depth is written while staging is open, so the blade already has it at creation,
    // as in a loaded scene. That lets a test see creation replace it with the blade's own z.
    game::BladeCursorFollow* MakeBlade(Vector3 at, float sceneTargetZ = 0.0f) {
        engine.BeginStaging();
        SceneObject* blade = SceneObject::Create("Blade");
        blade->transform().SetPosition(at);
        auto* follow = blade->AddComponent<game::BladeCursorFollow>();
        follow->targetZ = sceneTargetZ;
        engine.EndStaging();
        return follow;
    }
    // The button list must be filled before staging ends: the registrar has done its registration
    // by the time this returns, with no frame needed in between.
    game::ForceRegularOnButtons_RegisterToMouse2* MakeRegistrar() {
        engine.BeginStaging();
        auto* r = SceneObject::Create("Registrar")->AddComponent<game::ForceRegularOnButtons_RegisterToMouse2>();
        r->buttons = {button};
        engine.EndStaging();
        return r;
    }
};

TEST(BladeCursorFollow, FollowsAHeldPointerOnItsStartingDepth) {
    PointerScene s;
    // The depth written in the scene gives way to the blade's own.
    auto* follow = s.MakeBlade({0, 0, 2}, 5.0f);
    // The scene said 5, but the blade stands at z = 2, and that wins.
    EXPECT_FLOAT_EQ(follow->targetZ, 2.0f);
    Input& in = Input::Get();

    // ScreenOf turns the world point into a pixel. Mapping that pixel back at depth 2 has to give
    // x = 1.5 and y = 1.0 again; another depth could land elsewhere.
    in.PointerMove(s.ScreenOf({1.5f, 1.0f, 2.0f}));
    s.Frame();
    EXPECT_NEAR(follow->transform().position().x, 0.0f, 1e-4f) << "not held: no position";

    in.PointerDown(0);
    s.Frame();
    const Vector3 p = follow->transform().position();
    EXPECT_NEAR(p.x, 1.5f, 1e-3f);
    EXPECT_NEAR(p.y, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
}

TEST(BladeCursorFollow, TouchesThatEndedAndRegularZonesDoNotMoveIt) {
    PointerScene s;
    auto* follow = s.MakeBlade({0, 0, 0});
    Input& in = Input::Get();

    // A touch that ends this frame is not a position.
    in.TouchBegin(3, s.ScreenOf({1, 0, 0}));
    s.Frame();
    EXPECT_NEAR(follow->transform().position().x, 1.0f, 1e-3f);
    // The touch ends at x = 2 while the blade is at x = 1. If the ending position counted, the
    // blade would jump to 2 in this frame.
    in.TouchEnd(3, s.ScreenOf({2, 0, 0}));
    s.Frame();
    EXPECT_NEAR(follow->transform().position().x, 1.0f, 1e-3f);
    s.Frame();

    // Over a registered button the manager reports scissors inactive: the blade stays.
    s.MakeRegistrar();
    // The middle of the fixture's button, in pixels.
    const Vector2 overButton{960 - 700, 540};
    in.PointerMove(overButton);
    in.PointerDown(0);
    s.Frame();
    EXPECT_FALSE(s.manager->IsScissorActive());
    EXPECT_NEAR(follow->transform().position().x, 1.0f, 1e-3f);

    // Without scissors required it follows there too.
    follow->requireScissorMode = false;
    // Pointer and zone are unchanged; only the requirement is dropped, so the move to the far left
    // shows that the zone check alone had held the blade.
    s.Frame();
    EXPECT_LT(follow->transform().position().x, -3.0f);
}

// A swipe cuts a thread that it crossed between two frames, however far the finger went in one
// frame; a finger lifted and put down on the other side crosses nothing. While it cuts, the
// blade's picture is the one pair of scissors on screen (the pointer's look is hidden), and when
// the finger lifts the picture goes: no blade stays behind where the cut ended.
TEST(BladeCursorFollow, ASwipeCutsWhatItCrossedAtAnySpeedAndOneScissorsShows) {
    // An empty stroke list selects the two-finger sequence in the loop below instead of a
    // single-finger swipe.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> strokes;  // x of each frame's touch, one list per stroke
        bool cut;
    } cases[] = {
        {"fast swipe across in one frame", {{-3.0f, 3.0f}}, true},
        {"slow swipe across", {{-3.0f, -2.0f, -1.0f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 1.0f}}, true},
        {"fast swipe that stops short", {{-3.0f, -0.6f}}, false},
        {"lifted and put down beyond the thread", {{-3.0f, -2.0f}, {2.0f, 3.0f}}, false},
        // Two fingers: the first lifts while a second already rests beyond the thread.
        {"another finger takes over beyond the thread", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerScene s;
        game::BladeCursorFollow* follow = s.MakeBlade({-3, 0, 0});
        s.engine.BeginStaging();
        SceneObject& blade = follow->object();
        // The blade is a trigger sphere of radius 0.1 and the thread a box 0.05 wide at x = 0, so
        // they touch only when the blade's centre is within 0.125 of the thread. The slow swipe
        // samples such positions. The fast one goes from -3 to 3 without any, so its cut has to
        // come from the path between the two frames. Stopping at -0.6 leaves a clear gap.
        blade.AddComponent<RigidBody>()->SetKinematic(true);
        auto* sphere = blade.AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetTrigger(true);
        blade.AddComponent<SliceBlade>();
        auto* look = blade.AddComponent<SpriteRenderer>();
        look->SetEnabled(false);
        follow->look = look;
        SceneObject* thread = SceneObject::Create("Thread");
        thread->AddComponent<BoxCollider>()->SetSize({0.05f, 2.0f, 1.0f});
        thread->AddComponent<RigidBody>()->SetKinematic(true);
        auto* breakable = thread->AddComponent<BreakableBody>();
        s.engine.EndStaging();
        s.Frame();
        // The fixture gave the manager only the rectangle; the manager found the image on the same
        // object by itself.
        UiImage* pointer = s.manager->uiCursorImage.Get();
        ASSERT_NE(pointer, nullptr);

        Input& in = Input::Get();
        if (c.strokes.empty()) {
            in.TouchBegin(1, s.ScreenOf({-3, 0, 0}));
            s.Frame();
            in.TouchBegin(2, s.ScreenOf({3, 0, 0}));
            s.Frame();
            // Lifting the first finger hands the blade over to the one resting at x = 3. The blade
            // jumps across the thread from -3 to 3, and that jump must not count as a swipe.
            in.TouchEnd(1, s.ScreenOf({-3, 0, 0}));
            s.Frame(2);
            EXPECT_NEAR(follow->transform().position().x, 3.0f, 1e-3f);  // the second finger's
            in.TouchEnd(2, s.ScreenOf({3, 0, 0}));
            s.Frame();
        }
        for (const std::vector<float>& stroke : c.strokes) {
            in.TouchBegin(1, s.ScreenOf({stroke.front(), 0, 0}));
            s.Frame();
            // Index 0 was the touch-down above, so the moves start at 1. The look is checked
            // during the moves, while the finger is held.
            for (size_t i = 1; i < stroke.size(); ++i) {
                in.TouchMove(1, s.ScreenOf({stroke[i], 0, 0}));
                s.Frame();
                EXPECT_TRUE(look->enabled());
                EXPECT_FALSE(pointer->enabled());
            }
            in.TouchEnd(1, s.ScreenOf({stroke.back(), 0, 0}));
            // After the lift the two pictures swap back: the blade's goes and the pointer's
            // returns. In the fourth case the next stroke then starts at x = 2, and the gap from
            // -2 to 2 must leave the thread whole.
            s.Frame(2);
            EXPECT_FALSE(look->enabled());
            EXPECT_TRUE(pointer->enabled());
        }
        EXPECT_EQ(breakable->demolished(), c.cut);
    }
}

TEST(ForceRegularOnButtons, OnlyTheFirstRegistrarAddsAndItsDisableTakesTheButtonOut) {
    PointerScene s;
    // A reference to the manager's own list, so later changes by the registrars show up here
    // directly.
    auto& zones = *s.manager->Field<std::vector<Ref<UiRect>>>("disableZones");
    auto* first = s.MakeRegistrar();
    auto* second = s.MakeRegistrar();
    // Both registrars name the same button. The second finds its rectangle already listed and adds
    // nothing, so it also has nothing to take out later.
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].Get(), s.button->GetComponent<UiRect>());

    first->SetEnabled(false);
    EXPECT_TRUE(zones.empty()) << "the second never added it, so nothing holds it any more";
    second->SetEnabled(false);
    EXPECT_TRUE(zones.empty());

    // A rectangle that was in the list before is neither added nor removed.
    zones.emplace_back(s.button->GetComponent<UiRect>());
    // On enabling, the registrar sees the entry placed by hand and does not claim it; on disabling
    // it therefore leaves it alone, and the count stays 1.
    second->SetEnabled(true);
    second->SetEnabled(false);
    EXPECT_EQ(zones.size(), 1u);
}

TEST(ForceRegularOnButtons, AButtonsTargetGraphicIsTheZone) {
    PointerScene s;
    SceneObject* art = SceneObject::Create("Art");
    art->transform().SetParent(&s.button->transform(), false);
    art->AddComponent<UiRect>();
    // Set before the registrar is made, because the rectangle is chosen at registration. The
    // graphic's rectangle is used in place of the button's own, not in addition to it.
    s.button->targetGraphic = art->AddComponent<UiImage>();
    s.MakeRegistrar();
    const auto& zones = *s.manager->Field<std::vector<Ref<UiRect>>>("disableZones");
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].Get(), art->GetComponent<UiRect>());
}

TEST(MouseHoverLight, LightsWhileHoveredUnlessItsButtonIsOff) {
    PointerScene s;
    s.engine.BeginStaging();
    SceneObject* marker = SceneObject::Create("Marker");
    auto* hover = s.button->object().AddComponent<game::MouseHoverLight>();
    hover->lightObject = marker;
    hover->relatedButton = s.button;
    s.engine.EndStaging();
    s.Frame();
    EXPECT_FALSE(marker->activeSelf()) << "off before the first frame";
    // The handlers are called directly, so the result does not depend on where the pointer is or
    // on how the UI routes events.
    hover->OnPointerEnter(PointerEvent{});
    EXPECT_TRUE(marker->activeSelf());
    hover->OnPointerExit(PointerEvent{});
    EXPECT_FALSE(marker->activeSelf());
    // The button's state is read when the pointer enters, so switching it off after creation is
    // enough to keep the light dark.
    s.button->interactable = false;
    hover->OnPointerEnter(PointerEvent{});
    EXPECT_FALSE(marker->activeSelf());
}

TEST(ClickableCollider, APressOnItsColliderCallsBack) {
    PointerScene s;
    s.engine.BeginStaging();
    SceneObject* box = SceneObject::Create("Box");
    box->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    auto* clickable = box->AddComponent<game::ClickableCollider>();
    s.engine.EndStaging();
    int clicks = 0;
    clickable->onClicked.AddListener([&] { ++clicks; });
    Input& in = Input::Get();
    // The box reaches 0.5 to either side of the origin: a press at x = 0 hits it, and the later
    // one at x = 4 misses.
    in.PointerMove(s.ScreenOf({0, 0, 0}));
    in.PointerDown(0);
    s.Frame();
    EXPECT_EQ(clicks, 1);
    // The release gets a frame of its own, so the next PointerDown counts as a new press and not
    // as the old one still held.
    in.PointerUp(0);
    in.PointerMove(s.ScreenOf({4, 0, 0}));
    s.Frame();
    in.PointerDown(0);
    s.Frame();
    EXPECT_EQ(clicks, 1) << "a press beside it";
}

TEST(Mouse, SetsTheSystemCursorByModeZoneAndScreen) {
    PointerScene s;
    // The manager also controls the system cursor's visibility; it is switched off so that only
    // the component under test has a say.
    s.manager->SetEnabled(false);
    s.engine.BeginStaging();
    auto* legacy = SceneObject::Create("Mouse")->AddComponent<game::Mouse>();
    legacy->MouseCursorTexture = Texture::Make(32, 32);
    legacy->ScissorTexture = Texture::Make(48, 48);
    legacy->ThreadTexture = Texture::Make(40, 40);
    // The null entry comes first on purpose: it has to be skipped without ending the search, or
    // the button behind it would not be found.
    legacy->disableZones = {nullptr, s.button->GetComponent<UiRect>()};
    s.engine.EndStaging();
    struct Case {
        const char* name;
        game::Mouse::Mode mode;
        Vector2 pointer;
        std::shared_ptr<Texture> game::Mouse::*image;  // nullptr: the system's own arrow
        bool software;
    };
    const Vector2 middle{960, 540}, overButton{960 - 700, 540};
    const Case cases[] = {
        {"regular", game::Mouse::Mode::Regular, middle, &game::Mouse::MouseCursorTexture, false},
        {"scissor drawn by the game", game::Mouse::Mode::Scissor, middle, &game::Mouse::ScissorTexture, true},
        {"thread drawn by the game", game::Mouse::Mode::Thread, middle, &game::Mouse::ThreadTexture, true},
        {"scissor over a zone", game::Mouse::Mode::Scissor, overButton, &game::Mouse::MouseCursorTexture, false},
        {"off the screen", game::Mouse::Mode::Scissor, {-5, 300}, nullptr, false},
        {"past the right edge", game::Mouse::Mode::Regular, {1921, 300}, nullptr, false},
    };
    // One component serves all cases. Each case sets both mode and pointer, so nothing is left
    // over from the one before. The screen is 1920 wide, so x = 1921 and x = -5 both fall outside
    // and give the system arrow whatever the mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        legacy->mode = c.mode;
        Input::Get().PointerMove(c.pointer);
        s.Frame();
        const auto& cursor = Input::Get().cursorImage();
        EXPECT_EQ(cursor.image, c.image ? std::static_pointer_cast<Asset>(legacy->*c.image) : nullptr);
        EXPECT_EQ(cursor.software, c.software);
        EXPECT_EQ(cursor.hotspot, Vector2::Zero());
    }
}

}  // namespace
