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
protected:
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

    std::unique_ptr<Engine> engine;
    game::PlayerController* player = nullptr;
    RigidBody* body = nullptr;
};

// Threading the pair shows each player icon once: it fades in and moves to its place, and never
// jumps back to fade and move again, whichever pinhole is threaded first.
TEST_F(Level1, ThreadingThePairShowsEachIconOnce) {
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A first" : "B first");
        if (!aFirst) Load();
        player->SetPlayerState(game::PlayerState::Thread);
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
