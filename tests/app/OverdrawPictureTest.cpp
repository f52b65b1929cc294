// Drawing sprites without what cannot show (their clear rows, what nearer opaque sprites hide)
// leaves every scene of the build list looking as it does drawn whole: the paper scenery of the
// levels, their mechanisms, the menus and the chapter cards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/Game.h"
#include "host/data/Project.h"
#include "host/render/Drawer.h"
#include "tests/TestFiles.h"
#include "tests/app/ScenePicture.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<Texture> Picture(const std::string& scene, bool trim, const fs::path& dir) {
    app::GameOptions o;
    o.trimOverdraw = trim;
    return scenepicture::Picture(o, scene, trim ? "trimmed" : "whole", dir);
}

}  // namespace

TEST(OverdrawPicture, EveryBuildSceneLooksAsItDoesDrawnWhole) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("paperstitch_overdraw_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Project::Load();
    const std::vector<std::string> scenes = Project::BuildList();
    Project::Reset();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        auto whole = Picture(scene, false, dir);
        auto trimmed = Picture(scene, true, dir);
        ASSERT_TRUE(whole && trimmed);
        ASSERT_EQ(whole->rgba.size(), trimmed->rgba.size());
        // The pieces' texture coordinates are rounded apart from the whole quad's, which may
        // move a smooth sample by a hair: a level of 255 here and there, never a shape.
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < whole->rgba.size(); ++i) {
            const int d = std::abs(int{whole->rgba[i]} - int{trimmed->rgba[i]});
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 2) << "pictures in " << dir.string();
        EXPECT_LT(differing, whole->rgba.size() / 1000) << "pictures in " << dir.string();
        if (!::testing::Test::HasFailure()) {
            fs::remove(dir / (scene + "-whole.png"));
            fs::remove(dir / (scene + "-trimmed.png"));
        }
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
