// The animator: transitions and triggers, normalised time with speed, cross-fades, driving
// fields through the registry, animation events.
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "host/core/Contract.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

using namespace host;
using namespace animtest;

namespace {

using AnimatorTransitions = AnimTest;

// Idle -> Walk while Speed > 0.1, back when below; a Throw trigger from any state, back to Idle
// at the end of the throw.
const char* kHero = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Throw", "type": "trigger"},
                 {"name": "Sit", "type": "bool"}],
  "clips": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 0.5}, {"name": "Throw", "length": 0.25}],
  "layers": [{"name": "Base", "states": [
      {"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
      {"name": "Throw", "clip": "Throw", "loop": false}, {"name": "Seated"}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]},
      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]},
      {"anyState": true, "to": "Throw", "conditions": [{"parameter": "Throw", "mode": "if"}]},
      {"from": "Throw", "to": "Idle", "hasExitTime": true, "exitTime": 1},
      {"from": "Idle", "to": "Seated", "conditions": [{"parameter": "Sit", "mode": "if"}]}]}]})";

TEST_F(AnimatorTransitions, ConditionsMoveBetweenStates) {
    Use(kHero);
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));
    // A state answers to its bare name and also to that name prefixed with its layer's, here Base.
    EXPECT_TRUE(anim->CurrentState().IsName("Base.Idle"));
    anim->SetFloat("Speed", 0.5f);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));  // takes effect when the animator runs
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Walk"));
    anim->SetFloat("Speed", 0.05f);
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));
    // The controller's only transition into Seated starts from Idle, so the walk has to be over
    // before Sit can take effect.
    anim->SetBool("Sit", true);
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Seated"));
    EXPECT_TRUE(anim->GetBool("Sit"));  // bools are not used up
}

TEST_F(AnimatorTransitions, TriggersAreUsedUpAndStayUntilUsedOrReset) {
    Use(kHero);
    anim->SetTrigger("Throw");
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Throw"));
    EXPECT_FALSE(anim->GetBool("Throw"));  // used by the transition

    // Set again during the throw, it cannot be used (no transition from Throw to itself) and
    // waits: after the throw returns to Idle it throws once more.
    anim->SetTrigger("Throw");
    // The throw lasts 0.25 s, which is 15 frames of 1/60 s. After 14 the exit time is not reached
    // and the trigger still waits; the 15th frame goes to Idle, and the 16th is the first on which
    // the any-state transition can use the trigger.
    Run(14);
    EXPECT_TRUE(anim->GetBool("Throw"));
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Throw"));
    EXPECT_FALSE(anim->GetBool("Throw"));

    // A reset trigger is gone.
    anim->SetTrigger("Throw");
    anim->ResetTrigger("Throw");
    // Seventeen frames cover the 15 of the running throw and two more. A trigger still set would
    // start another throw on the 16th, and the 17th would still be in it, so ending in Idle shows
    // that the reset worked.
    Run(16);
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));
}

TEST_F(AnimatorTransitions, ExitTimeWaitsForTheEndOfTheState) {
    Use(kHero);
    anim->SetTrigger("Throw");
    Run(1);
    ASSERT_TRUE(anim->CurrentState().IsName("Throw"));
    // A transition taken in a step starts its state at the next step.
    EXPECT_FLOAT_EQ(anim->CurrentState().normalizedTime, 0.0f);
    // Entering the state used up one frame without moving its time, so these 14 frames bring it to
    // 14/15, about 0.933, just short of the exit time of 1.
    Run(14);
    EXPECT_TRUE(anim->CurrentState().IsName("Throw"));
    EXPECT_NEAR(anim->CurrentState().normalizedTime, 14 / 15.0f, 1e-4f);
    Run(1);  // 0.25 s into the throw: its end
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));
}

TEST_F(AnimatorTransitions, UnknownNamesWarnOncePerName) {
    Use(kHero);
    // Emptied first so that the counts below cover this test's messages only.
    Log::ClearCapture();
    for (int i = 0; i < 3; ++i) {
        anim->SetFloat("Sped", 1.0f);
        anim->Play("Jumping");
    }
    // Three attempts with each name leave one message for each, so the limit is kept per name and
    // not shared between parameters and states.
    EXPECT_EQ(Log::Count("has no parameter \"Sped\""), 1u);
    EXPECT_EQ(Log::Count("has no state \"Jumping\""), 1u);
    // The misspelt name must not have touched the real parameter, which still has its starting
    // value of 0.
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.0f);
}

using AnimatorTime = AnimTest;

// One row of the speed table. The expected normalised time is frames / 60 x animator speed x state
// speed / clip length; for the third row that is 1 x 2 x 0.5 / 2 = 0.5.
struct SpeedCase {
    float animatorSpeed, stateSpeed, clipLength;
    int frames;
    float normalized;
};

TEST_F(AnimatorTime, NormalisedTimeFollowsAnimatorAndStateSpeed) {
    const SpeedCase cases[] = {
        {1.0f, 1.0f, 2.0f, 60, 0.5f},  {2.0f, 1.0f, 2.0f, 60, 1.0f}, {2.0f, 0.5f, 2.0f, 60, 0.5f},
        {1.0f, 1.0f, 0.5f, 75, 2.5f},  // a looping state counts its loops
        {0.0f, 1.0f, 1.0f, 60, 0.0f},
    };
    for (const auto& c : cases) {
        // Each row gives the same animator a new controller, and the expected times hold only if
        // its state starts from zero again.
        Use(R"({"clips": [{"name": "C", "length": )" + std::to_string(c.clipLength) + R"(}],
                "layers": [{"states": [{"name": "S", "clip": "C", "speed": )" + std::to_string(c.stateSpeed) + "}]}]}");
        anim->speed = c.animatorSpeed;
        Run(c.frames);
        StateInfo s = anim->CurrentState();
        EXPECT_NEAR(s.normalizedTime, c.normalized, 1e-4f) << c.animatorSpeed << " " << c.stateSpeed;
        // The reported length includes the state's speed but not the animator's: a 2 s clip at
        // state speed 0.5 reports 4 s, while the row with animator speed 2 and state speed 1 still
        // reports 2 s.
        EXPECT_FLOAT_EQ(s.length, c.clipLength / c.stateSpeed);
    }
}

TEST_F(AnimatorTime, PlayAtNormalisedTimeAndEvaluateAtOnce) {
    Use(R"({"clips": [{"name": "C", "curves": [{"component": "Puppet", "field": "alpha", "keys": [[0, 0], [2, 1]]}]}],
            "layers": [{"states": [{"name": "Idle"}, {"name": "Fade", "clip": "C", "loop": false}]}]})");
    // The clip gives no length, so its last key at 2 s sets it. Starting at 0.5 therefore means 1
    // s in, where the curve from 0 to 1 has reached 0.5.
    anim->Play("Fade", 0, 0.5f);
    EXPECT_TRUE(anim->CurrentState().IsName("Idle"));  // not yet
    // A step of zero seconds carries out the pending Play and writes the pose without moving time
    // on.
    anim->Evaluate(0.0f);
    EXPECT_TRUE(anim->CurrentState().IsName("Fade"));
    EXPECT_FLOAT_EQ(puppet->alpha, 0.5f);
    // Held on the last pose past the end; the time counts on.
    anim->Evaluate(3.0f);
    // 1 s at the start plus 3 s makes 4 s, or 2.0 lengths of the 2 s clip. The state does not
    // loop, so alpha stays at the last key's value.
    EXPECT_FLOAT_EQ(anim->CurrentState().normalizedTime, 2.0f);
    EXPECT_FLOAT_EQ(puppet->alpha, 1.0f);
    // Speed 0 holds the pose: a held first frame.
    anim->Play("Fade", 0, 0.0f);
    anim->speed = 0.0f;
    // The Play is still carried out at speed 0: alpha drops from 1 to the first key's 0, and ten
    // frames leave the time at zero.
    Run(10);
    EXPECT_FLOAT_EQ(puppet->alpha, 0.0f);
    EXPECT_FLOAT_EQ(anim->CurrentState().normalizedTime, 0.0f);
}

TEST_F(AnimatorTime, UnscaledTimeIgnoresTheTimeScale) {
    Use(R"({"clips": [{"name": "C", "length": 1}], "layers": [{"states": [{"name": "S", "clip": "C"}]}]})");
    // The scale stays 0 through both runs, so only the switch to unscaled time can account for the
    // half second counted in the second one.
    Time::SetScale(0.0f);
    Run(30);
    EXPECT_FLOAT_EQ(anim->CurrentState().normalizedTime, 0.0f);
    anim->unscaledTime = true;
    Run(30);
    EXPECT_NEAR(anim->CurrentState().normalizedTime, 0.5f, 1e-4f);
}

using AnimatorBlend = AnimTest;

// Alpha is constantly 0 in Low and 1 in High, so during a fade between them its value is the
// weight of High. The clip lengths differ, 1 s and 2 s, to show which one a normalised time refers
// to. Rest has no clip and so drives nothing.
const char* kTwoPoses = R"({
  "clips": [{"name": "Low", "length": 1, "curves": [{"component": "Puppet", "field": "alpha", "keys": [[0, 0]]},
                                                   {"component": "Puppet", "field": "picture", "keys": [[0, "low.png"]]}]},
            {"name": "High", "length": 2, "curves": [{"component": "Puppet", "field": "alpha", "keys": [[0, 1]]},
                                                    {"component": "Puppet", "field": "picture", "keys": [[0, "high.png"]]}]}],
  "layers": [{"states": [{"name": "Low", "clip": "Low"}, {"name": "High", "clip": "High"}, {"name": "Rest"}]}]})";

TEST_F(AnimatorBlend, CrossFadeInFixedTimeBlendsNumbersAndSwitchesHeldValuesHalfWay) {
    Use(kTwoPoses);
    // The first frame puts Low's pose on the puppet, so that the picture saved next is Low's own.
    Run(1);
    auto low = puppet->picture;
    anim->CrossFadeInFixedTime("High", 0.5f);
    Run(15);  // a quarter of a second: half-way
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_TRUE(anim->NextState().IsName("High"));
    EXPECT_NEAR(puppet->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(anim->NextState().normalizedTime, 0.25f / 2.0f, 1e-4f);
    // The picture cannot be mixed and changes over around the middle of the fade. Frame 15 lies
    // right on the middle, so the check is made one frame later, when High clearly has the larger
    // share.
    Run(1);
    EXPECT_NE(puppet->picture, low);  // past half-way the new state's sprite shows
    // This makes 31 frames since the fade was asked for, one more than the 30 that 0.5 s takes.
    Run(15);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_TRUE(anim->CurrentState().IsName("High"));
    EXPECT_FLOAT_EQ(puppet->alpha, 1.0f);
}

// The fade length is a share of the state being left: 0.5 x Low's 1 s is 30 frames. Measured by
// High's 2 s it would take 60, and the last checks would still find a transition.
TEST_F(AnimatorBlend, CrossFadeInNormalisedTimeUsesTheSourceLength) {
    Use(kTwoPoses);
    Run(1);
    anim->CrossFade("High", 0.5f, 0, 0.25f);  // half of Low's 1 s, starting High a quarter in
    Run(1);
    // High's own time is normalised by its own length, so one frame adds (1/60) / 2 to the
    // starting offset of 0.25.
    EXPECT_NEAR(anim->NextState().normalizedTime, 0.25f + (1 / 60.0f) / 2.0f, 1e-4f);
    Run(14);
    EXPECT_TRUE(anim->IsInTransition());
    Run(15);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_TRUE(anim->CurrentState().IsName("High"));
}

TEST_F(AnimatorBlend, StateWithoutTheCurveBlendsTowardsTheRestValue) {
    puppet->alpha = 0.2f;  // the rest value, taken when the animator binds
    Use(kTwoPoses);
    anim->Play("High");
    Run(1);
    EXPECT_FLOAT_EQ(puppet->alpha, 1.0f);
    anim->CrossFadeInFixedTime("Rest", 1.0f);
    // Half of the 1 s fade is done, so alpha lies midway between High's 1 and the rest value: 0.5
    // x 1 + 0.5 x 0.2 = 0.6.
    Run(30);
    EXPECT_NEAR(puppet->alpha, 0.6f, 1e-3f);
    // Together with the 30 frames before, this is one frame past the end of the fade. Until then
    // the blend still writes alpha and would replace a value set from outside.
    Run(31);
    // Once only Rest plays, nothing writes alpha: other code may set it.
    puppet->alpha = 0.9f;
    Run(2);
    EXPECT_FLOAT_EQ(puppet->alpha, 0.9f);
}

TEST_F(AnimatorBlend, UpperLayerOverridesByItsWeight) {
    Use(R"({"clips": [{"name": "A", "curves": [{"component": "Puppet", "field": "alpha", "keys": [[0, 0]]}]},
                      {"name": "B", "curves": [{"component": "Puppet", "field": "alpha", "keys": [[0, 1]]}]}],
            "layers": [{"states": [{"name": "A", "clip": "A"}]},
                       {"name": "Over", "weight": 0.25, "states": [{"name": "B", "clip": "B"}]}]})");
    // The upper layer is laid over the base by its weight: 0.75 x 0 + 0.25 x 1 = 0.25. At weight 1
    // the base no longer shows.
    Run(1);
    EXPECT_FLOAT_EQ(puppet->alpha, 0.25f);
    anim->SetLayerWeight(1, 1.0f);
    Run(1);
    EXPECT_FLOAT_EQ(puppet->alpha, 1.0f);

    // A layer the controller does not have is a caller's mistake: nothing changes.
    ScopedContractMode logging(ContractMode::LogOnce);
    // The layers are 0 and 1, so index 2 is one past the last. Reading it gives a weight of 0 and
    // a state marked as not valid.
    anim->SetLayerWeight(2, 0.0f);
    EXPECT_FLOAT_EQ(anim->LayerWeight(2), 0.0f);
    EXPECT_FALSE(anim->CurrentState(2).valid);
    EXPECT_TRUE(Log::Contains("layer 2 of 2", LogLevel::Error));
    // Another frame shows that the refused weight of 0 did not reach layer 1, as alpha would then
    // fall to the base layer's 0.
    Run(1);
    EXPECT_FLOAT_EQ(puppet->alpha, 1.0f);
}

using AnimatorFields = AnimTest;

TEST_F(AnimatorFields, ClipsDriveRegisteredFieldsOfSelfAndDescendants) {
    // The children are in place before the controller is given, because paths such as "arm/hand"
    // are looked up when the animator binds; a child added later needs a Rebind.
    SceneObject* arm = engine->CreateObject("arm");
    arm->transform().SetParent(&obj->transform(), false);
    SceneObject* hand = engine->CreateObject("hand");
    hand->transform().SetParent(&arm->transform(), false);
    auto* handPuppet = hand->AddComponent<Puppet>();
    Use(R"({"clips": [{"name": "Wave", "length": 1, "curves": [
        {"path": "arm", "component": "Transform", "field": "localPosition", "keys": [[0, [0, 0, 0]], [1, [2, 4, 0]]]},
        {"path": "arm/hand", "component": "Puppet", "field": "tint.a", "keys": [[0, 1], [1, 0]]},
        {"component": "Puppet", "field": "tint", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 1]]]},
        {"component": "Puppet", "field": "offset", "keys": [[0, [0, 0]], [1, [1, -1]]]},
        {"component": "Puppet", "field": "count", "keys": [[0, 0], [1, 10]]},
        {"component": "Puppet", "field": "flag", "keys": [[0, false], [0.5, true]]},
        {"component": "Puppet", "field": "label", "keys": [[0, "start"], [0.5, "middle"]]},
        {"component": "Puppet", "field": "mood", "keys": [[0, "Calm"], [0.5, "Angry"]]}]}],
      "layers": [{"states": [{"name": "Wave", "clip": "Wave", "loop": false}]}]})");
    handPuppet->tint = {0.3f, 0.4f, 0.5f, 1.0f};
    anim->Evaluate(0.0f);
    // The clip is now at 0.75 of its 1 s. Numbers, vectors and colours are interpolated: the arm's
    // x is 2 x 0.75 = 1.5, and count is 7.5, rounded to 8. The flag, label and mood are held from
    // key to key, so they show the values set at 0.5.
    anim->Evaluate(0.75f);
    EXPECT_EQ(arm->transform().localPosition(), (Vector3{1.5f, 3.0f, 0.0f}));
    EXPECT_FLOAT_EQ(handPuppet->tint.a, 0.25f);
    EXPECT_FLOAT_EQ(handPuppet->tint.r, 0.3f);  // one part leaves the others
    EXPECT_FLOAT_EQ(puppet->tint.b, 0.75f);
    EXPECT_EQ(puppet->offset, (Vector2{0.75f, -0.75f}));
    EXPECT_EQ(puppet->count, 8);  // rounded
    EXPECT_TRUE(puppet->flag);
    EXPECT_EQ(puppet->label, "middle");
    EXPECT_EQ(puppet->mood, Mood::Angry);
}

TEST_F(AnimatorFields, SpriteFrameClipsSetAssetFieldsFrameByFrame) {
    Use(R"({"clips": [{"name": "Walk", "length": 0.4, "curves": [{"component": "Puppet", "field": "picture",
              "keys": [[0, "w0.png"], [0.1, "w1.png"], [0.2, "w2.png"], [0.3, "w3.png"]]}]}],
            "layers": [{"states": [{"name": "Walk", "clip": "Walk"}]}]})");
    std::vector<std::shared_ptr<Picture>> frames;
    // The loader makes a new Picture whenever it runs, so comparing pointers relies on Load
    // returning the same object for the same path as the clip uses.
    for (const char* p : {"w0.png", "w1.png", "w2.png", "w3.png"}) frames.push_back(Assets::Load<Picture>(p));
    const int expected[] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
        // Steps of 0.1 s land on the keys, and each picture shows from its key's own time. The
        // clip's length of 0.4 gives the last picture its 0.1 s too; the fifth step then wraps
        // round to the first.
        anim->Evaluate(i == 0 ? 0.0f : 0.1f);
        EXPECT_EQ(puppet->picture, frames[expected[i]]) << "step " << i;
    }
}

TEST_F(AnimatorFields, FieldsThatDoNotFitAreReportedOnceAndSkipped) {
    Log::ClearCapture();
    Use(R"({"clips": [{"name": "C", "curves": [
        {"component": "Puppet", "field": "label", "keys": [[0, 1]]},
        {"component": "Puppet", "field": "nothing", "keys": [[0, 1]]},
        {"component": "NoSuchType", "field": "x", "keys": [[0, 1]]},
        {"path": "ghost", "component": "Puppet", "field": "alpha", "keys": [[0, 0.5]]},
        {"component": "Puppet", "field": "alpha", "keys": [[0, 0.25]]}]}],
      "layers": [{"states": [{"name": "S", "clip": "C"}]}]})");
    // Several frames are run so that a report made at every step would raise the count. The last
    // curve still drives alpha to 0.25: those that do not fit do not hold up the rest of the clip.
    Run(3);
    EXPECT_FLOAT_EQ(puppet->alpha, 0.25f);
    EXPECT_EQ(Log::Count("[Animator] \"hero\": cannot animate"), 3u);
    EXPECT_TRUE(Log::Contains("Puppet.label", LogLevel::Warning));
    // The missing child is found by Rebind once it exists.
    SceneObject* ghost = engine->CreateObject("ghost");
    ghost->transform().SetParent(&obj->transform(), false);
    auto* gp = ghost->AddComponent<Puppet>();
    // The curve for "ghost" found no child when the animator first bound. Binding again picks up
    // the new object, and its alpha then follows the constant 0.5.
    anim->Rebind();
    Run(1);
    EXPECT_FLOAT_EQ(gp->alpha, 0.5f);
}

TEST_F(AnimatorFields, RootMotionMovesByTheChangeOfThePositionCurve) {
    obj->transform().SetLocalPosition({10, 0, 0});
    Use(R"({"clips": [{"name": "Step", "length": 1, "curves": [
        {"component": "Transform", "field": "localPosition", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]}],
      "layers": [{"states": [{"name": "Step", "clip": "Step"}]}]})");
    anim->applyRootMotion = true;
    // The step of zero seconds enters the state at the curve's start, from which the movement is
    // measured.
    anim->Evaluate(0.0f);
    // 2.5 s of a curve that moves 1 unit per loop carries the object from 10 to 12.5. The curve's
    // jump from 1 back to 0 at each loop must not count as movement, or the object would end at
    // 10.5.
    for (int i = 0; i < 10; ++i) anim->Evaluate(0.25f);  // two and a half loops
    EXPECT_NEAR(obj->transform().localPosition().x, 12.5f, 1e-4f);
    anim->applyRootMotion = false;
    // The clip time goes on from 2.5 to 2.75 s, so the curve now puts the object at 0.75 itself
    // and the distance gathered before is dropped.
    anim->Evaluate(0.25f);
    EXPECT_NEAR(obj->transform().localPosition().x, 0.75f, 1e-4f);  // placed by the curve again
}

using AnimatorEvents = AnimTest;

TEST_F(AnimatorEvents, EventsCallOperationsByNameAtTheirTimes) {
    Use(R"({"clips": [{"name": "Loop", "length": 1, "events": [
               {"time": 0, "operation": "Hit"}, {"time": 0.5, "operation": "Note", "argument": "half"},
               {"time": 0.75, "operation": "Amount", "argument": 2}]}],
            "layers": [{"states": [{"name": "Loop", "clip": "Loop"}]}]})");
    anim->Evaluate(0.0f);
    EXPECT_EQ(puppet->calls, (std::vector<std::string>{"Hit"}));  // time 0 fires on entering
    // This step ends exactly on the event at 0.5, which fires now and not again in the next step,
    // although that one starts from the same time.
    anim->Evaluate(0.5f);
    EXPECT_EQ(puppet->calls.back(), "Note:half");
    anim->Evaluate(0.6f);  // past 0.75 and round to 0.1 of the next loop: the start again
    EXPECT_EQ(puppet->calls, (std::vector<std::string>{"Hit", "Note:half", "Amount:2.000000", "Hit"}));
    puppet->calls.clear();
    // From 1.1 s to 3.1 s the clip passes 1.5, 1.75, 2, 2.5, 2.75 and 3: three events in each
    // loop, with none lost in one long step.
    anim->Evaluate(2.0f);  // two whole loops
    EXPECT_EQ(puppet->calls.size(), 6u);
}

TEST_F(AnimatorEvents, ANonLoopingStateFiresOnceAndAnEventWithoutReceiverWarnsOnce) {
    Use(R"({"clips": [{"name": "Once", "length": 1, "events": [{"time": 1, "operation": "Hit"},
                                                             {"time": 0.2, "operation": "Nobody"}]}],
            "layers": [{"states": [{"name": "Once", "clip": "Once", "loop": false}]}]})");
    Log::ClearCapture();
    // 120 frames are 2 s, twice the clip's length. The event lies right at the end, so it must
    // fire on arriving there and not again while the state is held past it.
    Run(120);
    EXPECT_EQ(puppet->calls, (std::vector<std::string>{"Hit"}));
    // Playing the state again starts it over, so its events are due once more: Hit is called a
    // second time, while the event without a receiver adds no second warning.
    anim->Play("Once");
    Run(120);
    EXPECT_EQ(puppet->calls.size(), 2u);
    EXPECT_EQ(Log::Count("nothing takes the event \"Nobody\""), 1u);
}

TEST_F(AnimatorEvents, ControllerClipsAreListedWithNamesAndLengths) {
    Use(kTwoPoses);
    // The controller has three states but two clips, since Rest has none, and the clips keep the
    // order of the JSON.
    ASSERT_EQ(anim->Clips().size(), 2u);
    EXPECT_EQ(anim->Clips()[1]->name(), "High");
    EXPECT_FLOAT_EQ(anim->Clips()[1]->length(), 2.0f);
    EXPECT_TRUE(anim->HasState(0, "Rest"));
    // There is one layer, so index 1 names none, and asking about it gives false.
    EXPECT_FALSE(anim->HasState(1, "Rest"));
}

TEST_F(AnimatorEvents, OperationsByNameReachTheAnimator) {
    Use(kHero);
    // The message reaches the animator by operation name, its string serving as the trigger's
    // name; as with a direct call, the change shows after the next step.
    obj->SendMessage("SetTrigger", std::string("Throw"));
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Throw"));
    // Play needs no transition: it leaves the throw for Seated, which the controller's own
    // transitions allow only from Idle. The name alone is enough, without a layer or start time.
    obj->SendMessage("Play", std::string("Seated"));
    Run(1);
    EXPECT_TRUE(anim->CurrentState().IsName("Seated"));
}

}  // namespace
