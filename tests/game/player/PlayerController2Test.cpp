/*
 * Exercises the keyboard-and-mouse player end to end: ability cycling, walking and jumping,
 * throwing the airplane and placing the spring. Each test calls Build first, which stages the
 * scene and releases the player from its intro, then feeds keys and pointer moves through the
 * shared Input and steps frames. Results are read from the body, the line and indicator objects,
 * and from the player's internal fields looked up by name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/PlayerController2.h"
#include "game/story/LevelIntroPlay.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/Template.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/LineRenderer.h"
#include "host/render/Screen.h"
#include "tests/game/GameScene.h"

using namespace host;

namespace {

using gametest::kFrame;

// A camera, a wide ground strip and the keyboard-and-mouse player from its template.
class PlayerController2Test : public ::testing::Test, public gametest::GameScene {
protected:
    void SetUp() override {
        Quiet();
        Assets::UseDefaultRoots();
        Project::Load();
        Screen::SetSize(1920, 1080);
    }

    // Kept apart from SetUp so that a test can choose the start position. A failed ASSERT here
    // leaves only Build, not the calling test. The ground box is 1 high and centred at -0.5, which
    // puts its top at y = 0.
    void Build(Vector3 at = {0, 0.82f, 0}) {
        engine.BeginStaging();
        AddCamera(true);
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(Layers::FromName("Ground"));
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 8});
        playerObject = Instantiate(Assets::Load<Template>("templates/PlayerKeyboard.json"), at, Quaternion::Identity());
        engine.EndStaging();
        player = playerObject->GetComponent<game::PlayerController2>();
        body = playerObject->GetComponent<RigidBody>();
        ASSERT_NE(player, nullptr);
        // The template opens held in its intro pose; these tests start with control given back.
        auto* intro = playerObject->GetComponent<game::LevelIntroPlay>();
        ASSERT_NE(intro, nullptr);
        EXPECT_FALSE(player->enabled());
        intro->OnIntroDone();
        ASSERT_TRUE(player->enabled());
    }
    // Holds the key for one frame and releases it for another, so two calls in a row count as two
    // presses. The parameter is written host::Key because this method hides the type's plain name
    // inside the class; Key::Tab still works, since a name before :: is looked up as a type or
    // namespace.
    void Key(host::Key k) {
        Input::Get().KeyDown(k);
        Frames(1);
        Input::Get().KeyUp(k);
        Frames(1);
    }
    void Click() {
        Input::Get().PointerDown(0);
        Frames(1);
        Input::Get().PointerUp(0);
        Frames(1);
    }
    // The pointer at the screen point of a world offset from the player, at the aim depth.
    void PointAt(Vector2 offset) {
        // The offset is turned into a screen point once, so the pointer does not follow a player
        // who moves afterwards. A frame has to run before the aim direction reflects the new
        // pointer.
        Vector3 p = playerObject->transform().position();
        Vector3 s = camera->WorldToScreenPoint({p.x + offset.x, p.y + offset.y, 0.0f});
        Input::Get().PointerMove({s.x, s.y});
    }
    // The fields are found by their string names and dereferenced unchecked, so renaming one in
    // the player breaks these helpers at run time and not at compile time.
    game::PlayerState State() { return *player->Field<game::PlayerState>("playerState"); }
    SceneObject* Airplane() { return player->Field<Ref<SceneObject>>("currentAirplane")->Get(); }
    SceneObject* Spring() { return player->Field<Ref<SceneObject>>("springInWorld")->Get(); }
    LineRenderer* Line() { return player->lr.Get(); }

    SceneObject* playerObject = nullptr;
    game::PlayerController2* player = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(PlayerController2Test, TabCyclesTheTwoAbilitiesAlreadyDuringTheStartDelay) {
    Build();
    Input::Get().KeyDown(Key::Tab);
    Frames(1);  // the first frame, well inside the start delay
    EXPECT_EQ(State(), game::PlayerState::PaperAirplane);
    Input::Get().KeyUp(Key::Tab);
    Frames(20);
    ASSERT_NE(Line(), nullptr);
    EXPECT_EQ(Line()->transform().parent(), nullptr) << "a free object";
    EXPECT_TRUE(Line()->enabled());
    // The cycle is normal, airplane, spring, normal. The aim line belongs only to the airplane
    // step and the indicator only to the spring step, so both are checked at each change.
    Key(Key::Tab);
    EXPECT_EQ(State(), game::PlayerState::Spring);
    EXPECT_FALSE(Line()->enabled());
    EXPECT_TRUE(player->springIndicator->object().activeSelf());
    Key(Key::Tab);
    EXPECT_EQ(State(), game::PlayerState::Normal);
    EXPECT_FALSE(Line()->enabled());
    EXPECT_FALSE(player->springIndicator->object().activeSelf());
}

TEST_F(PlayerController2Test, WalksOnTheAxisAndJumpsFromTheGroundOnly) {
    Build();
    Frames(20);
    Input::Get().KeyDown(Key::RightArrow);
    Frames(40);
    EXPECT_NEAR(body->velocity().x, 3.0f, 0.05f);
    EXPECT_GT(playerObject->transform().position().x, 1.0f);
    Input::Get().KeyUp(Key::RightArrow);
    Frames(30);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);
    EXPECT_GT(playerObject->transform().localScale().x, 0.0f) << "faces the way it walked";

    Input::Get().KeyDown(Key::Space);
    Frames(2);
    EXPECT_GT(body->velocity().y, 3.0f);
    Input::Get().KeyUp(Key::Space);
    Frames(6);
    // Airborne: a second press does nothing.
    const float vy = body->velocity().y;
    Key(Key::Space);
    // In the air gravity keeps lowering the vertical speed, so a value below the earlier one shows
    // that the second press added no jump.
    EXPECT_LT(body->velocity().y, vy);
    Frames(60);
    EXPECT_TRUE(*player->Field<bool>("isGrounded"));
}

TEST_F(PlayerController2Test, ThrowsOnAClickWithinSixtyDegreesForOneSecond) {
    Build();
    Frames(20);
    Key(Key::Tab);
    // An offset of 3 across and 1 up is about 18 degrees above the horizontal, well within the
    // limit, whereas the later offset of 0 and 4 is 90 degrees.
    PointAt({3.0f, 1.0f});
    Frames(1);
    const Vector2 dir = *player->Field<Vector2>("dirToMouse");
    EXPECT_GT(dir.x, 0.0f);
    EXPECT_LT(dir.Length(), 1.0f) << "divided by the full distance, depths differ";
    EXPECT_FLOAT_EQ(Line()->startWidth, 0.2f);
    Click();
    SceneObject* plane = Airplane();
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(*player->Field<bool>("isThrowing"));
    // The raw pointer would dangle once the airplane is destroyed, while the reference then reads
    // as false. Together with the two frames of Click, the checks fall 52 and 64 frames after the
    // press.
    Ref<SceneObject> planeRef = plane;
    Frames(50);
    EXPECT_TRUE(planeRef);
    Frames(12);
    EXPECT_FALSE(planeRef) << "gone after 1 s";

    // Straight up is beyond 60 degrees: the line collapses and a click throws nothing.
    PointAt({0.0f, 4.0f});
    Frames(1);
    Click();
    EXPECT_EQ(Airplane(), nullptr);
    // Equal end points give the line no length, which is how a refused direction looks.
    EXPECT_EQ(Line()->GetPosition(0), Line()->GetPosition(1));
}

TEST_F(PlayerController2Test, ASpringIsPlacedAtDepthZeroAheadOfTheFacing) {
    // Starting at depth 2 separates the two depths: the preview keeps the character's 2, while the
    // placed spring must end at 0.
    Build({0, 0.82f, 2.0f});
    Frames(20);
    Key(Key::Tab);
    Key(Key::Tab);
    EXPECT_FLOAT_EQ(player->springIndicator->position().z, 2.0f) << "the preview stays at the character's depth";
    Click();
    SceneObject* spring = Spring();
    ASSERT_NE(spring, nullptr);
    const Vector3 p = playerObject->transform().position();
    EXPECT_NEAR(spring->transform().position().x, p.x + 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(spring->transform().position().z, 0.0f);
}

// Pressed against a wall, the keyboard player's spring stands flush against the wall's face, on
// the ground, and bounces the player.
TEST_F(PlayerController2Test, ASpringClickedAgainstAWallStandsFlushAndBounces) {
    Build();
    Frames(20);
    const Vector3 p = playerObject->transform().position();
    // Half the player's width plus a gap of 0.1 puts the wall's face 0.45 from the player's
    // centre. The usual spot 1.0 ahead would lie inside the wall, so the spring has to be drawn
    // back to about 0.15 ahead.
    const float face = p.x + 0.35f + 0.1f;  // the player is 0.7 wide
    SceneObject* wall = SceneObject::Create("Wall");
    wall->SetLayer(Layers::FromName("Ground"));
    wall->transform().SetPosition({face + 1.0f, 1.5f, 0});
    wall->AddComponent<BoxCollider>()->SetSize({2, 3, 8});
    Key(Key::Tab);
    Key(Key::Tab);
    Click();
    SceneObject* spring = Spring();
    ASSERT_NE(spring, nullptr);
    const Vector3 s = spring->transform().position();
    // The two bounds allow the spring to enter the wall by at most 0.005 and to stand off by at
    // most 0.03.
    EXPECT_LE(s.x + 0.3f, face + 0.005f);  // the spring is 0.6 wide
    EXPECT_GE(s.x + 0.3f, face - 0.03f);
    EXPECT_NEAR(s.y, p.y - 0.83f, 0.02f);
    Input::Get().KeyDown(Key::RightArrow);
    float fastestUp = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // The bounce may fall on any of the 60 frames and gravity slows it afterwards, so the peak
        // is kept instead of the final speed.
        fastestUp = std::max(fastestUp, body->velocity().y);
    }
    Input::Get().KeyUp(Key::RightArrow);
    EXPECT_GT(fastestUp, 0.9f * player->jumpForce * player->springMultiplier);
    ASSERT_NE(Spring(), nullptr);
    // The player keeps walking into the spring during the bounce, and this shows that the push
    // does not shift it.
    EXPECT_NEAR(Spring()->transform().position().x, s.x, 0.02f);
}

}  // namespace
