#include "tests/game/player/PlayerFixture.h"

#include "host/audio/AudioSource.h"
#include "host/physics/Physics.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiRect.h"

#include <algorithm>
#include <vector>

using namespace host;
using game::PlayerState;
using gametest::PlayerFixture;

namespace {

class PlayerControllerTest : public PlayerFixture {};

TEST_F(PlayerControllerTest, StandsOnTheGroundAndWalksWithTheJoystick) {
    Settle();
    EXPECT_TRUE(IsGrounded());
    EXPECT_TRUE(HasStarted());
    Input::Get().SetJoystick(1.0f);
    Frames(10);
    EXPECT_NEAR(body->velocity().x, 3.0f, 1e-4f);
    EXPECT_GT(playerObject->transform().localScale().x, 0.0f);
    Input::Get().SetJoystick(-0.5f);
    Frames(10);
    EXPECT_NEAR(body->velocity().x, -1.5f, 1e-4f);
    EXPECT_LT(playerObject->transform().localScale().x, 0.0f);  // facing follows the input
    player->LockMovement(true);
    Frames(3);
    EXPECT_EQ(MoveInput(), 0.0f);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-5f);
    EXPECT_LT(playerObject->transform().localScale().x, 0.0f);  // a locked player keeps its facing
}

TEST_F(PlayerControllerTest, JumpRules) {
    Settle();
    struct Case {
        const char* name;
        bool lockAfterPress;
        bool airborne;
        bool jumps;
    } cases[] = {
        {"grounded", false, false, true},
        {"locked after the press", true, false, false},
        {"pressed in the air", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->LockJump(false);
        for (int f = 0; f < 120 && !(IsGrounded() && std::fabs(body->velocity().y) < 0.05f); ++f) Frames(1);
        if (c.airborne) {
            body->SetVelocity({0, 3, 0});
            Frames(8);
            ASSERT_FALSE(IsGrounded());
        }
        player->Jump();
        EXPECT_EQ(IsJumpPressed(), !c.airborne);
        if (c.lockAfterPress) player->LockJump(true);
        float before = body->velocity().y;
        Frames(2);
        if (c.jumps) {
            EXPECT_GT(body->velocity().y, 3.5f);
        } else {
            EXPECT_LT(body->velocity().y, std::max(before, 0.5f));
        }
        EXPECT_FALSE(IsJumpPressed());  // a press is never remembered
    }
}

// The per-frame ground test rests while a throw is in progress; presses during the throw still
// need ground under the feet, so pressing again and again in the air adds no height.
TEST_F(PlayerControllerTest, PressesDuringAThrowJumpOnlyFromTheGround) {
    Settle();
    const float groundY = playerObject->transform().position().y;
    float singleJump = 0.0f;
    player->Jump();
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        singleJump = std::max(singleJump, playerObject->transform().position().y - groundY);
    }
    ASSERT_GT(singleJump, 0.5f);
    Settle();

    player->SetPlayerState(PlayerState::PaperAirplane);
    Tap(ScreenNearPlayer({300, 100}));
    ASSERT_TRUE(IsThrowing());
    float peak = 0.0f;
    for (int f = 0; f < 60; ++f) {
        if (f % 8 == 0) player->Jump();  // a press at the start and several in the air
        Frames(1);
        peak = std::max(peak, playerObject->transform().position().y - groundY);
    }
    EXPECT_GT(peak, 0.8f * singleJump);  // the press on the ground jumps
    EXPECT_LT(peak, 1.1f * singleJump);
}

// The on-screen controls at every picture shape from 3:4 (tablet portrait) to 21:9: every control
// lies inside the picture, no two controls overlap, and the central touch area keeps clear of all
// of them, with room for a finger that overshoots the joystick's rim: such a finger neither
// throws an airplane nor turns the character.
TEST_F(PlayerControllerTest, TheControlsKeepClearOfEachOtherAtEveryShape) {
    struct Size {
        const char* shape;
        int w, h;
    } sizes[] = {{"4:3", 1024, 768},     {"4:3", 1440, 1080},   {"3:2", 1080, 720},    {"16:10", 1280, 800},
                 {"16:9", 1280, 720},    {"16:9", 1920, 1080},  {"19.5:9", 2340, 1080}, {"2.2:1", 1320, 600},
                 {"21:9", 1280, 548},    {"21:9", 2560, 1080},  {"21:9", 3440, 1440},  {"3:4", 768, 1024},
                 {"3:4", 1536, 2048},    {"9:16", 1080, 1920}};
    SceneObject* abilities = Instantiate(Assets::Load<Template>("templates/AbilityButtons.json"));
    ASSERT_NE(abilities, nullptr);
    auto rectOf = [&](const char* name) {
        for (SceneObject* root : {panel, abilities})
            for (UiRect* r : root->GetComponentsInChildren<UiRect>(true))
                if (r->object().name() == name) return r->ScreenRect();
        ADD_FAILURE() << name;
        return Rect2D{};
    };
    auto overlaps = [](const Rect2D& a, const Rect2D& b) {
        const Rect2D o = Rect2D::Intersect(a, b);
        return o.width() > 0.0f && o.height() > 0.0f;
    };
    Settle();
    player->SetPlayerState(PlayerState::PaperAirplane);
    Frames(40);
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::string(size.shape) + " " + std::to_string(size.w) + " x " + std::to_string(size.h));
        Screen::SetSize(size.w, size.h);
        Frames(1);
        const Rect2D picture{0, 0, static_cast<float>(size.w), static_cast<float>(size.h)};
        const Rect2D center = rectOf("CenterArea");
        const Rect2D stick = rectOf("Joystick");
        const Rect2D jump = rectOf("JumpButton");
        std::vector<std::pair<const char*, Rect2D>> controls = {{"Joystick", stick}, {"JumpButton", jump}};
        for (const char* name : {"AirplaneButton", "SpringButton", "ScissorButton", "ThreadButton"})
            controls.emplace_back(name, rectOf(name));

        // Controls a thumb can reach (a button is at least a twelfth of the shorter side) and no
        // smaller than the same controls at 16:9.
        const float shorter = static_cast<float>(std::min(size.w, size.h));
        for (const auto& [name, r] : controls) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Rect2D::Intersect(r, picture), r);  // inside the picture
            EXPECT_GE(std::min(r.width(), r.height()), shorter / 12.0f);
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(overlaps(controls[i].second, controls[j].second))
                    << controls[i].first << " and " << controls[j].first;

        EXPECT_EQ(Rect2D::Intersect(center, picture), center);
        ASSERT_GT(center.width() * center.height(), stick.width() * stick.height() * 2);
        const float rim = stick.width() * 0.25f;
        const Rect2D reach{stick.xMin - rim, stick.yMin - rim, stick.xMax + rim, stick.yMax + rim};
        EXPECT_FALSE(overlaps(center, reach));
        for (const auto& [name, r] : controls) EXPECT_FALSE(overlaps(center, r)) << name;

        // A finger from the joystick's centre that overshoots its rim up and to the right.
        const float facing = playerObject->transform().localScale().x;
        const Vector2 from = stick.center();
        const Vector2 to{stick.xMax + rim * 0.9f, stick.yMax + rim * 0.9f};
        Input& in = Input::Get();
        in.TouchBegin(7, from);
        Frames(1);
        in.TouchMove(7, to);
        Frames(1);
        in.TouchEnd(7, to);
        Frames(2);
        EXPECT_FALSE(CurrentAirplane());
        EXPECT_EQ(playerObject->transform().localScale().x, facing);
    }
}

TEST_F(PlayerControllerTest, SpaceAndTheJumpButtonJump) {
    for (bool useKey : {true, false}) {
        SCOPED_TRACE(useKey ? "Space" : "button");
        for (int f = 0; f < 120 && !(IsGrounded() && std::fabs(body->velocity().y) < 0.05f); ++f) Frames(1);
        Frames(10);
        if (useKey) {
            Input::Get().KeyDown(Key::Space);
        } else {
            MobileInput()->jumpButton->Click();
        }
        float peak = 0.0f;  // the jump lands in the next physics step (not every frame has one)
        for (int k = 0; k < 3; ++k) {
            Frames(1);
            peak = std::max(peak, body->velocity().y);
        }
        if (useKey) Input::Get().KeyUp(Key::Space);
        EXPECT_GT(peak, 3.5f);
    }
}

TEST_F(PlayerControllerTest, AbilitiesWaitForTheStartDelay) {
    Frames(1);  // before its first frame the player resets itself to the normal state
    player->SetPlayerState(PlayerState::Spring);
    Tap(ScreenNearPlayer({200, 0}));  // within the first 0.1 s
    EXPECT_FALSE(SpringInWorld());
    Settle();
    Tap(ScreenNearPlayer({200, 0}));
    ASSERT_TRUE(SpringInWorld());
    Vector3 p = playerObject->transform().position();
    Vector3 s = SpringInWorld()->transform().position();
    EXPECT_NEAR(s.x, p.x + 1.0f, 0.05f);  // one unit ahead when facing right
}

TEST_F(PlayerControllerTest, SpringPlacementFollowsTheFacingAndNotOnASpring) {
    Settle();
    Vector3 scale = playerObject->transform().localScale();
    playerObject->transform().SetLocalScale({-std::fabs(scale.x), scale.y, scale.z});
    player->SetPlayerState(PlayerState::Spring);
    Vector3 p = playerObject->transform().position();
    Input::Get().TouchBegin(1, ScreenNearPlayer({-200, 0}));
    Frames(1);
    ASSERT_TRUE(SpringInWorld());
    Vector3 s = SpringInWorld()->transform().position();
    EXPECT_NEAR(s.x, p.x - 0.8f, 1e-3f);  // 0.8 behind on the left
    EXPECT_NEAR(s.y, p.y - 0.83f, 1e-3f);
    Input::Get().TouchEnd(1, ScreenNearPlayer({-200, 0}));
    Frames(1);
    for (SpriteRenderer* sr : SpringInWorld()->GetComponentsInChildren<SpriteRenderer>(true))
        EXPECT_TRUE(sr->flipX);

    // Standing on a spring-tagged collider: a tap places nothing and the indicator hides.
    SceneObject* pad = MakeBox("Pad", player->groundCheckTransform->position(), {0.3f, 0.05f, 0.3f}, "Default",
                               "Spring", true);
    Ref<SceneObject> placed = SpringInWorld();
    Frames(1);
    Tap(ScreenNearPlayer({-200, 0}));
    EXPECT_EQ(SpringInWorld().Get(), placed.Get());
    EXPECT_FALSE(player->springIndicator->object().activeSelf());
    Destroy(pad);
}

// The spring indicator previews the spring where a tap places it, on either side: its body and
// top stand where the spring's will.
TEST_F(PlayerControllerTest, TheSpringPreviewStandsWhereTheSpringLands) {
    for (float facing : {1.0f, -1.0f}) {
        SCOPED_TRACE(facing > 0 ? "facing right" : "facing left");
        Settle();
        Vector3 scale = playerObject->transform().localScale();
        playerObject->transform().SetLocalScale({facing * std::fabs(scale.x), scale.y, scale.z});
        player->SetPlayerState(PlayerState::Spring);
        Frames(1);
        SceneObject& indicator = player->springIndicator->object();
        ASSERT_TRUE(indicator.activeInHierarchy());
        Transform* previewTop = indicator.transform().Find("Top");
        ASSERT_NE(previewTop, nullptr);
        const Vector3 previewAt = indicator.transform().position();
        const Vector3 previewTopAt = previewTop->position();
        Input::Get().TouchBegin(1, ScreenNearPlayer({facing * 200, 0}));
        Frames(1);
        ASSERT_TRUE(SpringInWorld());
        const Vector3 springAt = SpringInWorld()->transform().position();
        Transform* springTop = SpringInWorld()->transform().Find("Top");
        ASSERT_NE(springTop, nullptr);
        EXPECT_NEAR(previewAt.x, springAt.x, 0.02f);
        EXPECT_NEAR(previewAt.y, springAt.y, 0.02f);
        EXPECT_NEAR(previewTopAt.x, springTop->position().x, 0.02f);
        EXPECT_NEAR(previewTopAt.y, springTop->position().y, 0.02f);
        Input::Get().TouchEnd(1, ScreenNearPlayer({facing * 200, 0}));
        player->SetPlayerState(PlayerState::Normal);
        Destroy(SpringInWorld().Get());
    }
}

TEST_F(PlayerControllerTest, AimThrowCooldownAndTheSixtyDegreeLimit) {
    Settle();
    player->SetPlayerState(PlayerState::PaperAirplane);
    Input& in = Input::Get();

    // Straight up is 90 degrees from the facing: the line collapses and a release throws nothing.
    Vector2 up = ScreenNearPlayer({0, 200});
    in.TouchBegin(1, up);
    Frames(1);
    EXPECT_TRUE(player->lr->enabled());
    EXPECT_EQ(player->lr->GetPosition(0), player->lr->GetPosition(1));
    in.TouchEnd(1, up);
    Frames(1);
    EXPECT_FALSE(CurrentAirplane());

    // Ahead and a little up: a throw.
    Tap(ScreenNearPlayer({300, 100}));
    ASSERT_TRUE(CurrentAirplane());
    EXPECT_TRUE(IsThrowing());
    Ref<SceneObject> first = CurrentAirplane();
    RigidBody* planeBody = first->GetComponent<RigidBody>();
    ASSERT_NE(planeBody, nullptr);
    EXPECT_GT(planeBody->velocity().x, 0.0f);

    // Within the cooldown a second release only hides the line.
    Tap(ScreenNearPlayer({300, 100}));
    EXPECT_EQ(CurrentAirplane().Get(), first.Get());
    EXPECT_FALSE(player->lr->enabled());

    Frames(30);  // the throw lasts 0.5 s
    EXPECT_FALSE(IsThrowing());
    Tap(ScreenNearPlayer({300, 100}));
    EXPECT_NE(CurrentAirplane().Get(), first.Get());
    Frames(1);
    EXPECT_FALSE(first);  // a new throw destroys the previous airplane
    Ref<SceneObject> second = CurrentAirplane();
    Frames(95);
    EXPECT_FALSE(second);  // an airplane lives 1.5 s
}

TEST_F(PlayerControllerTest, AimingBehindTurnsTheIdlePlayer) {
    Settle();
    player->SetPlayerState(PlayerState::PaperAirplane);
    Input::Get().TouchBegin(1, ScreenNearPlayer({-300, 50}));
    Frames(1);
    EXPECT_LT(playerObject->transform().localScale().x, 0.0f);
    EXPECT_NE(player->lr->GetPosition(0), player->lr->GetPosition(1));  // within 60 of the new facing
}

TEST_F(PlayerControllerTest, LandingOnASpringBouncesTwice) {
    Settle();
    MakeBox("Bouncer", {3, 0.2f, 0}, {1, 0.4f, 1}, "Ground", "Spring");
    playerObject->transform().SetPosition({3, 2.0f, 0});
    body->SetPosition({3, 2.0f, 0});
    body->SetVelocity({0, 0, 0});
    int bounceFrame = -1;
    float peakAfterDelay = 0.0f;
    for (int f = 0; f < 90; ++f) {
        Frames(1);
        float vy = body->velocity().y;
        if (bounceFrame < 0 && vy > 5.5f) bounceFrame = f;
        if (bounceFrame >= 0 && f >= bounceFrame + 5 && f <= bounceFrame + 9) peakAfterDelay = std::max(peakAfterDelay, vy);
    }
    ASSERT_GE(bounceFrame, 0) << "no bounce";
    EXPECT_GT(peakAfterDelay, 5.5f);  // set to jumpForce x springMultiplier again 0.1 s later
}

TEST_F(PlayerControllerTest, ASpringInWaterFadesAndGoes) {
    Settle();
    // On the water layer but untagged: the player's water test finds it and fades the spring.
    MakeBox("Pond", {1.0f, -0.2f, 0}, {1.2f, 1.6f, 1.0f}, "Water", "", true);
    player->SetPlayerState(PlayerState::Spring);
    Tap(ScreenNearPlayer({200, 0}));
    Ref<SceneObject> spring = SpringInWorld();
    ASSERT_TRUE(spring);
    Frames(2);
    EXPECT_TRUE(SpringFading());
    EXPECT_FALSE(spring->GetComponent<Collider>()->enabled());
    Frames(40);  // 0.6 s
    EXPECT_FALSE(spring);
    EXPECT_FALSE(SpringInWorld());
    EXPECT_FALSE(SpringFading());
}

TEST_F(PlayerControllerTest, AWaterTaggedVolumeRemovesASpringAtOnce) {
    Settle();
    player->waterLayer = LayerMask();
    player->waterTag = "";  // the player's own water test is off
    MakeBox("Pond", {1.0f, -0.2f, 0}, {1.2f, 1.6f, 1.0f}, "Water", "Water", true);
    player->SetPlayerState(PlayerState::Spring);
    Input::Get().TouchBegin(1, ScreenNearPlayer({200, 0}));
    Frames(1);
    Ref<SceneObject> spring = SpringInWorld();
    ASSERT_TRUE(spring);
    Frames(2);
    EXPECT_FALSE(spring);
    EXPECT_FALSE(SpringFading());
}

TEST_F(PlayerControllerTest, MoveLoopLayersFollowTheGain) {
    struct Case {
        float gain;
        float maxGain;
        std::vector<float> targets;
    } cases[] = {
        {2.5f, 6.0f, {1, 1, 0.5f}},
        {0.4f, 6.0f, {0.4f}},
        {0.0f, 6.0f, {0.0f}},
        {9.0f, 6.0f, {1, 1, 1, 1, 1, 1}},
    };
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        player->moveLoopGain = c.gain;
        player->sfxMaxGain = c.maxGain;
        Input::Get().SetJoystick(1.0f);
        Frames(40);
        // Every layer the gain asks for exists (else its volume would go unchecked), and the ones
        // that sound are exactly those with a share of the gain.
        ASSERT_GE(MoveLoopSources().size(), c.targets.size());
        size_t playing = 0;
        for (size_t i = 0; i < MoveLoopSources().size(); ++i) {
            AudioSource* s = MoveLoopSources()[i].Get();
            float want = i < c.targets.size() ? c.targets[i] : 0.0f;
            EXPECT_NEAR(s->volume(), want, 1e-4f) << "layer " << i;
            playing += s->isPlaying() ? 1 : 0;
        }
        const auto sounding = std::count_if(c.targets.begin(), c.targets.end(), [](float v) { return v > 0.0f; });
        EXPECT_EQ(playing, static_cast<size_t>(sounding));
        Input::Get().SetJoystick(0.0f);
        Frames(20);
        for (const auto& s : MoveLoopSources()) EXPECT_FALSE(s->isPlaying());
    }
}

TEST_F(PlayerControllerTest, StackedOneShotsSplitTheGain) {
    Settle();
    auto clip = Assets::Load<AudioClip>("sounds/click.wav");
    ASSERT_NE(clip, nullptr);
    struct Case {
        float gain, maxGain;
        int plays;
    } cases[] = {{2.5f, 6, 3}, {10, 6, 6}, {1, 0.5f, 1}, {0, 6, 0}};
    for (const Case& c : cases) {
        PlayerAudio()->Stop();
        player->sfxMaxGain = c.maxGain;
        player->PlaySfxStacked(clip, c.gain);
        EXPECT_EQ(PlayerAudio()->oneShotsPlaying(), c.plays) << "gain " << c.gain;
    }
}

TEST_F(PlayerControllerTest, StateChangesPlayOnceAndSendTheBladeAway) {
    Settle();
    SceneObject* blade = Instantiate(Assets::Load<Template>("templates/ScissorBlade.json"));
    player->scissorBlade = blade;
    player->SetPlayerState(PlayerState::Scissor);
    EXPECT_TRUE(blade->activeSelf());
    int oneShots = PlayerAudio()->oneShotsPlaying();
    EXPECT_EQ(oneShots, 1);
    player->SetPlayerState(PlayerState::Scissor);  // the same state: nothing happens
    EXPECT_EQ(PlayerAudio()->oneShotsPlaying(), 1);
    player->SetPlayerState(PlayerState::Thread);
    EXPECT_FALSE(blade->activeSelf());
    // Messages by name reach the player without a required receiver.
    EXPECT_EQ(playerObject->SendMessage("SetPlayerState", Value(static_cast<int>(PlayerState::Normal))), 1);
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Normal);
    playerObject->SendMessage("LockMovement", Value(true));
    playerObject->SendMessage("LockJump", Value(true));
    EXPECT_TRUE(MovementLocked());
    EXPECT_TRUE(JumpLocked());
}

}  // namespace
