/*
 * Walks the player into seat volumes by joystick input, frame by frame, and checks what sitting
 * does to the player, the prompt and the story slides. The fixture takes the sit component from
 * the player object and prepares an inactive slides object; each test then adds its own seats and
 * steps frames until a condition holds. The parameterised tests at the end run once per flag value
 * and cover the frozen seated pose and the automatic seat.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/seats/PlayerSitLock.h"
#include "game/seats/SeatPointAutoSit.h"
#include "game/seats/SeatZone.h"
#include "game/story/FiveImagesSequenceWithTextn.h"
#include "host/ui/CanvasGroup.h"
#include "tests/game/player/PlayerFixture.h"

using namespace host;
using namespace gametest;
using game::FiveImagesSequenceWithTextn;
using game::PlayerSitLock;
using game::SeatPointAutoSit;
using game::SeatZone;

namespace {

class SeatTest : public PlayerFixture {
protected:
    // The base set-up comes first because it provides playerObject, which the lookup below needs.
    void SetUp() override {
        PlayerFixture::SetUp();
        // One test counts a warning exactly, so lines logged earlier must not be in the capture.
        Log::ClearCapture();
        sit = playerObject->GetComponent<PlayerSitLock>();  // on the player template
        ASSERT_NE(sit, nullptr);
        // The story waits on an inactive object, found by its type name.
        slides = SceneObject::Create("Slides");
        sequence = slides->AddComponent<FiveImagesSequenceWithTextn>();
        sequence->nextSceneName = "";
        slides->SetActive(false);
        Settle();
    }
    // A seat volume at x with its prompt and a seat point a little above and turned.
    SeatZone* Seat(const char* name, float x) {
        SceneObject* o = MakeBox(name, {x, 1, 0}, {1, 2, 2}, "Default", "", true);
        SceneObject* prompt = SceneObject::Create("Prompt");
        prompt->transform().SetParent(&o->transform(), false);
        prompt->AddComponent<CanvasGroup>();
        SceneObject* point = SceneObject::Create("SeatPoint");
        point->transform().SetParent(&o->transform(), false);
        // Set after parenting and with the seat's own x, so these are world values. The 10 degree
        // tilt lets a test tell the seat's rotation from an upright one.
        point->transform().SetPositionAndRotation({x, 1.1f, 0}, Quaternion::Euler({0, 0, 10}));
        // The zone is added once its children exist. Its prompt is not assigned here; the first
        // test expects the zone to have found it.
        auto* seat = o->AddComponent<SeatZone>();
        seat->seatPoint.Reset(&point->transform());
        return seat;
    }
    // The condition is tested before each frame, so one that already holds runs no frames.
    // Reaching the limit ends the walk silently, so callers must check the outcome themselves. The
    // stick is released either way.
    void WalkRightUntil(std::function<bool()> done, int limit = 600) {
        Input::Get().SetJoystick(1.0f);
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        Input::Get().SetJoystick(0.0f);
    }

    PlayerSitLock* sit = nullptr;
    SceneObject* slides = nullptr;
    FiveImagesSequenceWithTextn* sequence = nullptr;
};

TEST_F(SeatTest, WalkingIntoASeatSitsDownOnItAndStartsTheSlidesFoundByTypeName) {
    SeatZone* seat = Seat("Bench", 2.5f);
    // Lies further along the same path, to show that a player who is held by the first seat does
    // not reach it.
    SeatZone* second = Seat("Log", 4.5f);
    SceneObject* prompt = seat->prompt.Get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->activeSelf()) << "hidden until the player comes";

    WalkRightUntil([&] { return sit->busy(); });
    ASSERT_TRUE(sit->busy());
    EXPECT_TRUE(seat->used);
    EXPECT_FALSE(prompt->activeSelf()) << "killed at once";
    EXPECT_FALSE(player->enabled());
    EXPECT_TRUE(body->isKinematic());

    // Walking on does nothing: the player is busy, then seated.
    Input::Get().SetJoystick(1.0f);
    for (int i = 0; i < 240 && !sit->sitting(); ++i) Frames(1);
    Input::Get().SetJoystick(0.0f);
    ASSERT_TRUE(sit->sitting());
    EXPECT_FALSE(second->used);
    EXPECT_LT((playerObject->transform().position() - seat->seatPoint->position()).Length(), 0.03f);
    // The slides must still be off at the moment of sitting; they start only after the pause
    // covered by the 35 frames below.
    EXPECT_FALSE(slides->activeSelf());

    // Held upright on the seat; after the pause the slides start.
    playerObject->transform().SetRotation(Quaternion::Identity());
    Frames(35);
    // The upright rotation set above is 10 degrees off the seat's, so an angle under 2 shows that
    // the seat's rotation was applied again.
    EXPECT_LT(Quaternion::Angle(playerObject->transform().rotation(), seat->seatPoint->rotation()), 2.0f);
    EXPECT_TRUE(slides->activeSelf());
    EXPECT_TRUE(sequence->running());
}

TEST_F(SeatTest, AZoneLeftBeforeSittingIsForgottenAndAMissingSequenceIsReported) {
    SeatZone* seat = Seat("Bench", 2.5f);
    // Entered while busy elsewhere: the zone is remembered but no sit starts; leaving forgets it.
    *sit->Field<bool>("busy") = true;
    // Private fields are reached by name. The walk ends on the frame in which the zone is first
    // remembered.
    WalkRightUntil([&] { return sit->Field<Ref<SeatZone>>("zone")->Get() != nullptr; });
    EXPECT_EQ(sit->Field<Ref<SeatZone>>("zone")->Get(), seat);
    // Goes on past the seat's centre, so busy is cleared with the player still at the seat. That
    // alone must not start a sit, which the check of used confirms.
    WalkRightUntil([&] { return playerObject->transform().position().x > 2.5f; });
    *sit->Field<bool>("busy") = false;
    WalkRightUntil([&] { return playerObject->transform().position().x > 4.2f; });
    EXPECT_EQ(sit->Field<Ref<SeatZone>>("zone")->Get(), nullptr);
    EXPECT_FALSE(seat->used);

    // Without any sequence the character stays seated with one warning.
    Destroy(slides);
    // Gives the destruction a frame to finish before the sequence is looked for.
    Frames(1);
    sit->TriggerSequence();
    // The message says that no sequence component was found and asks for sequenceComponent or a
    // correct sequenceTypeName to be set.
    EXPECT_EQ(Log::Count("[PlayerSitLock] 未找到序列组件（FiveImagesSequenceWithTextn）。请在 Inspector 拖入 "
                         "sequenceComponent 或设置正确的 sequenceTypeName。"),
              1u);
}

// Reuses the seat fixture with one bool, whose meaning each test chooses: lockPoseAtEnd in the
// first, oneShot in the second.
class SeatFlagTest : public SeatTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SeatFlagTest, TheSeatedPoseIsFrozenOnlyWithLockPoseAtEnd) {
    const bool lock = GetParam();
    std::string error;
    // Neither sit state loops, so the seated clip has an end at which the pose can be frozen.
    auto controller = AnimatorController::Parse(R"({"parameters": [], "clips": [
        {"name": "Down", "length": 0.5}, {"name": "Seated", "length": 0.4}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
          {"name": "Idle", "clip": "Down"}, {"name": "Sit_Enter", "clip": "Down", "loop": false},
          {"name": "Sit_Post", "clip": "Seated", "loop": false}]}]})",
                                                error);
    ASSERT_TRUE(controller) << error;
    Animator* a = playerObject->GetComponent<Animator>();
    a->SetController(controller);
    sit->lockPoseAtEnd = lock;
    Seat("Bench", 2.5f);
    WalkRightUntil([&] { return sit->sitting(); });
    ASSERT_TRUE(sit->sitting());
    Frames(1);
    EXPECT_TRUE(a->CurrentState(0).IsName("Sit_Post"));
    EXPECT_FLOAT_EQ(a->speed, lock ? 0.0f : 1.0f);
    if (lock) {
        // Frozen at the end of the clip and not at its start: 0.98 of the 0.4 s clip is 0.392 s.
        EXPECT_GE(a->CurrentState(0).normalizedTime, 0.98f);
    }
}

TEST_P(SeatFlagTest, TheAutoSitFreezesThePlayerOnceOrOnEveryEntry) {
    const bool oneShot = GetParam();
    SceneObject* o = MakeBox("AutoSeat", {2.5f, 1, 0}, {1, 2, 2}, "Default", "", true);
    auto* autoSit = o->AddComponent<SeatPointAutoSit>();
    autoSit->oneShot = oneShot;
    autoSit->useTrigger = false;
    autoSit->sitTriggerOrState = "Idle";
    WalkRightUntil([&] { return autoSit->used(); });
    ASSERT_TRUE(autoSit->used());
    EXPECT_FALSE(player->enabled());
    EXPECT_TRUE(body->isKinematic());
    // Freed again, walked out and back in.
    body->SetKinematic(false);
    player->SetEnabled(true);
    playerObject->transform().SetPosition({0, 0.82f, 0});
    // Back at x 0 the player is clear of the seat at 2.5; these frames let the exit register, so
    // that the next walk is a new entry.
    Frames(5);
    // With oneShot the condition is not expected to come true, so the limit of 240 frames is what
    // ends this walk.
    WalkRightUntil([&] { return !player->enabled(); }, 240);
    EXPECT_EQ(!player->enabled(), !oneShot);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, SeatFlagTest, ::testing::Bool());

}  // namespace
