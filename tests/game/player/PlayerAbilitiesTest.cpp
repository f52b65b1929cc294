/*
 * Checks how the player's abilities meet the world: riding floating wood, wind volumes, the
 * scissor blade, the ability buttons and the reset volume. A typical test builds its own objects
 * around the fixture's player, drives them through ability states, button clicks or simulated
 * touches, steps the engine a number of frames and then reads velocities, flags or object state.
 * Physics and input results are read only after those frames, while state switches and what the
 * buttons light are often checked at once. AbilityButtonsTest extends the same fixture with the
 * button template, so its tests go through the toggle instead of setting the state on the player.
 */
#include "game/player/MobileScissorGate.h"
#include "game/player/PaperAirplane.h"
#include "game/player/PlayerAbilityToggle.h"
#include "game/player/ResetPlayerModeOnE.h"
#include "game/player/WindArea3D.h"
#include "host/audio/AudioSource.h"
#include "host/packages/BreakableBody.h"
#include "host/packages/SliceBlade.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "tests/game/player/PlayerFixture.h"

using namespace host;
using game::PlayerState;
using gametest::PlayerFixture;

namespace {

class PlayerAbilitiesTest : public PlayerFixture {};

// A kinematic plank that moves at a fixed speed, carried from one physics step to the next.
class WoodMover : public Component {
    HOST_COMPONENT(WoodMover, Component)
    float speed = 1.0f;
    // The target is rebuilt from the body's present position at each step, so the plank advances
    // by speed times the step length and no start point has to be stored. A RigidBody must sit on
    // the same object, since the pointer is used unchecked.
    void OnPhysicsStep() override {
        RigidBody* b = GetComponent<RigidBody>();
        Vector3 p = b->position();
        b->MovePosition({p.x + speed * Time::PhysicsStep(), p.y, p.z});
    }
};
HOST_REGISTER_COMPONENT(WoodMover, 0) {}

TEST_F(PlayerAbilitiesTest, IdleOnMovingWoodTheCharacterTrailsByTheRelativeLimit) {
    struct Case {
        float woodSpeed;
        float joystick;
        float expected;
    } cases[] = {
        {1.0f, 0.0f, 0.998f},     // held at -maxRelativeVX behind the wood
        {0.0004f, 0.0f, -0.0015f},  // slower than 0.0005: the character drifts left at 0.0015
        {1.0f, 0.1f, 0.3f},       // above the fixed idle threshold the input wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.woodSpeed);
        SceneObject* wood = MakeBox("Wood", {0, 0.1f, 0}, {6, 0.2f, 1}, "Ground", "FloatingWood");
        auto* wb = wood->AddComponent<RigidBody>();
        wb->SetKinematic(true);
        wood->AddComponent<WoodMover>()->speed = c.woodSpeed;
        // Each pass starts from the same spot at rest, with transform and body both placed, so the
        // speed reached in the previous case cannot leak into this one.
        playerObject->transform().SetPosition({0, 1.1f, 0});
        body->SetPosition({0, 1.1f, 0});
        body->SetVelocity({});
        Input::Get().SetJoystick(c.joystick);
        Frames(120);
        // Without this check the velocity could be measured while the character stands on
        // something else, and the comparison would say nothing about wood.
        ASSERT_EQ(CurrentWood().Get(), &wood->transform());
        EXPECT_NEAR(body->velocity().x, c.expected, 2e-4f);
        // Removing the wood under the character must clear both the remembered wood and the
        // contact count. The 30 frames give that time to happen before the next case adds a new
        // plank.
        Destroy(wood);
        Input::Get().SetJoystick(0.0f);
        Frames(30);
        EXPECT_FALSE(CurrentWood());
        EXPECT_EQ(WoodContacts(), 0);
    }
}

TEST_F(PlayerAbilitiesTest, AirplaneInWindFliesRightWhateverTheWind) {
    Settle();
    SceneObject* wind = MakeBox("Wind", {5, 2, 0}, {4, 4, 2}, "Default", "Wind", true);
    auto* area = wind->AddComponent<game::WindArea3D>();
    // The push points left while the expected speed is 3 to the right, so a plane that obeyed the
    // wind's direction would fail. The vertical speed of 0 also rules out falling.
    area->pushDirection = {-1, 0, 0};
    SceneObject* plane = Instantiate(Assets::Load<Template>("templates/PaperAirplane.json"), Vector3{5, 2, 0},
                                     Quaternion::Identity());
    Frames(5);
    EXPECT_NEAR(plane->GetComponent<RigidBody>()->velocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(plane->GetComponent<RigidBody>()->velocity().y, 0.0f, 1e-4f);
}

// With VelocityChange and a force of 1, one push adds 1 unit of speed. A single push on entry
// therefore ends at -1, and ten pushes end at -10; the minus sign comes from the area's default
// direction, which the test leaves alone.
TEST_F(PlayerAbilitiesTest, WindPushesContinuouslyOrOncePerEntry) {
    struct Case {
        bool continuous;
        float expectedVx;
    } cases[] = {{false, -1.0f}, {true, -1.0f * 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continuous);
        SceneObject* wind = MakeBox("Gust", {10, 5, 0}, {4, 4, 2}, "Default", "", true);
        auto* area = wind->AddComponent<game::WindArea3D>();
        area->continuous = c.continuous;
        area->mode = ForceMode::VelocityChange;
        area->force = 1.0f;
        // The ball has to stay inside for all the pushes. In the continuous case it travels about
        // 0.02 * (1 + 2 + ... + 10) = 1.1 units, less than the 2 units from the centre to the
        // volume's side.
        SceneObject* ball = SceneObject::Create("Ball");
        ball->transform().SetPosition({10, 5, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
        auto* rb = ball->AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        // Ten physics steps inside the volume (the first step reports the entry).
        engine.RunFrames(11, 0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 0.05f);
        Destroy(wind);
        Destroy(ball);
        Frames(1);
    }
}

TEST_F(PlayerAbilitiesTest, ScissorGateFollowsTheState) {
    Settle();
    SceneObject* blade = Instantiate(Assets::Load<Template>("templates/ScissorBlade.json"));
    // The blade is handed over before the state changes, because the switch to the scissor state
    // acts on the blade the player holds at that moment.
    player->scissorBlade = blade;
    player->SetPlayerState(PlayerState::Scissor);
    Frames(1);
    auto* slice = blade->GetComponent<SliceBlade>();
    auto* col = blade->GetComponent<Collider>();
    EXPECT_TRUE(slice->enabled());
    EXPECT_TRUE(col->enabled());
    // The blade follows a touch moved over the central area, 7 units in front of the camera.
    Input& in = Input::Get();
    // The touch begins in one frame and moves in the next, so the blade sees a real movement and
    // not just a touch that starts at the final point.
    in.TouchBegin(1, {900, 600});
    Frames(1);
    in.TouchMove(1, {1000, 650});
    Frames(1);
    Vector3 expected = Camera::Main()->ScreenToWorldPoint({1000, 650, 7});
    EXPECT_NEAR(Vector3::Distance(blade->transform().position(), expected), 0.0f, 1e-3f);
    player->SetPlayerState(PlayerState::Thread);
    // No frame runs between the switch and this check, so leaving the scissor state must hide the
    // blade immediately.
    EXPECT_FALSE(blade->activeSelf());
    blade->SetActive(true);  // active but the player is not in the scissor state
    Frames(1);
    EXPECT_FALSE(slice->enabled());
    EXPECT_FALSE(col->enabled());
}

// The blade from its template cuts a breakable thread that a moved touch drags it into, and the
// cut is heard.
TEST_F(PlayerAbilitiesTest, TheBladeIsHeardWhenItCuts) {
    Settle();
    SceneObject* blade = Instantiate(Assets::Load<Template>("templates/ScissorBlade.json"));
    player->scissorBlade = blade;
    player->SetPlayerState(PlayerState::Scissor);
    AudioSource* cutSound = nullptr;
    // The blade can carry several audio sources, so the cutting one is picked by its clip path.
    // Sources without a clip are skipped, and the last match wins.
    for (AudioSource* a : blade->GetComponents<AudioSource>())
        if (a->clip() && a->clip()->path().find("scissor_cut") != std::string::npos) cutSound = a;
    ASSERT_NE(cutSound, nullptr);
    const Vector2 to{1100, 600};
    // The thread is placed at the world point under the end of the drag, at the same depth of 7
    // the blade uses. Moving the touch from x 900 to 1100 then brings the blade into it.
    const Vector3 at = Camera::Main()->ScreenToWorldPoint({to.x, to.y, 7});
    SceneObject* thread = MakeBox("Thread", at, {0.3f, 2.0f, 1.0f}, "Interactable");
    auto* breakable = thread->AddComponent<BreakableBody>();
    thread->AddComponent<RigidBody>()->SetKinematic(true);
    Frames(2);
    // Silence before the drag shows that the sound heard later comes from the cut and not from the
    // blade appearing.
    EXPECT_FALSE(cutSound->isPlaying());
    Input& in = Input::Get();
    in.TouchBegin(1, {900, 600});
    Frames(1);
    in.TouchMove(1, to);
    Frames(4);
    EXPECT_TRUE(breakable->demolished());
    EXPECT_TRUE(cutSound->isPlaying());
    in.TouchEnd(1, to);
}

class AbilityButtonsTest : public PlayerFixture {
protected:
    // The base set-up comes first because it provides the player. The buttons exist before Settle,
    // so they also get those frames before a test begins.
    void SetUp() override {
        PlayerFixture::SetUp();
        buttons = Instantiate(Assets::Load<Template>("templates/AbilityButtons.json"));
        toggle = buttons->GetComponent<game::PlayerAbilityToggle>();
        Settle();
    }
    // The order is airplane, spring, scissor, thread, and the expected lists in the tests depend
    // on it: {false, true, false, false} means that only spring is lit.
    std::vector<bool> Lit() const {
        std::vector<bool> out;
        for (const Ref<SceneObject>& m : {toggle->airplaneLight, toggle->springLight, toggle->scissorLight, toggle->threadLight})
            out.push_back(m->activeSelf());
        return out;
    }
    SceneObject* buttons = nullptr;
    game::PlayerAbilityToggle* toggle = nullptr;
};

TEST_F(AbilityButtonsTest, ButtonsSwitchDirectlyAndTheLitOneReturnsToNormal) {
    using Lights = std::vector<bool>;
    toggle->UseSpring();
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Spring);
    EXPECT_EQ(Lit(), (Lights{false, true, false, false}));
    // The count is taken after the first switch and compared relatively. No frame runs in between,
    // so a sound ending cannot hide an extra one.
    int sounds = PlayerAudio()->oneShotsPlaying();
    toggle->UseThread();
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Thread);
    EXPECT_EQ(Lit(), (Lights{false, false, false, true}));
    EXPECT_EQ(PlayerAudio()->oneShotsPlaying(), sounds + 1);  // one state-change sound
    toggle->UseThread();
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Normal);
    EXPECT_EQ(Lit(), (Lights{false, false, false, false}));
}

// The chosen ability reads at a glance: a ring around its button, well outside the button's own
// edge, and on no other button.
TEST_F(AbilityButtonsTest, TheChosenButtonIsRingedAndNoOtherIs) {
    const char* names[] = {"AirplaneButton", "SpringButton", "ScissorButton", "ThreadButton"};
    // The buttons are clicked one after another without going back to normal, so each pass also
    // proves that the previous button lost its ring.
    for (int chosen = 0; chosen < 4; ++chosen) {
        SCOPED_TRACE(names[chosen]);
        buttons->transform().Find(names[chosen])->object().GetComponent<UiButton>()->Click();
        Frames(1);
        for (int i = 0; i < 4; ++i) {
            Transform* button = buttons->transform().Find(names[i]);
            const Rect2D face = button->object().GetComponent<UiRect>()->ScreenRect();
            int rings = 0;
            for (UiImage* image : button->object().GetComponentsInChildren<UiImage>(false)) {
                // The button's own image and images without a sprite are not candidates for a
                // ring.
                if (&image->object() == &button->object() || !image->sprite) continue;
                const Rect2D r = image->rectangle()->ScreenRect();
                // A face 100 wide needs an image at least 130 wide to count, which leaves icons
                // and labels out.
                if (r.width() < face.width() * 1.3f) continue;  // not a ring around the button
                EXPECT_TRUE(r.Contains({face.xMin, face.yMin}) && r.Contains({face.xMax, face.yMax}));
                ++rings;
            }
            EXPECT_EQ(rings, i == chosen ? 1 : 0) << names[i];
        }
    }
}

// Clicking the UiButton itself tests the link from the template's button to the toggle, which
// calling the toggle directly would bypass.
TEST_F(AbilityButtonsTest, AClickOnTheButtonReachesTheToggle) {
    Transform* airplaneButton = buttons->transform().Find("AirplaneButton");
    ASSERT_NE(airplaneButton, nullptr);
    airplaneButton->object().GetComponent<UiButton>()->Click();
    EXPECT_EQ(player->GetPlayerState(), PlayerState::PaperAirplane);
}

TEST_F(AbilityButtonsTest, ResetKeyWorksOnlyInsideTheVolume) {
    SceneObject* volume = MakeBox("ResetVolume", {0, 1, 0}, {3, 3, 2}, "Default", "", true);
    auto* reset = volume->AddComponent<game::ResetPlayerModeOnE>();
    toggle->UseSpring();
    Tap(ScreenNearPlayer({200, 0}));
    ASSERT_TRUE(SpringInWorld());
    // The reference is kept from before the reset because it turns false once the object is
    // destroyed. That tells a destroyed spring from one the player merely forgot.
    Ref<SceneObject> spring = SpringInWorld();

    // Outside the volume the key does nothing.
    volume->transform().SetPosition({30, 1, 0});
    // Moving the volume takes effect on the inside flag only after physics has run, hence the
    // frames before the flag is read.
    Frames(3);
    EXPECT_FALSE(*reset->Field<bool>("_inside"));
    Input::Get().KeyDown(Key::E);
    Frames(1);
    Input::Get().KeyUp(Key::E);
    Frames(1);
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Spring);

    volume->transform().SetPosition({0, 1, 0});
    Frames(3);
    EXPECT_TRUE(*reset->Field<bool>("_inside"));
    Input::Get().KeyDown(Key::E);
    Frames(2);
    EXPECT_EQ(player->GetPlayerState(), PlayerState::Normal);
    EXPECT_FALSE(SpringInWorld());
    EXPECT_FALSE(spring);
    EXPECT_EQ(Lit(), (std::vector<bool>{false, false, false, false}));
    // The test never assigns this field, so the component must have found the toggle by itself.
    EXPECT_EQ(reset->abilityToggle.Get(), toggle);
}

}  // namespace
