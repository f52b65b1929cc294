/*
 * Takes SceneFader through whole scene changes and checks the overlay's alpha, the music's
 * curtainScale, pointer blocking and the scenes that load. A transition darkens the screen, loads
 * the scene, brings in the next clip if one was given and clears again, while the music volume
 * follows the alpha. The fixture writes small scene files and two tones of different pitch, so a
 * clip can be recognised by its frequency. Components that need their fields set before they start
 * are created between BeginStaging and EndStaging.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/audio/BGMManager.h"
#include "game/flow/SceneFader.h"
#include "host/core/SceneObject.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "tests/game/audio/SoundFixture.h"

using namespace host;
using namespace soundtest;
using game::BGMManager;
using game::SceneFader;

namespace {

class SceneFaderTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        content = std::make_unique<Content>();
        content->WriteTone("sounds/a.wav", 6.0f, kLowHz);
        content->WriteTone("sounds/b.wav", 6.0f, kHighHz);
        // The order matters: build index 1 has to be "To", which one test loads by its number.
        content->Write("project.json", R"({"buildList": ["From", "To", "Other"]})");
        content->Write("scenes/From.json", R"({"objects": [{"name": "FromMarker"}]})");
        // A canvas group of the scene, for the fade-in of the interface.
        content->Write("scenes/To.json", R"({"objects": [{"name": "Panel", "components": [
            {"type": "Canvas"}, {"type": "CanvasGroup"}]}]})");
        content->Write("scenes/Other.json", R"({"objects": [{"name": "OtherMarker"}]})");
        // Records the names in loading order, so a test can tell which scenes were loaded and also
        // that an abandoned one was not.
        engine->sceneLoaded.Add([this](Scene& s, LoadMode) { loads.push_back(s.name()); });
    }
    // The reverse of SetUp: the content goes last, after the base class has finished its own
    // tear-down.
    void TearDown() override {
        SoundTest::TearDown();
        content.reset();
    }
    // The start clip is assigned while staging is on, so the manager has it when it starts. The 80
    // frames then give the music time to get going before the test looks at it.
    BGMManager* Music(const char* clipPath) {
        engine->BeginStaging();
        auto* m = SceneObject::Create("Music")->AddComponent<BGMManager>();
        m->startClip = Assets::Load<AudioClip>(clipPath);
        engine->EndStaging();
        Frames(80);
        return m;
    }
    // Runs frames until the fader has no transition or fade left (bounded), recording alphas.
    void RunTransition(SceneFader* f, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            alphas.push_back(f->alpha());
            // Read through the field's name as a string, so renaming the field breaks this at run
            // time and not at compile time. Without a music manager 1 is recorded, which keeps
            // both lists the same length.
            curtains.push_back(BGMManager::Instance() ? *BGMManager::Instance()->Field<float>("curtainScale") : 1.0f);
            // At the very start the alpha can still be 0, so the first three frames cannot end the
            // loop; they also ensure that the entry before the last exists. Two zeros in a row are
            // needed, not just one. Reaching the limit returns without an error, so callers check
            // the final state themselves.
            if (i > 2 && !f->fading() && alphas.back() == 0.0f && alphas[alphas.size() - 2] == 0.0f) return;
        }
    }

    std::unique_ptr<Content> content;
    std::vector<std::string> loads;
    std::vector<float> alphas, curtains;
};

TEST_F(SceneFaderTest, TheFirstGoMakesAClearPersistentFaderWithItsOverlay) {
    BGMManager* music = Music("sounds/a.wav");
    // Leaves the music turned down on purpose: a new, clear fader has to bring the scale back to
    // 1.
    music->SetCurtainScale(0.3f);
    SceneFader* f = SceneFader::Ensure();
    ASSERT_EQ(SceneFader::Instance(), f);
    EXPECT_EQ(f->object().name(), "SceneFader (Auto)");
    EXPECT_TRUE(f->object().scene()->isPersistent());
    EXPECT_FALSE(f->fadeInOnStart);
    EXPECT_FLOAT_EQ(f->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(*music->Field<float>("curtainScale"), 1.0f);
    EXPECT_EQ(SceneFader::Ensure(), f);

    Transform* canvas = f->transform().Find("SceneFaderCanvas");
    ASSERT_NE(canvas, nullptr);
    auto* c = canvas->object().GetComponent<Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->renderMode, CanvasRenderMode::ScreenOverlay);
    EXPECT_EQ(c->sortOrder, 32767);
    EXPECT_EQ(canvas->object().GetComponent<CanvasGroup>(), f->group());
    EXPECT_NE(canvas->object().GetComponent<UiRaycastReceiver>(), nullptr);
    Transform* fade = canvas->Find("Fade");
    ASSERT_NE(fade, nullptr);
    UiImage* img = fade->object().GetComponent<UiImage>();
    EXPECT_EQ(img, f->image());
    EXPECT_EQ(img->color, (Color{0, 0, 0, 0}));
    // The image itself catches no pointer. Blocking goes through the group's blocksPointer flag,
    // together with the raycast receiver on the canvas.
    EXPECT_FALSE(img->raycastTarget);
    auto* rect = fade->object().GetComponent<UiRect>();
    EXPECT_EQ(rect->anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax, (Vector2{1, 1}));
    // Anchors from 0 to 1 with zero offsets stretch the image over the whole canvas at whatever
    // size it has.
    EXPECT_EQ(rect->offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(rect->offsetMax(), (Vector2{0, 0}));
}

// A whole transition: the screen and the music go down together, the scene loads, the next clip
// fades in behind the dark screen, and both come back with the picture.
TEST_F(SceneFaderTest, ATransitionDarkensLoadsStartsTheNextClipAndClears) {
    BGMManager* music = Music("sounds/a.wav");
    auto next = Assets::Load<AudioClip>("sounds/b.wav");
    SceneFader::Go("To", next);
    SceneFader* f = SceneFader::Instance();
    ASSERT_NE(f, nullptr);
    // The clip is already pending before the first frame, long before the scene loads; it is
    // cleared once the transition is over.
    EXPECT_EQ(SceneFader::PendingNextBGM(), next);

    // Darkening: the curtain follows (1 - alpha)^1.8.
    Frames(30);
    float a = f->alpha();
    EXPECT_GT(a, 0.2f);
    EXPECT_LT(a, 0.8f);
    // The exponent makes the music drop faster than the picture: at alpha 0.5 the scale is
    // 0.5^1.8, about 0.29.
    EXPECT_NEAR(*music->Field<float>("curtainScale"), std::pow(1.0f - a, 1.8f), 1e-5f);
    EXPECT_TRUE(f->group()->blocksPointer);
    EXPECT_TRUE(f->group()->interactable);

    // Loaded; dark and silent while the next clip fades in.
    while (loads.empty()) Frames(1);
    EXPECT_EQ(loads, (std::vector<std::string>{"To"}));
    Frames(30);
    EXPECT_FLOAT_EQ(f->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(*music->Field<float>("curtainScale"), 0.0f);
    // The next clip sits on the inactive player while it fades in and is found on the active one
    // at the end. The curtain at 0 keeps it silent, which the level at its pitch confirms.
    EXPECT_EQ(music->Inactive()->clip(), next);  // fading in, not yet heard
    EXPECT_LT(Level(6, kHighHz), 1e-4f);

    // Clearing: the curtain rises as 1 - alpha; the scene's canvas group fades in afterwards.
    RunTransition(f);
    // Recording began with the screen already dark, so alphas in the middle range belong to the
    // clearing phase. The flag makes the test fail if there were none, as the loop would then
    // check nothing.
    bool sawClearing = false;
    for (size_t i = 0; i < alphas.size(); ++i)
        if (alphas[i] > 0.2f && alphas[i] < 0.8f) {
            EXPECT_NEAR(curtains[i], 1.0f - alphas[i], 1e-5f);
            sawClearing = true;
        }
    EXPECT_TRUE(sawClearing);
    EXPECT_FLOAT_EQ(f->alpha(), 0.0f);
    EXPECT_FALSE(f->group()->blocksPointer);
    EXPECT_EQ(SceneFader::PendingNextBGM(), nullptr);
    EXPECT_EQ(music->Active()->clip(), next);
    EXPECT_GT(Level(6, kHighHz), 0.2f);
    auto* panel = engine->FindByName("Panel")->GetComponent<CanvasGroup>();
    EXPECT_LT(panel->alpha, 0.5f);
    Frames(65);
    EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
}

TEST_F(SceneFaderTest, ATransitionCompletesWhileTheGameIsPaused) {
    Time::SetScale(0.0f);
    // With the time scale at 0 this can finish only if both the fades and the waits run on real
    // time.
    SceneFader::Go(1);  // "To" by build index
    RunTransition(SceneFader::Instance());
    EXPECT_EQ(loads, (std::vector<std::string>{"To"}));
    EXPECT_FLOAT_EQ(SceneFader::Instance()->alpha(), 0.0f);
}

TEST_F(SceneFaderTest, ANewerTransitionTakesOverFromTheCurrentAlpha) {
    SceneFader::Go("To");
    SceneFader* f = SceneFader::Instance();
    Frames(20);
    float at = f->alpha();
    SceneFader::Go("Other", LoadMode::Single);
    // No frame has passed since the second Go, so a fader that began again from 0 would fail here.
    EXPECT_GE(f->alpha(), at);  // continues from where the first fade was
    RunTransition(f);
    // The first transition is dropped before it loads; "To" must not appear in the list even
    // though it was requested.
    EXPECT_EQ(loads, (std::vector<std::string>{"Other"}));
    EXPECT_FLOAT_EQ(f->alpha(), 0.0f);
}

TEST_F(SceneFaderTest, ASceneThatCannotLoadLeavesTheScreenClear) {
    SceneFader::Go("Nowhere");
    RunTransition(SceneFader::Instance());
    // A failed load leaves an error in the log and no entry in the list, but the transition still
    // has to clear the screen, or the player would stay in the dark.
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(Log::Contains("Nowhere", LogLevel::Error));
    EXPECT_FLOAT_EQ(SceneFader::Instance()->alpha(), 0.0f);
}

TEST_F(SceneFaderTest, ZeroSecondFadesAndTheExponentTowardTheSameAlpha) {
    BGMManager* music = Music("sounds/a.wav");
    SceneFader* f = SceneFader::Ensure();
    RoutineHandle h = f->StartRoutine(f->FadeTo(1.0f, 0.0f, true));
    EXPECT_FLOAT_EQ(f->alpha(), 1.0f);  // in the frame it starts
    EXPECT_TRUE(h.IsRunning());
    Frames(1);
    EXPECT_FALSE(h.IsRunning());

    f->SetAlpha(0.5f);
    f->StartRoutine(f->FadeTo(0.5f, 0.0f, true));
    // Start and target are equal, so the fade goes neither up nor down. It counts as clearing:
    // 0.5^1 = 0.5, where the darkening exponent would give about 0.29.
    EXPECT_NEAR(*music->Field<float>("curtainScale"), 0.5f, 1e-6f);  // the clearing exponent (1), not 1.8
}

TEST_F(SceneFaderTest, APlacedFaderStartsDarkAndALaterOneRemovesItself) {
    engine->BeginStaging();
    SceneObject* panel = SceneObject::Create("Panel");
    panel->AddComponent<Canvas>();
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* placed = SceneObject::Create("Fader")->AddComponent<SceneFader>();
    placed->fadeInSeconds = 0.5f;
    engine->EndStaging();
    ASSERT_EQ(SceneFader::Instance(), placed);
    EXPECT_FLOAT_EQ(placed->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // Here alpha() is 1 while the overlay group's own alpha is 0, so the two are separate values
    // and must not be used for one another.
    EXPECT_FLOAT_EQ(placed->group()->alpha, 0.0f);  // the overlay's own group is collected too

    engine->BeginStaging();
    auto* later = SceneObject::Create("Fader2")->AddComponent<SceneFader>();
    later->fadeOutSeconds = 9.0f;
    engine->EndStaging();
    // The second fader is gone after one frame, and the first one stays the instance.
    Frames(1);
    EXPECT_EQ(SceneFader::Instance(), placed);
    EXPECT_EQ(engine->FindAll<SceneFader>().size(), 1u);

    // With the frame above this makes 35. The overlay needs 30 of them, and the interface has done
    // 35 of 60, about 0.58, so the two fades run side by side and not one after the other.
    Frames(34);  // 0.5 s to clear, 1 s for the interface
    EXPECT_FLOAT_EQ(placed->alpha(), 0.0f);
    EXPECT_GT(group->alpha, 0.4f);
    EXPECT_LT(group->alpha, 0.7f);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

// While the overlay shows, the interface below takes no pointer; once it clears it does.
TEST_F(SceneFaderTest, WhileTheOverlayShowsTheInterfaceBelowGetsNoClicks) {
    EventSystem::Ensure();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UiRaycastReceiver>();
    SceneObject* buttonObject = SceneObject::Create("Button");
    buttonObject->transform().SetParent(&canvas->transform(), false);
    auto* rect = buttonObject->AddComponent<UiRect>();
    // Stretches the button over the whole canvas, so the click position at (640, 360) hits it.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    buttonObject->AddComponent<UiImage>();
    auto* button = buttonObject->AddComponent<UiButton>();
    int clicks = 0;
    button->AddClickListener([&] { ++clicks; });
    Input& input = Input::Get();
    // Press and release get a frame each, so that both are processed as separate events.
    auto click = [&] {
        input.PointerMove({640, 360});
        input.PointerDown(0, {640, 360});
        Frames(1);
        input.PointerUp(0, {640, 360});
        Frames(1);
    };

    SceneFader* f = SceneFader::Ensure();
    click();
    EXPECT_EQ(clicks, 1);
    f->SetAlpha(0.6f);
    click();
    EXPECT_EQ(clicks, 1);
    f->blockInput = false;
    // Set again to the same value after blockInput has changed, so the check does not depend on
    // when the fader reads the flag.
    f->SetAlpha(0.6f);
    click();
    EXPECT_EQ(clicks, 2);
    f->blockInput = true;
    // Blocking is switched on again, yet the click has to arrive, because a fader at alpha 0 takes
    // no pointer.
    f->SetAlpha(0.0f);
    click();
    EXPECT_EQ(clicks, 3);
}

}  // namespace
