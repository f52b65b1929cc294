/*
 * Checks fades and an intro that start on a trigger or a button, by counting frames against their
 * durations. The fade tests hand the player's collider straight to OnTriggerEnter, so no physics
 * contact is needed, and step a small stage by a coarse fixed time. The intro tests use the player
 * fixture instead, with its own finer frames, and go on by clicking the on-screen jump button. In
 * both, components are added while staging, and their fields must be set before the entry or the
 * first frame that reads them.
 */
#include <gtest/gtest.h>

#include "game/story/FadeOutOnTriggerMulti.h"
#include "game/story/LevelIntroPlay.h"
#include "game/story/Text3DFadeInTrigger.h"
#include "host/anim/Animator.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiButton.h"
#include "host/ui/WorldText.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/game/GameScene.h"

using namespace host;
using gametest::PlayerFixture;

namespace {

// Twenty frames make a second, so fade progress falls on round fractions: 5 frames are a quarter
// of a 1 s fade.
constexpr float kStep = 0.05f;

struct Stage : gametest::GameScene {
    BoxCollider* player = nullptr;
    Stage() {
        SceneObject* p = SceneObject::Create("Player");
        p->SetTag("Player");
        player = p->AddComponent<BoxCollider>();
    }
    void Frames(int n) { engine.RunFrames(n, kStep); }
    // Makes one child with a sprite for each alpha and leaves the root without any, so a fade has
    // to look through the children.
    SceneObject* Sprites(const char* name, std::initializer_list<float> alphas) {
        SceneObject* o = SceneObject::Create(name);
        for (float a : alphas) {
            SceneObject* part = SceneObject::Create("Part");
            part->transform().SetParent(&o->transform(), false);
            part->AddComponent<SpriteRenderer>()->color.a = a;
        }
        return o;
    }
    game::FadeOutOnTriggerMulti* MakeFader() {
        engine.BeginStaging();
        auto* f = SceneObject::Create("Fader")->AddComponent<game::FadeOutOnTriggerMulti>();
        engine.EndStaging();
        return f;
    }
};

// Reads the first sprite at or below the object, which must have one. Passing true includes
// inactive objects, needed because a faded target may already be switched off.
float AlphaOf(SceneObject* o) { return o->GetComponentInChildren<SpriteRenderer>(true)->color.a; }

TEST(FadeOutOnTriggerMulti, AllTogetherLinearFromEachOwnAlphaThenDestroyed) {
    Stage s;
    SceneObject* a = s.Sprites("A", {1.0f, 0.5f});
    SceneObject* b = s.Sprites("B", {0.8f});
    // These turn false once the objects are destroyed, when a and b themselves may no longer be
    // used.
    Ref<SceneObject> aRef = a, bRef = b;
    auto* fader = s.MakeFader();
    fader->targets = {a, nullptr, b};
    fader->requiredTag = "Player";
    fader->fadeDuration = 1.0f;
    fader->OnTriggerEnter(*s.player);
    fader->OnTriggerEnter(*s.player);  // fires once
    s.Frames(5);
    auto sprites = a->GetComponentsInChildren<SpriteRenderer>(true);
    // After 5 x 0.05 = 0.25 s of a 1 s fade each sprite keeps 75% of its own alpha: 1.0 gives
    // 0.75, 0.5 gives 0.375, and B's 0.8 gives 0.6.
    EXPECT_NEAR(sprites[0]->color.a, 0.75f, 1e-3f);
    EXPECT_NEAR(sprites[1]->color.a, 0.375f, 1e-3f);
    EXPECT_NEAR(AlphaOf(b), 0.6f, 1e-3f);
    // 21 frames in all, 1.05 s, one past the end of the fade so that the destruction has happened.
    s.Frames(16);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
}

TEST(FadeOutOnTriggerMulti, StaggerPausesAfterEachEntryAndForMissingOnes) {
    Stage s;
    SceneObject* a = s.Sprites("A", {1.0f});
    SceneObject* b = s.Sprites("B", {1.0f});
    SceneObject* bare = SceneObject::Create("Bare");
    auto* fader = s.MakeFader();
    fader->targets = {a, nullptr, b, bare};
    fader->fadeDuration = 0.5f;
    fader->staggerBetweenTargets = 0.5f;
    // Finished targets are then only deactivated, so their state can still be read below.
    fader->destroyAfter = false;
    fader->OnTriggerEnter(*s.player);  // no tag required
    // A fades over 0.5 s (ending a frame later), pauses 0.5 s, 0.5 s for the missing entry, then B.
    s.Frames(11);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FLOAT_EQ(AlphaOf(a), 0.0f);
    s.Frames(19);  // 1.5 s: B has not begun
    EXPECT_FLOAT_EQ(AlphaOf(b), 1.0f);
    // Frame 36, 1.8 s: B's turn came soon after 1.5 s, so it is partly faded. Six frames later, at
    // 2.1 s, its 0.5 s are over.
    s.Frames(6);
    EXPECT_LT(AlphaOf(b), 1.0f);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_TRUE(bare->activeSelf());
    s.Frames(6);
    EXPECT_FALSE(b->activeSelf());
    // An entry without sprites goes at once, after B's pause.
    s.Frames(7);
    // Frame 49, 2.45 s, still within the 0.5 s pause after B. Frame 54, at 2.7 s, lies beyond it.
    EXPECT_TRUE(bare->activeSelf());
    s.Frames(5);
    EXPECT_FALSE(bare->activeSelf());
}

TEST(Text3DFadeInTrigger, FadesFromZeroToTheAuthoredAlpha) {
    Stage s;
    s.engine.BeginStaging();
    SceneObject* o = SceneObject::Create("Sign");
    auto* text = o->AddComponent<WorldText>();
    text->color = {0.2f, 0.3f, 0.4f, 0.6f};
    auto* trigger = o->AddComponent<game::Text3DFadeInTrigger>();
    trigger->text3D = text;
    // Set so that the second entry at the end is accepted.
    trigger->triggerOnce = false;
    s.engine.EndStaging();
    s.Frames(1);
    // The authored 0.6 is remembered as the goal before the text is hidden, and stays the goal for
    // later entries.
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    // Its first step, at the entry, already counts the frame's time.
    trigger->OnTriggerEnter(*s.player);
    EXPECT_NEAR(text->color.a, 0.6f * kStep, 1e-3f);
    // With the step at the entry this makes 10 steps of 0.05, half the fade, so 0.6 x 0.5 = 0.3.
    s.Frames(9);
    EXPECT_NEAR(text->color.a, 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(text->color.b, 0.4f);
    // 21 steps overshoot the end, and the alpha stops at 0.6 instead of going past it.
    s.Frames(11);
    EXPECT_FLOAT_EQ(text->color.a, 0.6f);
    // Without triggerOnce each entry fades in again from 0.
    trigger->OnTriggerEnter(*s.player);
    EXPECT_NEAR(text->color.a, 0.6f * kStep, 1e-3f);
}

class LevelIntroPlayTest : public PlayerFixture {
protected:
    // Adds the intro to the fixture's player while staging, so the scripts to hold and the state
    // to show are known before it first runs.
    game::LevelIntroPlay* MakeIntro(const char* introState, bool animationEvent = false) {
        engine.BeginStaging();
        prompt = SceneObject::Create("PressE");
        intro = playerObject->AddComponent<game::LevelIntroPlay>();
        intro->movementScripts = {player};
        intro->pressEUI = prompt;
        intro->introState = introState;
        intro->useAnimationEvent = animationEvent;
        engine.EndStaging();
        return intro;
    }
    void PressJump() { panel->GetComponentInChildren<game::MobileInputUI>()->jumpButton->Click(); }
    Animator* Anim() { return playerObject->GetComponent<Animator>(); }

    SceneObject* prompt = nullptr;
    game::LevelIntroPlay* intro = nullptr;
};

TEST_F(LevelIntroPlayTest, HoldsThePlayerUntilTheJumpButtonThenForTheClipLength) {
    MakeIntro("Player_up");
    Settle();
    EXPECT_FALSE(player->enabled());
    // The animator is frozen in the intro state until the press sets its speed back to 1.
    EXPECT_FLOAT_EQ(Anim()->speed, 0.0f);
    EXPECT_TRUE(Anim()->CurrentState().IsName("Player_up"));
    EXPECT_FLOAT_EQ(game::LevelIntroPlay::GetClipLength(Anim(), "Player_up"), 0.6f);

    PressJump();
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_FLOAT_EQ(Anim()->speed, 1.0f);
    Frames(35);  // 0.58 s
    EXPECT_FALSE(player->enabled());
    // The 0.6 s clip lasts 36 frames at 60 a second: frame 35 is still held, frame 37 is free.
    Frames(2);
    EXPECT_TRUE(player->enabled());
    Frames(12);
    EXPECT_TRUE(Anim()->CurrentState().IsName("Idle")) << Anim()->CurrentState().name;
    PressJump();  // a later jump is only a jump
    EXPECT_TRUE(player->enabled());
}

TEST_F(LevelIntroPlayTest, WithoutTheClipTheFallbackTimesTheIntro) {
    MakeIntro("NoSuchIntro");  // the missing state warns once
    Settle();
    PressJump();
    Frames(47);  // 0.78 s
    EXPECT_FALSE(player->enabled());
    // The hold ends between frames 47 and 49, so the fallback is about 0.8 s rather than a clip
    // length.
    Frames(2);
    EXPECT_TRUE(player->enabled());
}

TEST_F(LevelIntroPlayTest, AnAnimationEventEndsItOrDisablingGivesControlBack) {
    MakeIntro("Player_up", true);
    Settle();
    PressJump();
    // 2 s, well past the 0.6 s clip, so with useAnimationEvent set the clip length does not end
    // the hold.
    Frames(120);
    EXPECT_FALSE(player->enabled()) << "waits for the event";
    // Disabling is the way out when no event arrives: it enables the held scripts again.
    intro->SetEnabled(false);
    EXPECT_TRUE(player->enabled());
    EXPECT_FLOAT_EQ(Anim()->speed, 1.0f);
}

}  // namespace
