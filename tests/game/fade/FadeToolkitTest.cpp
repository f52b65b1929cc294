/*
 * Checks the toolkit's fade routines for images, texts, canvas groups and whole objects, along
 * with its easing and its material helpers. The routine tests set up objects in a scene, start a
 * routine on a host component and compare alphas after a known number of frames. A timed fade adds
 * one frame of time and writes during the start itself, so after n further frames it stands at
 * step n + 1. The material tests need no scene and call the helpers directly on materials they
 * create.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/fade/FadeToolkit.h"
#include "host/core/Engine.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"
#include "tests/game/GameScene.h"

namespace fadetest {

// Owns the routines under test.
class FadeTestHost final : public host::Component {
    HOST_COMPONENT(FadeTestHost, host::Component)
};
HOST_REGISTER_COMPONENT(FadeTestHost, 0) {}

}  // namespace fadetest

using namespace host;
namespace fade = game::fade;

namespace {

using gametest::kFrame;

struct FadeScene : gametest::GameScene {
    fadetest::FadeTestHost* host = SceneObject::Create("host")->AddComponent<fadetest::FadeTestHost>();
    // Takes the routine by value and moves it into the host, so the test keeps just the handle to
    // see whether it is still running.
    RoutineHandle Start(Routine r) { return host->StartRoutine(std::move(r)); }
};

// Sets the time base and the easing and leaves the other fields of FadeStyle, such as liveColor
// and stopWhen, at their defaults. Tests that need those set them on the returned value.
fade::FadeStyle Style(bool unscaled, fade::Easing easing = fade::Easing::SmoothStep) {
    fade::FadeStyle s;
    s.unscaledTime = unscaled;
    s.easing = easing;
    return s;
}

TEST(FadeToolkit, DurationZeroShowsTheTargetAtOnceAndEndsOneFrameLater) {
    FadeScene s;
    UiImage* image = SceneObject::Create("img")->AddComponent<UiImage>();
    image->color = {0.2f, 0.4f, 0.6f, 1.0f};
    s.Frame();
    RoutineHandle h = s.Start(fade::FadeImageToAlpha(image, 0.25f, 0.0f, Style(true)));
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);
    // The target is already written, but the routine waits one more frame before it ends. Canvas
    // group fades differ: with duration 0 they end in the starting step.
    EXPECT_TRUE(h.IsRunning());
    s.Frame();
    EXPECT_FALSE(h.IsRunning());
    // Red, green and blue have to come through unchanged; a fade touches the alpha alone.
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
}

TEST(FadeToolkit, GameTimeStandsStillAtTimeScaleZeroRealTimeDoesNot) {
    struct Case {
        bool unscaled;
        bool done;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.unscaled ? "real time" : "game time");
        FadeScene s;
        UiText* text = SceneObject::Create("txt")->AddComponent<UiText>();
        Time::SetScale(0.0f);
        s.Frame();
        RoutineHandle h = s.Start(fade::FadeTextToAlpha(text, 0.0f, 0.5f, Style(c.unscaled)));
        // 60 frames are twice what 0.5 s needs, so the real-time fade has ended by now, while the
        // game-time fade has gained nothing at scale 0 and still shows alpha 1.
        for (int i = 0; i < 60; ++i) s.Frame();
        EXPECT_EQ(!h.IsRunning(), c.done);
        EXPECT_FLOAT_EQ(text->color.a, c.done ? 0.0f : 1.0f);
        Time::SetScale(1.0f);
        // With the scale back at 1, the game-time fade goes on from where it stood and finishes
        // within these frames. The real-time one is over and must keep its 0.
        for (int i = 0; i < 60; ++i) s.Frame();
        EXPECT_FALSE(h.IsRunning());
        EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    }
}

TEST(FadeToolkit, FadeStepsFollowTheEasedProgressOfItsTimeBase) {
    FadeScene s;
    UiImage* image = SceneObject::Create("img")->AddComponent<UiImage>();
    s.Frame();
    // Linear over 6 frames: each step adds one frame of time before it writes.
    s.Start(fade::FadeImageToAlpha(image, 0.0f, 6 * kFrame, Style(false, fade::Easing::Linear)));
    EXPECT_NEAR(image->color.a, 5.0f / 6.0f, 1e-4f);
    s.Frame();
    s.Frame();
    // The start wrote step one and the two frames add steps two and three, so the alpha is 1 -
    // 3/6.
    EXPECT_NEAR(image->color.a, 3.0f / 6.0f, 1e-4f);
}

TEST(FadeToolkit, StartOverrideIsClamped) {
    struct Case {
        float override_;
        float target;
        float expectedStart;
    };
    for (Case c : {Case{1.5f, 0.0f, 1.0f}, Case{-1.0f, 1.0f, 0.0f}, Case{0.4f, 1.0f, 0.4f}}) {
        SCOPED_TRACE(c.override_);
        FadeScene s;
        UiImage* image = SceneObject::Create("img")->AddComponent<UiImage>();
        image->color.a = 0.7f;
        s.Frame();
        // Over 100 s the first step moves the alpha by far less than the tolerance, so the value
        // read next is in effect the start value. The image's own 0.7 would show if the override
        // were ignored.
        s.Start(fade::FadeImageToAlpha(image, c.target, 100.0f, Style(true), c.override_));
        EXPECT_NEAR(image->color.a, c.expectedStart, 1e-4f);
    }
}

TEST(FadeToolkit, Ease01UsesSmoothstepWithoutKeysAndClampsTheCurve) {
    Curve empty;
    // A straight line from -1 to 2, so its value is -1 + 3k: k = 0.1 gives -0.7, clamped to 0; k =
    // 0.5 gives 0.5, left as it is; k = 0.9 gives 1.7, clamped to 1.
    Curve wild = Curve::Linear(0.0f, -1.0f, 1.0f, 2.0f);
    struct Case {
        const Curve* curve;
        float k;
        float expected;
    };
    // Without keys, k = 0.25 gives 3/16 - 2/64 = 0.15625, for a null curve and an empty one alike.
    // The case k = 2 shows that the progress is clamped before easing, since the bare polynomial
    // would give 12 - 16 = -4.
    for (Case c : {Case{nullptr, 0.25f, 0.15625f}, Case{&empty, 0.25f, 0.15625f}, Case{&empty, 2.0f, 1.0f},
                   Case{&wild, 0.1f, 0.0f}, Case{&wild, 0.5f, 0.5f}, Case{&wild, 0.9f, 1.0f}}) {
        EXPECT_NEAR(fade::Ease01(c.curve, c.k), c.expected, 1e-5f) << c.k;
    }
}

TEST(FadeToolkit, CanvasGroupsTakeInputOnlyAboveTheThreshold) {
    struct Case {
        float to;
        bool input;
    };
    // The two middle values pin down the threshold: a group at exactly 0.001 still takes no input,
    // one at 0.002 does.
    for (Case c : {Case{0.0f, false}, Case{0.001f, false}, Case{0.002f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.to);
        FadeScene s;
        CanvasGroup* g = SceneObject::Create("g")->AddComponent<CanvasGroup>();
        s.Frame();
        // Duration 0: finished in the step that started it, without waiting a frame.
        RoutineHandle h = s.Start(fade::FadeCanvasGroups({g}, 1.0f, c.to, 0.0f, Style(true)));
        EXPECT_FALSE(h.IsRunning());
        EXPECT_FLOAT_EQ(g->alpha, c.to);
        EXPECT_EQ(g->interactable, c.input);
        EXPECT_EQ(g->blocksPointer, c.input);
    }
}

TEST(FadeToolkit, CanvasGroupsIgnoreInputWhileFading) {
    FadeScene s;
    CanvasGroup* g = SceneObject::Create("g")->AddComponent<CanvasGroup>();
    s.Frame();
    // The null entry must be skipped. Fading towards 1 makes the switch visible: input is off from
    // the starting step and comes back on when the fade ends.
    RoutineHandle h = s.Start(fade::FadeCanvasGroups({g, nullptr}, 0.0f, 1.0f, 0.1f, Style(true)));
    EXPECT_FALSE(g->interactable);
    EXPECT_FALSE(g->blocksPointer);
    // 0.1 s is 6 frames, so 10 are enough; the cap keeps a stuck fade from hanging the test.
    for (int i = 0; i < 10 && h.IsRunning(); ++i) s.Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(g->interactable);
    EXPECT_TRUE(g->blocksPointer);
}

TEST(FadeToolkit, TextGroupFadesEachFromItsOwnAlphaAndSkipsMissingEntries) {
    FadeScene s;
    UiText* a = SceneObject::Create("a")->AddComponent<UiText>();
    UiText* b = SceneObject::Create("b")->AddComponent<UiText>();
    a->color.a = 1.0f;
    b->color.a = 0.0f;
    SceneObject* gone = SceneObject::Create("gone");
    UiText* c = gone->AddComponent<UiText>();
    // The reference is taken while the text still exists. The frame after Destroy lets the object
    // go, so the group below receives an entry that once pointed to something, which is a
    // different case from a plain null.
    Ref<UiText> cRef(c);
    Destroy(gone);
    s.Frame();
    s.Start(fade::FadeTextGroup({a, b, cRef}, 0.5f, 6 * kFrame, Style(true, fade::Easing::Linear)));
    // Both go to 0.5 from their own alpha, and one of six steps is done: 1 - 0.5/6 is about 0.917
    // and 0 + 0.5/6 about 0.083. A shared start value would bring the two together at once.
    EXPECT_NEAR(a->color.a, 1.0f - 0.5f / 6.0f, 1e-4f);
    EXPECT_NEAR(b->color.a, 0.5f * 1.0f / 6.0f, 1e-4f);
    for (int i = 0; i < 8; ++i) s.Frame();
    EXPECT_FLOAT_EQ(a->color.a, 0.5f);
    EXPECT_FLOAT_EQ(b->color.a, 0.5f);
}

TEST(FadeToolkit, LiveColourAndStopPredicate) {
    FadeScene s;
    UiText* text = SceneObject::Create("txt")->AddComponent<UiText>();
    text->color = {1, 1, 1, 1};
    s.Frame();
    // Recorded colour: a change made during the fade is overwritten; live colour keeps it.
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        // The previous pass left the alpha at 0 and may have changed red, so both passes need a
        // fresh colour.
        text->color = {1, 1, 1, 1};
        fade::FadeStyle style = Style(true);
        style.liveColor = live;
        RoutineHandle h = s.Start(fade::FadeTextToAlpha(text, 0.0f, 3 * kFrame, style));
        // Changed after the first step has been written, with two of three steps still to come.
        // Those later writes put red back to 1 from the recorded colour, or keep 0.5 when the
        // colour is read live.
        text->color.r = 0.5f;
        for (int i = 0; i < 5 && h.IsRunning(); ++i) s.Frame();
        EXPECT_FLOAT_EQ(text->color.r, live ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    }
    // The stop predicate ends the fade where it is, without the final write.
    bool shutDown = false;
    fade::FadeStyle style = Style(true, fade::Easing::Linear);
    // Captures the flag by reference, so the test can flip it during the fade; shutDown has to
    // outlive the routine that holds this predicate.
    style.stopWhen = [&shutDown] { return shutDown; };
    text->color.a = 1.0f;
    RoutineHandle h = s.Start(fade::FadeTextToAlpha(text, 0.0f, 4 * kFrame, style));
    s.Frame();
    shutDown = true;
    // The start and the first frame made two of four steps, alpha 0.5. This step sees the
    // predicate and ends before it writes; one more write would give 0.25 and a final write 0.
    s.Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_NEAR(text->color.a, 0.5f, 1e-4f);
}

TEST(FadeToolkit, WrapCallsBackAfterTheRoutineOrAtOnceWithoutOne) {
    FadeScene s;
    s.Frame();
    int calls = 0;
    // An empty routine has nothing to wait for, so the callback has to run inside the start,
    // before a frame is stepped.
    s.Start(fade::Wrap(Routine{}, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    RoutineHandle h = s.Start(fade::Wrap(fade::Wait(2 * kFrame, true), [&] { ++calls; }));
    // Still 1: with a real routine the callback is held back until the wait of two frames has
    // ended.
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 4 && h.IsRunning(); ++i) s.Frame();
    EXPECT_EQ(calls, 2);
}

// ---- the transparency switch and material alpha ----

TEST(FadeToolkit, TransparencySwitchByShaderFamily) {
    struct Case {
        const char* shader;
        bool guard;
        bool switched;
        const char* colorProp;
    };
    // The unlit shader is not switched although the guard is on, and the classic lit one is not
    // switched with the guard off. So the switch needs both the guard and a shader it recognises.
    for (Case c : {Case{Shader::kClassicLit, true, true, Shader::kMainColor},
                   Case{Shader::kPipelineLit, true, true, Shader::kBaseColor},
                   Case{Shader::kUnlitColor, true, false, Shader::kMainColor},
                   Case{Shader::kClassicLit, false, false, Shader::kMainColor}}) {
        SCOPED_TRACE(std::string(c.shader) + (c.guard ? "" : " guard off"));
        std::shared_ptr<Material> m = Material::Create(c.shader);
        // Read before the call, so that a material that was not switched can be compared with its
        // earlier state.
        const int queue = m->renderQueue();
        const BlendFactor src = m->srcBlend;
        EXPECT_EQ(fade::TrySetTransparent(m.get(), c.guard), c.switched);
        EXPECT_EQ(m->renderQueue(), c.switched ? RenderQueue::Transparent : queue);
        if (c.switched) {
            EXPECT_EQ(m->blending(), Blending::Alpha);
        } else {
            EXPECT_EQ(m->srcBlend, src);
        }
        // Converted to std::string so that the names are compared by their text and not by
        // pointer.
        if (c.switched && std::string(c.shader) == Shader::kPipelineLit) {
            EXPECT_FLOAT_EQ(m->GetFloat(Shader::kSurfaceType), 1.0f);
            EXPECT_FLOAT_EQ(m->GetFloat(Shader::kDepthWrite), 0.0f);
        }
        if (c.switched && std::string(c.shader) == Shader::kClassicLit) {
            EXPECT_FLOAT_EQ(m->GetFloat(Shader::kRenderingMode), 3.0f);
            EXPECT_FALSE(m->depthWrite);
        }
        // The colour alpha is written whatever the family.
        fade::SetMatAlpha(m.get(), 1.7f);
        // The 1.7 is clamped to 1 before it is written.
        EXPECT_FLOAT_EQ(m->GetColor(c.colorProp).a, 1.0f);
        fade::SetMatAlpha(m.get(), 0.3f);
        EXPECT_FLOAT_EQ(m->GetColor(c.colorProp).a, 0.3f);
    }
    EXPECT_FALSE(fade::TrySetTransparent(nullptr));
    // Recognising the pipeline family by its surface-type property instead of the name.
    std::shared_ptr<Material> custom = Material::Create(Shader::kUnlitColor);
    // The shader name says unlit, so this property is the one sign of the pipeline family. The
    // call without property recognition comes first, because a successful switch changes the
    // property and the queue.
    custom->SetFloat(Shader::kSurfaceType, 0.0f);
    EXPECT_FALSE(fade::TrySetTransparent(custom.get(), true, false));
    EXPECT_TRUE(fade::TrySetTransparent(custom.get(), true, true));
    EXPECT_FLOAT_EQ(custom->GetFloat(Shader::kSurfaceType), 1.0f);
    EXPECT_EQ(custom->renderQueue(), RenderQueue::Transparent);
}

TEST(FadeToolkit, SetMatAlphaTriesTheNamedPropertiesInOrder) {
    std::shared_ptr<Material> m = Material::Create(Shader::kPipelineLit);
    m->SetColor("tint", Color{1, 0, 0, 1});
    fade::MaterialFade how;
    how.firstColorProp = "tint";
    fade::SetMatAlpha(m.get(), 0.5f, how);
    EXPECT_FLOAT_EQ(m->GetColor("tint").a, 0.5f);
    // The first name that the material has takes the alpha and ends the search, so the base colour
    // keeps its 1 although it exists too.
    EXPECT_FLOAT_EQ(m->GetColor(Shader::kBaseColor).a, 1.0f);
    // None of the names: nothing is written.
    how.firstColorProp = "nope";
    how.secondColorProp = "";
    how.tryMainColor = false;
    // This shader does have a main colour, so the alpha staying at 1 shows that tryMainColor =
    // false is respected.
    m = Material::Create(Shader::kUnlitColor);
    fade::SetMatAlpha(m.get(), 0.5f, how);
    EXPECT_FLOAT_EQ(m->GetColor(Shader::kMainColor).a, 1.0f);
}

// ---- the object fade ----

TEST(FadeToolkit, ObjectFadeCollectsEverythingUnderTheObjectInactiveIncluded) {
    FadeScene s;
    SceneObject* root = SceneObject::Create("root");
    SceneObject* child = SceneObject::Create("child");
    child->transform().SetParent(&root->transform());
    child->SetActive(false);
    auto* group = root->AddComponent<CanvasGroup>();
    auto* image = child->AddComponent<UiImage>();
    // Red instead of the default colour, so that the check after the fade can tell whether the
    // colour besides the alpha was kept.
    image->color = {1, 0, 0, 1};
    auto* sprite = child->AddComponent<SpriteRenderer>();
    auto* mesh = root->AddComponent<MeshRenderer>();
    std::shared_ptr<Material> authored = Material::Create(Shader::kClassicLit);
    mesh->SetSharedMaterial(authored);
    s.Frame();

    RoutineHandle h = s.Start(fade::FadeObjectGeneric(root, 1.0f, 0.5f, 0.1f, false, Style(true)));
    // Input is already off after the starting step. At the end it comes back, because the target
    // of 0.5 lies above the input threshold.
    EXPECT_FALSE(group->interactable);
    for (int i = 0; i < 10 && h.IsRunning(); ++i) s.Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_TRUE(group->interactable);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    std::shared_ptr<Material> own = mesh->material();
    // The fade has to work on the renderer's own material instance. Writing to the shared one
    // would turn other renderers that use it transparent as well.
    EXPECT_NE(own, authored);
    EXPECT_FLOAT_EQ(own->GetColor(Shader::kMainColor).a, 0.5f);
    EXPECT_EQ(own->renderQueue(), RenderQueue::Transparent);
    // The authored material is shared by others and stays as it was.
    EXPECT_FLOAT_EQ(authored->GetColor(Shader::kMainColor).a, 1.0f);
    EXPECT_EQ(authored->renderQueue(), RenderQueue::Geometry);
    EXPECT_TRUE(root->activeSelf());  // faded to 0.5: stays active
}

TEST(FadeToolkit, ObjectFadeWithNothingToFadeAddsACanvasGroupAndDeactivatesAtZero) {
    FadeScene s;
    SceneObject* empty = SceneObject::Create("empty");
    s.Frame();
    RoutineHandle h = s.Start(fade::FadeObjectGeneric(empty, 1.0f, 0.0f, 0.0f, false, Style(true)));
    // Looked up before a frame is stepped: with no element to fade, the routine adds the group
    // itself and, at duration 0, writes alpha 0 in its starting step.
    CanvasGroup* added = empty->GetComponent<CanvasGroup>();
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->alpha, 0.0f);
    s.Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(added->interactable);
    // Deactivation comes from reaching 0 with the destroy argument false; the test above ends at
    // 0.5 and its object stays active.
    EXPECT_FALSE(empty->activeSelf());
}

TEST(FadeToolkit, ObjectFadeDestroysOneFrameAfterTheEndWhenAsked) {
    FadeScene s;
    SceneObject* obj = SceneObject::Create("obj");
    obj->AddComponent<SpriteRenderer>();
    // Tells whether the object still exists; after its destruction the raw pointer obj must not be
    // used any more.
    Ref<SceneObject> ref(obj);
    s.Frame();
    s.Start(fade::FadeObjectGeneric(obj, 1.0f, 0.0f, 0.0f, true, Style(true)));
    s.Frame();  // the final write
    EXPECT_TRUE(ref);
    EXPECT_TRUE(obj->activeSelf());  // destroyed, not deactivated
    s.Frame();  // one frame later: destroyed at the end of this frame
    EXPECT_FALSE(ref);
    // A missing object ends at once.
    RoutineHandle h = s.Start(fade::FadeObjectGeneric(ref, 1.0f, 0.0f, 1.0f, true, Style(true)));
    EXPECT_FALSE(h.IsRunning());
}

}  // namespace
