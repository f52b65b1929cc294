// Where a tapped spring stands next to a wall or a step's face, and that it still bounces.
#include "tests/game/player/PlayerFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

using namespace host;
using game::PlayerState;

namespace {

constexpr float kPlayerHalfWidth = 0.35f;  // the player's collider is 0.7 wide
constexpr float kSpringHalfWidth = 0.3f;   // the spring's collider is 0.6 wide

struct Case {
    const char* name;
    float facing;      // +1 right, -1 left
    float gap;         // from the character's side to the face; < 0: open ground
    float faceHeight;  // a wall or a step
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SpringPlacementTest : public gametest::PlayerFixture, public ::testing::WithParamInterface<Case> {};

const Case kCases[] = {
        {"open ground, right", 1, -1, 0},         {"open ground, left", -1, -1, 0},
        {"face out of reach, right", 1, 1.2f, 3}, {"pressed against a wall, right", 1, 0.0f, 3},
        {"pressed against a wall, left", -1, 0.0f, 3}, {"wall a little ahead, right", 1, 0.2f, 3},
        {"wall a little ahead, left", -1, 0.25f, 3},   {"wall half a spring ahead, right", 1, 0.5f, 3},
        {"pressed against a step, right", 1, 0.0f, 0.45f}, {"step a little ahead, left", -1, 0.3f, 0.45f},
};

TEST_P(SpringPlacementTest, AgainstAFaceTheSpringStandsFlushAndBounces) {
    const Case& c = GetParam();
    {
        Settle();
        const Vector3 scale = playerObject->transform().localScale();
        playerObject->transform().SetLocalScale({c.facing * std::fabs(scale.x), scale.y, scale.z});
        const Vector3 p = playerObject->transform().position();
        const float faceX = p.x + c.facing * (kPlayerHalfWidth + std::max(c.gap, 0.0f));
        if (c.gap >= 0) MakeBox("Face", {faceX + c.facing * 1.0f, c.faceHeight * 0.5f, 0}, {2, c.faceHeight, 2}, "Ground");
        player->SetPlayerState(PlayerState::Spring);
        Frames(2);
        ASSERT_TRUE(player->springIndicator->object().activeSelf());
        const Vector3 preview = player->springIndicator->position();
        Tap(ScreenNearPlayer({c.facing * 200, 0}));
        Ref<SceneObject> spring = SpringInWorld();
        ASSERT_TRUE(spring);
        const Vector3 s = spring->transform().position();
        const float ahead = c.facing > 0 ? 1.0f : 0.8f;
        EXPECT_NEAR(s.y, p.y - 0.83f, 0.02f);
        if (c.gap < 0 || c.gap > ahead) {
            EXPECT_NEAR(s.x, p.x + c.facing * ahead, 1e-3f);  // unchanged where nothing is in the way
        } else {
            // Never inside the face, flush against it, between the character and the face.
            const float springFront = s.x + c.facing * kSpringHalfWidth;
            EXPECT_LE(c.facing * (springFront - faceX), 0.005f);
            EXPECT_GE(c.facing * (springFront - faceX), -0.03f);
            EXPECT_GE(c.facing * (s.x - p.x), -0.001f);
            // The indicator previewed the same spot.
            EXPECT_NEAR(preview.x, s.x, 0.01f);
        }
        // The spring stays where it was put: it does not sink into the ground or get pushed away.
        // A spring placed under the character's feet may bounce it at once.
        float fastestUp = 0.0f;
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            fastestUp = std::max(fastestUp, body->velocity().y);
        }
        ASSERT_TRUE(spring);
        EXPECT_NEAR(spring->transform().position().x, s.x, 0.02f);
        EXPECT_GT(spring->transform().position().y, p.y - 0.9f);

        // Walking onto it (or standing on it) bounces the character up as any spring does.
        player->SetPlayerState(PlayerState::Normal);
        Input::Get().SetJoystick(c.facing);
        for (int i = 0; i < 90; ++i) {
            Frames(1);
            fastestUp = std::max(fastestUp, body->velocity().y);
        }
        Input::Get().SetJoystick(0.0f);
        EXPECT_GT(fastestUp, 0.9f * player->jumpForce * player->springMultiplier);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, SpringPlacementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             for (const char* ch = info.param.name; *ch; ++ch)
                                 if (std::isalnum(static_cast<unsigned char>(*ch))) n += *ch;
                             return n;
                         });

}  // namespace
