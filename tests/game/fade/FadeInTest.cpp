/*
 * Steps the routines of FadeIn and MoveAndScale frame by frame in a test scene and checks the
 * positions, scales and alphas they leave behind. The routines are started on a separate caller
 * component, so a fade can begin while the object that owns it is inactive. Starting a routine
 * already runs it up to its first wait, which is why several checks follow the start with no frame
 * between. Durations are checked by counting frames, with 0.5 s taken as 30 frames and one frame
 * of tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/fade/FadeIn.h"
#include "game/fade/MoveAndScale.h"
#include "host/core/Engine.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"
#include "tests/game/GameScene.h"

namespace fadeintest {

// Owns the routines under test, as pinholes and sequences do.
class FadeInCaller final : public host::Component {
    HOST_COMPONENT(FadeInCaller, host::Component)
};
HOST_REGISTER_COMPONENT(FadeInCaller, 0) {}

}  // namespace fadeintest

using namespace host;
using game::FadeIn;
using game::MoveAndScale;

namespace {

using gametest::kFrame;

// The base scene is constructed before the members, so it is set up by the time the initialiser
// below creates the caller object in it.
struct Fixture : gametest::GameScene {
    fadeintest::FadeInCaller* caller = SceneObject::Create("caller")->AddComponent<fadeintest::FadeInCaller>();
    // Frames until the routine has ended (bounded).
    int RunToEnd(RoutineHandle h, int limit = 1000) {
        // Counts just the frames stepped here, so the step that StartRoutine itself ran is not
        // included, and a routine that has already ended gives 0. A result equal to the limit can
        // mean that the routine is still running; the limit keeps a stuck routine from hanging the
        // test.
        int frames = 0;
        while (h.IsRunning() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

// Rounds to three decimals so that float sums such as p0 + d + d can be compared with EXPECT_EQ.
// Both sides of a comparison have to go through it, or the unrounded side would differ in its last
// bits.
Vector3 Near(Vector3 v) { return {std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000, std::round(v.z * 1000) / 1000}; }

// Runs the same component twice per case, because the first two cases end their first run at the
// same place, p0 + d. The second run separates them: back to p0 + d with the reset, on to p0 + 2d
// without it.
TEST(MoveAndScale, RunsFromTheInitialPlacementByTheDelta) {
    struct Case {
        const char* name;
        bool relative, reset, affectY, stay;
        Vector3 firstPos, secondPos;
        Vector3 secondScale;
    };
    // The test does not assign deltaLocalPos or the scale change, so d and the scales in the table
    // have to match the component's defaults. Changing a default means changing this table.
    const Vector3 d{-6.45f, 10.46f, 5.5f};
    const Vector3 p0{1, 2, 3};
    // The scale change is added, not multiplied: one run gives 1 - 0.227 = 0.773 and two runs
    // without a reset give 1 - 2 * 0.227 = 0.546, where multiplying would give about 0.598. With
    // affectY off, the y scale stays at 1 as well as the y position.
    const Case cases[] = {
        {"defaults: both runs end at the same place", true, true, true, true, p0 + d, p0 + d, Vector3{0.773f, 0.773f, 0.773f}},
        {"accumulating", false, false, true, true, p0 + d, p0 + d + d, Vector3{0.546f, 0.546f, 0.546f}},
        {"y not affected", true, true, false, true, {p0.x + d.x, p0.y, p0.z + d.z}, {p0.x + d.x, p0.y, p0.z + d.z},
         Vector3{0.773f, 1.0f, 0.773f}},
        {"back to the start", true, true, true, false, p0, p0, Vector3{1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        SceneObject* icon = SceneObject::Create("icon");
        icon->transform().SetLocalPosition(p0);
        auto* m = icon->AddComponent<MoveAndScale>();
        m->relativeToInitial = c.relative;
        m->resetBeforeEachRun = c.reset;
        m->affectY = c.affectY;
        m->stayAtEnd = c.stay;
        f.Frame();
        RoutineHandle h = f.caller->StartRoutine(m->Run());
        const int frames = f.RunToEnd(h);
        EXPECT_NEAR(frames, 30, 1);  // 0.5 s
        EXPECT_EQ(Near(icon->transform().localPosition()), Near(c.firstPos));
        // Nothing is put back by hand between the runs, so the flags alone decide where this one
        // begins.
        f.RunToEnd(f.caller->StartRoutine(m->Run()));
        EXPECT_EQ(Near(icon->transform().localPosition()), Near(c.secondPos));
        EXPECT_EQ(Near(icon->transform().localScale()), Near(c.secondScale));
    }
}

TEST(MoveAndScale, EasesWithSmoothstep) {
    Fixture f;
    SceneObject* icon = SceneObject::Create("icon");
    auto* m = icon->AddComponent<MoveAndScale>();
    m->deltaLocalPos = {10, 0, 0};
    m->duration = 10 * kFrame;
    f.Frame();
    f.caller->StartRoutine(m->Run());
    // The start has already added one frame of time, so four more steps make five of ten. With u =
    // 0.5 the easing gives 3 * 0.25 - 2 * 0.125 = 0.5, hence x = 5. A linear ease would give the
    // same value here, so the next step is the one that tells them apart.
    for (int i = 0; i < 4; ++i) f.Frame();  // t = 5 frames: half-way
    EXPECT_NEAR(icon->transform().localPosition().x, 5.0f, 1e-3f);
    f.Frame();  // t = 0.6: 3u^2 - 2u^3 = 0.648
    EXPECT_NEAR(icon->transform().localPosition().x, 6.48f, 1e-3f);
}

TEST(FadeIn, FadesOwnObjectAndExtrasInThenRunsTheMove) {
    Fixture f;
    SceneObject* icon = SceneObject::Create("icon");
    icon->SetActive(false);
    auto* sprite = icon->AddComponent<SpriteRenderer>();
    auto* fader = icon->AddComponent<FadeIn>();
    auto* mover = icon->AddComponent<MoveAndScale>();
    mover->deltaLocalPos = {1, 0, 0};
    SceneObject* label = SceneObject::Create("label");
    label->SetActive(false);
    SceneObject* labelChild = SceneObject::Create("text");
    labelChild->transform().SetParent(&label->transform());
    auto* text = labelChild->AddComponent<UiText>();
    auto* group = label->AddComponent<CanvasGroup>();
    // The label is covered twice: its own CanvasGroup and the text on its child both have to fade.
    // The null entry has to be skipped.
    fader->extraTexts = {label, nullptr};
    fader->fadeTime = 0.5f;
    f.Frame();

    RoutineHandle h = f.caller->StartRoutine(fader->FadeInCoroutine());
    // No frame has been stepped yet, so activation and the first low alpha come from the starting
    // step. The bound of 0.01 instead of exactly 0 leaves room for the time that this step may
    // already have added.
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_TRUE(label->activeSelf());
    EXPECT_LT(sprite->color.a, 0.01f);
    EXPECT_LT(text->color.a, 0.01f);
    EXPECT_LT(group->alpha, 0.01f);
    int fadeFrames = 0;
    // The cap of 100 frames ends the loop if the alpha does not reach 1; the frame count below
    // then fails.
    while (sprite->color.a < 1.0f && fadeFrames < 100) {
        EXPECT_FLOAT_EQ(icon->transform().localPosition().x, 0.0f);  // the move waits for the fade
        f.Frame();
        ++fadeFrames;
    }
    EXPECT_NEAR(fadeFrames, 30, 1);
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // The same handle covers both parts, so the routine ends with the move and not with the fade.
    // The count starts after the fade and shows the mover's default 0.5 s.
    EXPECT_NEAR(f.RunToEnd(h), 30, 1);
    EXPECT_FLOAT_EQ(icon->transform().localPosition().x, 1.0f);
}

TEST(FadeIn, ActivationFlagsAreHonoured) {
    Fixture f;
    SceneObject* own = SceneObject::Create("own");
    own->SetActive(false);
    auto* fader = own->AddComponent<FadeIn>();
    fader->autoActivateOnFadeIn = false;
    SceneObject* other = SceneObject::Create("other");
    other->SetActive(false);
    f.Frame();
    // The caller starts the fade of another object while the fader's own object is inactive.
    fader->autoActivateExternalOnFadeIn = false;
    // Run to its end, so that this fade is over before the flag changes and the next one starts on
    // the same object.
    f.RunToEnd(f.caller->StartRoutine(fader->FadeInCoroutine(other)));
    EXPECT_FALSE(other->activeSelf());
    fader->autoActivateExternalOnFadeIn = true;
    f.caller->StartRoutine(fader->FadeInCoroutine(other));
    // Checked without stepping a frame: the target has to be active as soon as the fade starts.
    EXPECT_TRUE(other->activeSelf());
    f.caller->StartRoutine(fader->FadeInCoroutine());
    // The two flags are separate: the one for external targets is on by now, yet the fader's own
    // object stays inactive because autoActivateOnFadeIn is still false.
    EXPECT_FALSE(own->activeSelf());
}

TEST(FadeIn, FadeOutOfATargetWithoutElementsWaitsTheFadeTime) {
    Fixture f;
    auto* fader = SceneObject::Create("fader")->AddComponent<FadeIn>();
    SceneObject* bare = SceneObject::Create("bare");
    bare->transform().SetLocalPosition({1, 2, 3});
    f.Frame();
    EXPECT_NEAR(f.RunToEnd(f.caller->StartRoutine(fader->FadeOutCoroutine(bare))), 90, 1);  // 1.5 s
    EXPECT_TRUE(bare->activeSelf());
    // A target with nothing to fade does not get a CanvasGroup added, and it stays active after
    // the fade-out.
    EXPECT_EQ(bare->GetComponent<CanvasGroup>(), nullptr);
}

// The group fades run their whole time even with nothing to write: an icon without graphics
// starts its move only once its fade-in time has passed.
TEST(FadeIn, GroupFadesWithoutElementsStillTakeTheFadeTime) {
    for (bool fadeIn : {true, false}) {
        SCOPED_TRACE(fadeIn ? "fade-in, then the move" : "fade-out");
        Fixture f;
        SceneObject* icon = SceneObject::Create("icon");
        auto* fader = icon->AddComponent<FadeIn>();
        fader->fadeTime = 1.0f;
        MoveAndScale* mover = fadeIn ? icon->AddComponent<MoveAndScale>() : nullptr;
        if (mover) mover->deltaLocalPos = {1, 0, 0};
        f.Frame();
        RoutineHandle h = f.caller->StartRoutine(fadeIn ? fader->FadeInCoroutine() : fader->FadeOutCoroutine());
        // 55 of the 60 frames that 1 s takes: late enough to catch a fade that gives up early for
        // lack of elements, and early enough that the move must not have begun.
        for (int i = 0; i < 55; ++i) f.Frame();
        EXPECT_TRUE(h.IsRunning());
        EXPECT_FLOAT_EQ(icon->transform().localPosition().x, 0.0f);
        f.RunToEnd(h);
        EXPECT_FLOAT_EQ(icon->transform().localPosition().x, fadeIn ? 1.0f : 0.0f);
    }
}

TEST(FadeIn, FadeOutOfATargetRespectsIncludeChildrenAndDeactivatesNothing) {
    for (bool includeChildren : {true, false}) {
        SCOPED_TRACE(includeChildren);
        Fixture f;
        auto* fader = SceneObject::Create("fader")->AddComponent<FadeIn>();
        fader->includeChildren = includeChildren;
        SceneObject* root = SceneObject::Create("root");
        auto* rootImage = root->AddComponent<UiImage>();
        SceneObject* child = SceneObject::Create("child");
        child->transform().SetParent(&root->transform());
        // Inactive on purpose: with includeChildren set, the fade has to reach children that are
        // switched off too.
        child->SetActive(false);
        auto* childSprite = child->AddComponent<SpriteRenderer>();
        f.Frame();
        f.RunToEnd(f.caller->StartRoutine(fader->FadeOutCoroutine(root)));
        EXPECT_FLOAT_EQ(rootImage->color.a, 0.0f);
        // With includeChildren off, the sprite keeps its alpha of 1 while the root's own image
        // still goes to 0.
        EXPECT_FLOAT_EQ(childSprite->color.a, includeChildren ? 0.0f : 1.0f);
        EXPECT_TRUE(root->activeSelf());
    }
}

TEST(FadeIn, StopsOnGameTimePause) {
    Fixture f;
    SceneObject* icon = SceneObject::Create("icon");
    auto* sprite = icon->AddComponent<SpriteRenderer>();
    auto* fader = icon->AddComponent<FadeIn>();
    Time::SetScale(0.0f);
    f.Frame();
    RoutineHandle h = f.caller->StartRoutine(fader->FadeOutCoroutine());
    // More than twice the 90 frames that the default fade time of 1.5 s takes, so a routine
    // running on real time would have finished. At scale 0 no game time is added and the alpha
    // stays at exactly 1.
    for (int i = 0; i < 200; ++i) f.Frame();
    EXPECT_TRUE(h.IsRunning());
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
}

}  // namespace
