/*
 * Runs the player's fade-swap sequence frame by frame and checks what it leaves behind. The
 * fixture wires a trigger volume, three sprites to slide and a switched-off next step into one
 * scene; a test then either walks the player into the volume or calls the sequence's end part
 * directly. Progress is read from the player sprite's alpha and from the next step becoming
 * enabled. The lock lives in static state shared by the whole process, so it is reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/story/RangeSequence_SamePlayerFadeSwap.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "tests/game/player/PlayerFixture.h"

using namespace host;
using namespace gametest;
using Swap = game::RangeSequence_SamePlayerFadeSwap;

namespace {

class PlayerSwapTest : public PlayerFixture {
protected:
    void SetUp() override {
        // The statics outlive a single test, so they are cleared before the base fixture builds
        // and settles its player.
        Swap::ResetStatics();
        PlayerFixture::SetUp();
        Settle();
        // Both player colliders carry the tag here: they enter together.
        SceneObject& head = playerObject->transform().Find("Head")->object();
        head.SetTag("Player");
        head.GetComponent<BoxCollider>()->SetSize({0.7f, 0.2f, 0.5f});
        engine.BeginStaging();
        SceneObject* volume = MakeBox("SwapVolume", {3, 1, 0}, {1, 3, 2}, "Default", "", true);
        hint = SceneObject::Create("Hint");
        swap = volume->AddComponent<Swap>();
        swap->rangeObjects.emplace_back(hint);
        visual = playerObject->transform().Find("Visual")->object().GetComponent<SpriteRenderer>();
        swap->playerRoot.Reset(&visual->object());
        target = SceneObject::Create("Target");
        target->transform().SetPosition({10, 4, 0});
        swap->targetPoint.Reset(&target->transform());
        for (int i = 0; i < 3; ++i) {
            SceneObject* o = SceneObject::Create("Button" + std::to_string(i));
            // The objects stand at x = 6, 7 and 8, all left of the target at x = 10, so sliding
            // shows as a growing x.
            o->transform().SetPosition({6.0f + i, 2, 0});
            o->AddComponent<SpriteRenderer>();
            moving.push_back(o);
            swap->movingObjects.emplace_back(&o->transform());
        }
        // The next story step: a switched-off inline sequence on an inactive object, found in the scene.
        next = SceneObject::Create("Next");
        nextComponent = next->AddComponent<game::PinholeInlineSequence>();
        nextComponent->SetEnabled(false);
        next->SetActive(false);
        engine.EndStaging();
    }
    // A completed run keeps the lock set, which would otherwise carry over into the next test.
    void TearDown() override { Swap::ResetStatics(); }
    // Gives up after 400 frames without failing, so a caller that depends on the start has to
    // check it.
    void WalkIn() {
        Input::Get().SetJoystick(1.0f);
        for (int i = 0; i < 400 && !swap->started; ++i) Frames(1);
        Input::Get().SetJoystick(0.0f);
    }
    // Frames until the run's last step switched the next step on; the player's alphas on the way.
    std::vector<float> RunToEnd() {
        // Returns an empty list at once if the next step is already enabled, and stops after 1200
        // frames if it never is.
        std::vector<float> alphas;
        for (int i = 0; i < 1200 && !nextComponent->enabled(); ++i) {
            Frames(1);
            alphas.push_back(visual->color.a);
        }
        return alphas;
    }

    Swap* swap = nullptr;
    SceneObject* hint = nullptr;
    SpriteRenderer* visual = nullptr;
    SceneObject* target = nullptr;
    // The run destroys these objects, so the pointers must not be followed after it ends.
    std::vector<SceneObject*> moving;
    SceneObject* next = nullptr;
    game::PinholeInlineSequence* nextComponent = nullptr;
};

TEST_F(PlayerSwapTest, EnteringLocksThePlayerSlidesTheObjectsAwaySwapsAndStartsTheNextStep) {
    EXPECT_FALSE(hint->activeSelf());
    WalkIn();
    ASSERT_TRUE(swap->started);
    EXPECT_TRUE(Swap::s_GlobalHardLockActive);
    EXPECT_EQ(Swap::s_Player.Get(), player);
    EXPECT_FALSE(player->enabled());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(hint->activeSelf());
    Frames(3);
    EXPECT_EQ(swap->insideCount, 2) << "the body and the head are both inside; one start";

    // The first object slides to the target; the last one is gone before its turn and skipped.
    Frames(30);
    EXPECT_GT(moving[0]->transform().position().x, 6.5f);
    EXPECT_EQ(moving[1]->transform().position().x, 7.0f) << "one after another";
    Destroy(moving[2]);

    const std::vector<float> alphas = RunToEnd();
    ASSERT_TRUE(nextComponent->enabled());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(swap->nextSequence.Get(), nextComponent);
    EXPECT_TRUE(*nextComponent->Field<bool>("_running")) << "started by being switched on";
    EXPECT_EQ(FindFirst<SpriteRenderer>(true), visual) << "the moving objects are destroyed";
    EXPECT_NEAR(*std::min_element(alphas.begin(), alphas.end()), 0.2f, 1e-4f) << "down to the floor";
    EXPECT_FLOAT_EQ(visual->color.a, 1.0f);
    EXPECT_FALSE(swap->fadeCurve.keys.empty()) << "the ease-in-out curve is kept";

    // The lock stays: the player can neither move nor jump.
    const Vector3 at = playerObject->transform().position();
    // Movement and jump input are held together for 30 frames; any response would show as a change
    // of position.
    Input::Get().SetJoystick(1.0f);
    Input::Get().KeyDown(Key::Space);
    Frames(30);
    Input::Get().KeyUp(Key::Space);
    Input::Get().SetJoystick(0.0f);
    EXPECT_LT((playerObject->transform().position() - at).Length(), 1e-3f);

    // A new active scene starts without it.
    Scene& other = engine.CreateScene("Other");
    engine.SetActiveScene(other);
    EXPECT_FALSE(Swap::s_GlobalHardLockActive);
    EXPECT_EQ(Swap::s_Player.Get(), nullptr);
    EXPECT_FALSE(Swap::s_PlayerComponentsDisabled);
}

TEST_F(PlayerSwapTest, TheSecondPoseStartsAtTheSwitchLevel) {
    std::string error;
    auto controller = AnimatorController::Parse(R"({"parameters": [], "clips": [{"name": "Pose", "length": 1}],
        "layers": [{"name": "Base", "defaultState": "Fin-stand1", "states": [
          {"name": "Fin-stand1", "clip": "Pose"}, {"name": "Fin-stand2dd", "clip": "Pose"}]}]})",
                                                error);
    ASSERT_TRUE(controller) << error;
    Animator* a = playerObject->GetComponent<Animator>();
    a->SetController(controller);
    swap->playerAnimator.Reset(a);
    // With nothing to slide, End() leads straight to the fade.
    swap->movingObjects.clear();
    // The fade goes no lower than 0.2, so a switch level of 0.15 is tested against max(0.15, 0.2)
    // = 0.2, while 0.5 is used as it is.
    for (float switchAt : {0.15f, 0.5f}) {
        Swap::ResetStatics();
        swap->started = false;
        swap->switchAtAlpha = switchAt;
        a->Play("Fin-stand1", 0, 0.0f);
        swap->End();
        // The level at the first frame the second pose is on its way, and the one before it.
        float before = 1.0f, at = -1.0f;
        for (int i = 0; i < 200 && at < 0.0f; ++i) {
            before = visual->color.a;
            Frames(1);
            // The pose counts as requested while it is still blending in as well as once it is
            // current.
            if (a->NextState(0).IsName("Fin-stand2dd") || a->CurrentState(0).IsName("Fin-stand2dd"))
                at = visual->color.a;
        }
        // Requested in the step that first wrote an alpha at or below the level.
        const float level = std::max(switchAt, 0.2f);
        EXPECT_LE(at, level + 1e-4f) << switchAt;
        // Together the two checks pin the request to one frame: the alpha was still above the
        // level before it and no longer above it after.
        EXPECT_GT(before, level) << switchAt;
        RunToEnd();
        a->Play("Fin-stand1", 0, 0.0f);
        Frames(1);
        // The second pass needs this off again, because RunToEnd() takes an enabled next step as
        // the end of the run.
        nextComponent->SetEnabled(false);
    }
}

TEST_F(PlayerSwapTest, WithoutAnInlineSequenceTheSwapEndsQuietly) {
    Destroy(next);
    Frames(1);
    swap->movingObjects.clear();
    Log::ClearCapture();
    WalkIn();
    // A fixed number of frames stands in for RunToEnd(), whose end condition reads the component
    // destroyed with its object above.
    Frames(120);
    EXPECT_FLOAT_EQ(visual->color.a, 1.0f);
    EXPECT_FALSE(Log::Contains("RangeSequence", LogLevel::Warning));
    EXPECT_FALSE(Log::Contains("RangeSequence", LogLevel::Error));
}

}  // namespace
