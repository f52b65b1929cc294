#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "host/ui/OnScreenJoystick.h"
#include "host/ui/PointerEvent.h"
#include "host/ui/RectMask.h"
#include "host/ui/UiButton.h"
#include "tests/ui/UiTestScene.h"

namespace uitest {

// Writes every pointer hook it receives as "object:hook".
class HookLog final : public host::Component {
    HOST_COMPONENT(HookLog, host::Component)
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    void OnPointerEnter(const host::PointerEvent&) override { Add("enter"); }
    void OnPointerExit(const host::PointerEvent&) override { Add("exit"); }
    void OnPointerDown(const host::PointerEvent&) override { Add("down"); }
    void OnPointerUp(const host::PointerEvent&) override { Add("up"); }
    void OnPointerClick(const host::PointerEvent&) override { Add("click"); }

private:
    void Add(const char* hook) { Lines().push_back(object().name() + ":" + hook); }
};

HOST_REGISTER_COMPONENT(HookLog, 0) {}

}  // namespace uitest

using namespace host;
using uitest::HookLog;
using uitest::UiScene;

namespace {

using Names = std::vector<std::string>;

TEST(UiRaycast, TopmostFirstAcrossCanvasesAndHierarchy) {
    UiScene s;
    SceneObject* camObj = SceneObject::Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    Canvas* low = s.MakeCanvas("Low", 0);
    Canvas* high = s.MakeCanvas("High", 5);
    Canvas* noReceiver = s.MakeCanvas("Silent", 100, false);
    Canvas* camCanvas = s.MakeCanvas("CamCanvas", 1000, true, CanvasRenderMode::ScreenCamera);
    camCanvas->camera = cam;

    s.MakeImage(&camCanvas->object(), "behind", {}, {500, 500});
    s.MakeImage(&low->object(), "a", {}, {300, 300});
    UiImage* b = s.MakeImage(&high->object(), "b", {}, {300, 300});
    s.MakeImage(&b->object(), "bChild", {60, 0}, {100, 100});
    s.MakeImage(&high->object(), "b2", {100, 0}, {100, 100});  // later sibling: above bChild
    s.MakeImage(&noReceiver->object(), "silent", {}, {1000, 1000});
    UiImage* decor = s.MakeImage(&high->object(), "decor", {}, {1000, 1000});
    decor->raycastTarget = false;

    EXPECT_EQ(s.HitNames({960 + 100, 540}), (Names{"b2", "bChild", "b", "a", "behind"}));
    EXPECT_EQ(s.HitNames({960, 540}), (Names{"b", "a", "behind"}));
    EXPECT_EQ(s.HitNames({960 + 20, 540}), (Names{"bChild", "b", "a", "behind"}));
    EXPECT_EQ(s.HitNames({960 + 200, 540}), (Names{"behind"}));
    EXPECT_EQ(s.HitNames({10, 10}), Names{});

    // Raising a canvas's sort order changes who is on top.
    low->sortOrder = 6;
    EXPECT_EQ(s.HitNames({960, 540}), (Names{"a", "b", "behind"}));
    // An inactive element is not there at all.
    b->object().SetActive(false);
    EXPECT_EQ(s.HitNames({960 + 100, 540}), (Names{"a", "b2", "behind"}));
}

TEST(UiRaycast, CanvasGroupsAndMasksDecideWhatIsHit) {
    UiScene s;
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    UiImage* under = s.MakeImage(&canvas->object(), "under", {}, {800, 800});
    UiRect* panel = s.MakeRect(&canvas->object(), "panel", {}, {200, 200});
    auto* outer = panel->object().AddComponent<CanvasGroup>();
    panel->object().AddComponent<RectMask>();
    UiImage* wide = s.MakeImage(&panel->object(), "wide", {}, {600, 100});  // wider than the mask
    auto* inner = wide->object().AddComponent<CanvasGroup>();
    (void)under;

    EXPECT_EQ(s.HitNames({960, 540}), (Names{"wide", "under"}));
    EXPECT_EQ(s.HitNames({960 + 200, 540}), (Names{"under"}));  // clipped away by the mask

    struct Case {
        bool outerBlocks, innerBlocks, innerIgnoresParents;
        Names hits;
    };
    const Case cases[] = {
        {false, true, false, {"under"}},
        {true, false, false, {"under"}},
        {false, true, true, {"wide", "under"}},  // a group that ignores its parents
        {true, true, false, {"wide", "under"}},
    };
    for (const Case& c : cases) {
        outer->blocksPointer = c.outerBlocks;
        inner->blocksPointer = c.innerBlocks;
        inner->ignoreParentGroups = c.innerIgnoresParents;
        EXPECT_EQ(s.HitNames({960, 540}), c.hits) << c.outerBlocks << c.innerBlocks << c.innerIgnoresParents;
    }
    // A disabled group has no effect.
    outer->blocksPointer = false;
    outer->SetEnabled(false);
    EXPECT_EQ(s.HitNames({960, 540}), (Names{"wide", "under"}));
}

struct ButtonScene : UiScene {
    Canvas* canvas;
    UiImage* image;
    UiButton* button;
    int clicks = 0;
    ButtonScene() {
        EventSystem::Ensure();
        canvas = MakeCanvas("Canvas", 0);
        image = MakeImage(&canvas->object(), "Button", {}, {200, 100});
        button = image->object().AddComponent<UiButton>();
        button->targetGraphic = image;
        button->fadeDuration = 0;
        button->AddClickListener([this] { ++clicks; });
    }
};

TEST(UiButton, ClickedByATouchAndByTheMouse) {
    ButtonScene s;
    Input& in = s.input();
    // A touch that begins and ends on the button (the quick tap arrives between two frames).
    in.TouchBegin(3, {960, 540});
    in.TouchEnd(3, {965, 545});
    s.Frame();
    EXPECT_EQ(s.clicks, 0);
    EXPECT_TRUE(s.button->pressed());
    s.Frame();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_TRUE(EventSystem::current()->IsPointerOverUi(3));  // still asked in its release frame
    s.Frame();
    EXPECT_FALSE(s.button->hovered());

    // The mouse: press and release over the button.
    in.PointerMove({900, 520});
    s.Frame();
    EXPECT_TRUE(EventSystem::current()->IsPointerOverUi());
    EXPECT_TRUE(s.button->hovered());
    in.PointerDown(0);
    s.Frame();
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(s.clicks, 2);

    // Pressed on the button and released elsewhere, or the other way round: no click.
    in.PointerDown(0);
    s.Frame();
    in.PointerMove({100, 100});
    in.PointerUp(0);
    s.Frame();
    EXPECT_FALSE(EventSystem::current()->IsPointerOverUi());
    in.PointerDown(0);
    s.Frame();
    in.PointerMove({960, 540});
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(s.clicks, 2);
    // A canceled touch never clicks.
    in.TouchBegin(1, {960, 540});
    s.Frame();
    in.TouchCancel(1);
    s.Frame();
    EXPECT_EQ(s.clicks, 2);
    EXPECT_FALSE(s.button->pressed());
}

TEST(UiButton, InteractableFlagsListenersAndTints) {
    ButtonScene s;
    Input& in = s.input();
    auto clickOnce = [&] {
        in.TouchBegin(9, {960, 540});
        in.TouchEnd(9, {960, 540});
        s.Frame();
        s.Frame();
    };
    // Not interactable itself, or through a group: no click, disabled tint.
    s.button->interactable = false;
    clickOnce();
    s.button->interactable = true;
    auto* group = s.canvas->object().AddComponent<CanvasGroup>();
    group->interactable = false;
    clickOnce();
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.image->tint(), s.button->disabledColor);
    group->interactable = true;

    // Listeners added and removed at run time, after the scene-bound calls.
    int second = 0;
    ListenerId id = s.button->AddClickListener([&] { ++second; });
    clickOnce();
    s.button->RemoveClickListener(id);
    clickOnce();
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(second, 1);

    // Hover and press tints, faded over real time.
    s.button->fadeDuration = 0.1f;
    in.PointerMove({960, 540});
    s.Frame();
    Color half = Color::Lerp(s.button->normalColor, s.button->highlightedColor, 1.0f / 6.0f);
    EXPECT_NEAR(s.image->tint().r, half.r, 1e-4f);
    for (int i = 0; i < 6; ++i) s.Frame();
    EXPECT_EQ(s.image->tint(), s.button->highlightedColor);
    in.PointerDown(0);
    for (int i = 0; i < 7; ++i) s.Frame();
    EXPECT_EQ(s.image->tint(), s.button->pressedColor);
    in.PointerUp(0);
    in.PointerMove({10, 10});
    for (int i = 0; i < 7; ++i) s.Frame();
    EXPECT_EQ(s.image->tint(), s.button->normalColor);
}

TEST(EventSystem, HooksGoToTheNearestHandlerAndHoverFollowsTheChain) {
    UiScene s;
    EventSystem::Ensure();
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    UiImage* panel = s.MakeImage(&canvas->object(), "panel", {}, {400, 400});
    panel->object().AddComponent<HookLog>();
    UiImage* icon = s.MakeImage(&panel->object(), "icon", {}, {100, 100});
    UiImage* other = s.MakeImage(&canvas->object(), "other", {300, 0}, {100, 100});
    other->object().AddComponent<HookLog>();
    (void)icon;
    auto& log = HookLog::Lines();
    log.clear();

    Input& in = s.input();
    in.PointerMove({960, 540});  // over the icon, whose parent handles the hooks
    in.PointerDown(0);
    s.Frame();
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(log, (Names{"panel:enter", "panel:down", "panel:up", "panel:click"}));

    log.clear();
    in.PointerMove({960 + 300, 540});  // leaves the panel for another element
    s.Frame();
    EXPECT_EQ(log, (Names{"panel:exit", "other:enter"}));
    EXPECT_EQ(EventSystem::current()->HoveredObject(), &other->object());

    // Pressed on one element, released on another: up goes to the pressed one, no click.
    log.clear();
    in.PointerDown(0);
    s.Frame();
    in.PointerMove({960, 540});
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(log, (Names{"other:down", "other:exit", "panel:enter", "other:up"}));

    // A handler that destroys its own object mid-press does not break delivery.
    log.clear();
    in.PointerDown(0);
    s.Frame();
    Destroy(&panel->object());
    in.PointerUp(0);
    s.Frame();
    s.Frame();
    EXPECT_EQ(log, (Names{"panel:down"}));
    EXPECT_FALSE(EventSystem::current()->IsPointerOverUi());
}

TEST(OnScreenJoystick, DragsGiveHorizontalValuesWithADeadZone) {
    UiScene s;
    EventSystem::Ensure();
    Canvas* canvas = s.MakeCanvas("Canvas", 0);
    UiImage* pad = s.MakeImage(&canvas->object(), "Joystick", {-660, -240}, {200, 200});  // centred at (300, 300)
    auto* stick = pad->object().AddComponent<OnScreenJoystick>();
    UiRect* handle = s.MakeRect(&pad->object(), "Handle", {}, {80, 80});
    stick->handle = handle;
    stick->deadZone = 0.1f;
    Input& in = s.input();

    in.TouchBegin(2, {300, 300});
    s.Frame();
    EXPECT_TRUE(stick->dragging());
    EXPECT_EQ(stick->Horizontal(), 0.0f);

    struct Case {
        Vector2 at;
        float horizontal;
    };
    const float diag = (0.70710678f - 0.1f) / 0.9f;
    const Case cases[] = {
        {{400, 300}, 1.0f},           // the edge
        {{350, 300}, 0.4f / 0.9f},    // half way, less the dead zone
        {{305, 300}, 0.0f},           // inside the dead zone
        {{200, 300}, -1.0f},
        {{600, 300}, 1.0f},           // far beyond the edge: limited
        {{400, 400}, diag},           // diagonal: the offset is limited to length 1
        {{300, 390}, 0.0f},           // straight up
    };
    for (const Case& c : cases) {
        in.TouchMove(2, c.at);
        s.Frame();
        EXPECT_NEAR(stick->Horizontal(), c.horizontal, 1e-4f) << c.at.x << "," << c.at.y;
    }
    in.TouchMove(2, {350, 300});
    s.Frame();
    EXPECT_NEAR(handle->anchoredPosition.x, 50.0f, 1e-3f);  // the handle follows the drag
    in.TouchEnd(2, {350, 300});
    s.Frame();
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->Horizontal(), 0.0f);
    s.Frame();
    EXPECT_EQ(handle->anchoredPosition.x, 0.0f);

    // The mouse drives it the same way; a second pointer does not take it over.
    in.PointerMove({300, 300});
    in.PointerDown(0);
    s.Frame();
    in.PointerMove({250, 300});
    in.TouchBegin(5, {400, 300});
    s.Frame();
    EXPECT_NEAR(stick->Horizontal(), -0.4f / 0.9f, 1e-4f);
    in.PointerUp(0);
    in.TouchEnd(5, {400, 300});
    s.Frame();
    s.Frame();
    EXPECT_EQ(stick->Horizontal(), 0.0f);

    // Two fingers on it: when the driving one lifts, the other, still down, takes it over; when
    // both lift in one frame, the drag ends.
    in.TouchBegin(7, {350, 300});
    s.Frame();
    in.TouchBegin(8, {250, 300});
    s.Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.4f / 0.9f, 1e-4f);
    in.TouchEnd(7, {350, 300});
    s.Frame();
    EXPECT_TRUE(stick->dragging());
    EXPECT_NEAR(stick->Horizontal(), -0.4f / 0.9f, 1e-4f);
    in.TouchBegin(9, {400, 300});
    s.Frame();
    in.TouchEnd(8, {250, 300});
    in.TouchEnd(9, {400, 300});
    s.Frame();
    EXPECT_FALSE(stick->dragging());
    s.Frame();
    EXPECT_EQ(stick->Horizontal(), 0.0f);

    // A drag whose release never arrives (the event system went away) ends with its touch.
    in.TouchBegin(6, {400, 300});
    s.Frame();
    EventSystem* es = EventSystem::current();
    es->SetEnabled(false);
    in.TouchEnd(6, {400, 300});
    s.Frame();
    s.Frame();
    EXPECT_FALSE(stick->dragging());
    es->SetEnabled(true);

    // Not dragged: a value set directly wins, then the keyboard axis.
    in.KeyDown(Key::RightArrow);
    for (int i = 0; i < 30; ++i) s.Frame();
    EXPECT_FLOAT_EQ(stick->Horizontal(), 1.0f);
    in.SetJoystick(-0.25f);
    s.Frame();
    EXPECT_FLOAT_EQ(stick->Horizontal(), -0.25f);
    stick->useKeyboardAxis = false;
    in.SetJoystick(0);
    s.Frame();
    EXPECT_EQ(stick->Horizontal(), 0.0f);
}

}  // namespace
