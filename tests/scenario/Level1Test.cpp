#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/player/PlayerController.h"
#include "game/threads/Pinhole.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/physics/RigidBody.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"

using namespace host;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The first level as the game loads it, played by setting the input directly.
class Level1 : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetConsole(false);
        Assets::UseDefaultRoots();
        Project::Reset();
        ASSERT_TRUE(Project::Load());
        Screen::SetSize(1280, 720);
        Load();
    }
    // (Re)loads the level in a fresh engine and lets the player settle on the ground.
    void Load() {
        engine.reset();
        engine = std::make_unique<Engine>();
        auto op = engine->Service<SceneLoader>().Load("Level1");
        Frames(12);
        ASSERT_TRUE(op->done && !op->failed);
        player = engine->FindFirst<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr);
    }
    void TearDown() override {
        engine.reset();
        Log::SetConsole(true);
    }
    void Frames(int n) { engine->RunFrames(n, kFrame); }
    SceneObject* Named(const char* name) { return engine->FindByName(name, true); }
    Vector3 PlayerAt() const { return player->transform().position(); }
    // Puts the player down at a point, standing still, with no spring or airplane left about.
    void PutPlayer(Vector3 at) {
        if (SceneObject* spring = player->Field<Ref<SceneObject>>("springInWorld")->Get()) Destroy(spring);
        Input::Get().SetJoystick(0.0f);
        body->SetPosition(at);
        body->SetVelocity(Vector3::Zero());
        Frames(20);
    }
    // A tap on the central touch area.
    void Tap(Vector2 at) {
        Input::Get().TouchBegin(9, at);
        Frames(1);
        Input::Get().TouchEnd(9, at);
    }

    std::unique_ptr<Engine> engine;
    game::PlayerController* player = nullptr;
    RigidBody* body = nullptr;
};

// The longest stretch of press times, in seconds, that carry the running player from `start`
// to where `landed` holds: each trial puts the player back at `start`, runs right, calls `press`
// after the given number of frames and then lets the jump play out.
template <class Press, class Landed>
float Leeway(Level1& level, Vector3 start, int latestFrame, Press press, Landed landed) {
    int best = 0, run = 0;
    for (int k = 0; k <= latestFrame; ++k) {
        level.PutPlayer(start);
        Input::Get().SetJoystick(1.0f);
        level.Frames(k);
        press();
        level.Frames(150);
        Input::Get().SetJoystick(0.0f);
        run = landed(level.PlayerAt()) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return static_cast<float>(best) * kFrame;
}

// Every jump of the level leaves at least half a second in which a running player may press
// and still make it: over the first gap, and up to the ledge with a spring placed on the way.
TEST_F(Level1, EveryJumpLeavesHalfASecondOfLeeway) {
    const float gap = Leeway(*this, {1.0f, 0.82f, 0}, 75, [&] { player->Jump(); },
                             [](Vector3 p) { return p.x > 6.5f && p.y > 0.5f && p.y < 1.5f; });
    EXPECT_GE(gap, 0.5f) << "the first gap";

    player->SetPlayerState(game::PlayerState::Spring);
    const float ledge = Leeway(*this, {9.0f, 0.82f, 0}, 90, [&] { Tap({900, 400}); },
                               [](Vector3 p) { return p.x > 15.5f && p.y > 2.6f; });
    EXPECT_GE(ledge, 0.5f) << "the ledge, with a spring";
}

// A player pressed against the paper-block step before the ledge taps for a spring: it stands
// flush against the step's face, on the ground, and takes the player up onto the step.
TEST_F(Level1, ASpringTappedAgainstTheStepTakesThePlayerUp) {
    SceneObject* step = Named("LedgeWall");
    ASSERT_NE(step, nullptr);
    const float face = step->transform().position().x - 0.2f;  // the step is 0.4 wide
    const float top = step->transform().position().y + 0.95f;  // and 1.9 tall
    player->SetPlayerState(game::PlayerState::Spring);
    PutPlayer({face - 1.0f, 0.82f, 0});
    Input::Get().SetJoystick(1.0f);  // walk into the face and stay pressed against it
    Frames(40);
    Input::Get().SetJoystick(0.0f);
    Frames(5);
    const Vector3 at = PlayerAt();
    ASSERT_NEAR(at.x, face - 0.35f, 0.05f) << "the player stands against the face";
    Tap({900, 400});
    Ref<SceneObject> spring = *player->Field<Ref<SceneObject>>("springInWorld");
    ASSERT_TRUE(spring);
    const Vector3 s = spring->transform().position();
    EXPECT_LE(s.x + 0.3f, face + 0.005f) << "not inside the step";
    EXPECT_NEAR(s.y, at.y - 0.83f, 0.02f) << "on the ground at the feet";
    Input::Get().SetJoystick(1.0f);
    float highest = at.y;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        highest = std::max(highest, PlayerAt().y);
    }
    Input::Get().SetJoystick(0.0f);
    ASSERT_TRUE(spring);
    EXPECT_GT(spring->transform().position().y, at.y - 0.9f) << "the spring did not sink into the ground";
    EXPECT_GT(highest - 0.81f, top) << "the bounce lifts the feet above the step";
    EXPECT_GT(PlayerAt().x, face) << "and the player goes on over it";
    EXPECT_GT(PlayerAt().y - 0.81f, top - 0.05f);
}

// No fall or walk ends the game: a player who runs into the first gap without jumping is put
// back on the ground before it, the left end of the level is closed and the right end leads on
// to the next level.
TEST_F(Level1, FallsAreCaughtAndTheEndsAreClosed) {
    PutPlayer({0.0f, 0.82f, 0});
    Input::Get().SetJoystick(1.0f);
    bool fell = false;
    for (int f = 0; f < 240 && !fell; ++f) {
        Frames(1);
        fell = PlayerAt().y < -1.0f;
    }
    ASSERT_TRUE(fell);
    Input::Get().SetJoystick(0.0f);
    Frames(120);
    EXPECT_GT(PlayerAt().x, -10.0f);
    EXPECT_LT(PlayerAt().x, 3.6f);  // on safe ground, short of the edge
    EXPECT_NEAR(PlayerAt().y, 0.82f, 0.05f);
    EXPECT_TRUE(*player->Field<bool>("isGrounded"));

    struct End {
        const char* name;
        Vector3 from;
        float joystick;
    } ends[] = {{"left end", {-6.0f, 0.82f, 0}, -1.0f}};
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        PutPlayer(end.from);
        Input::Get().SetJoystick(end.joystick);
        Frames(300);
        Input::Get().SetJoystick(0.0f);
        EXPECT_GT(PlayerAt().x, -10.0f);
        EXPECT_LT(PlayerAt().x, 56.0f);
        EXPECT_NEAR(PlayerAt().y, 0.82f, 0.05f);
    }

    // The right end: the exit takes the player on to the next level, standing on its ground.
    PutPlayer({50.0f, 0.82f, 0});
    Input::Get().SetJoystick(1.0f);
    for (int f = 0; f < 400 && !engine->FindScene("Level2"); ++f) Frames(1);
    Input::Get().SetJoystick(0.0f);
    ASSERT_NE(engine->FindScene("Level2"), nullptr);
    EXPECT_EQ(engine->FindScene("Level1"), nullptr);
    player = engine->FindFirst<game::PlayerController>();
    ASSERT_NE(player, nullptr);
    Frames(60);
    EXPECT_TRUE(*player->Field<bool>("isGrounded"));
}

// Threading the pair shows each player icon once: it fades in and moves to its place, and never
// jumps back to fade and move again, whichever pinhole is threaded first.
TEST_F(Level1, ThreadingThePairShowsEachIconOnce) {
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A first" : "B first");
        if (!aFirst) Load();
        player->SetPlayerState(game::PlayerState::Thread);
        // The pair is there once the thread tutorial is over (it shows them).
        Named("PinholeA")->SetActive(true);
        Named("PinholeB")->SetActive(true);
        Frames(1);
        auto* a = Named("PinholeA")->GetComponent<game::Pinhole>();
        auto* b = Named("PinholeB")->GetComponent<game::Pinhole>();
        SceneObject* icons[] = {Named("PlayerIconA"), Named("PlayerIconB")};
        ASSERT_TRUE(a && b && icons[0] && icons[1]);
        Ref<SceneObject> iconRefs[] = {icons[0], icons[1]};
        float startY[2], highest[2] = {0, 0}, lowestAfterShown[2] = {1e9f, 1e9f};
        int drops[2] = {0, 0};
        float lastA[2] = {0, 0};
        for (int i = 0; i < 2; ++i) startY[i] = icons[i]->transform().position().y;
        (aFirst ? a : b)->HandleClick();
        Frames(1);
        (aFirst ? b : a)->HandleClick();
        for (int f = 0; f < 400; ++f) {
            Frames(1);
            for (int i = 0; i < 2; ++i) {
                SceneObject* icon = iconRefs[i].Get();
                ASSERT_NE(icon, nullptr);
                if (!icon->activeInHierarchy()) continue;
                const float alpha = icon->GetComponent<SpriteRenderer>()->color.a;
                if (lastA[i] > 0.5f && alpha < lastA[i] - 0.3f) ++drops[i];
                lastA[i] = alpha;
                const float rise = icon->transform().position().y - startY[i];
                highest[i] = std::max(highest[i], rise);
                if (highest[i] > 0.4f) lowestAfterShown[i] = std::min(lowestAfterShown[i], rise);
            }
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "icon A" : "icon B");
            EXPECT_EQ(drops[i], 0);
            EXPECT_FLOAT_EQ(lastA[i], 1.0f);
            EXPECT_NEAR(highest[i], 0.8f, 0.01f);
            EXPECT_GT(lowestAfterShown[i], 0.3f);
        }
        EXPECT_FALSE(Named("PinholeA"));
        EXPECT_FALSE(Named("PinholeB"));
    }
}

}  // namespace
