#include <gtest/gtest.h>

#include "game/player/MobileInputUI.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/render/Camera.h"

using namespace host;

namespace {

// Every scene of the build list loads with no warning or error, and the first level has what
// its components expect: one player bound to the input panel, and a main camera.
TEST(Content, EveryBuildListSceneLoadsCleanly) {
    Assets::UseDefaultRoots();
    Project::Reset();
    ASSERT_TRUE(Project::Load());
    for (const std::string& name : Project::BuildList()) {
        SCOPED_TRACE(name);
        Engine engine;
        Log::SetConsole(false);
        Log::ClearCapture();
        auto op = engine.Service<SceneLoader>().Load(name);
        engine.RunFrames(3);
        Log::SetConsole(true);
        ASSERT_TRUE(op->done);
        EXPECT_FALSE(op->failed);
        for (const LogLine& l : Log::Captured()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
        if (name != "Level1") continue;
        ASSERT_EQ(engine.FindAll<game::PlayerController>().size(), 1u);
        auto* player = engine.FindFirst<game::PlayerController>();
        EXPECT_TRUE(*player->Field<Ref<game::MobileInputUI>>("mobileInputUI"));
        EXPECT_TRUE(player->scissorBlade);
        EXPECT_TRUE(*player->Field<bool>("isGrounded"));
        EXPECT_NE(Camera::Main(), nullptr);
    }
}

}  // namespace
