// The software renderer, the fallback when OpenGL cannot start, draws the same pictures as the
// OpenGL renderer: every scene of the build list, at the game's own picture size (large
// triangles on screen are where the two differed), within what filtering and rounding explain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

std::shared_ptr<Texture> Picture(const std::string& scene, bool software, const fs::path& dir) {
    app::GameOptions o;
    o.software = software;
    return scenepicture::Picture(o, scene, software ? "software" : "opengl", dir);
}

}  // namespace

TEST(RendererAgreement, SoftwareAndOpenGLDrawEveryBuildSceneAlike) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("paperstitch_renderers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Project::Load();
    const std::vector<std::string> scenes = Project::BuildList();
    Project::Reset();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        auto gl = Picture(scene, false, dir);
        auto sw = Picture(scene, true, dir);
        ASSERT_TRUE(gl && sw);
        ASSERT_EQ(gl->width, sw->width);
        ASSERT_EQ(gl->height, sw->height);
        // The software renderer places corners on whole pixels and filters nothing, so edges
        // may lie a pixel apart: a pixel agrees when the other picture has its colour within a
        // pixel of it. A part of the picture drawn from the wrong place differs over an area;
        // a colour or blending difference moves the mean of what is left, even in scenery drawn
        // with many fine lines, where the edges a pixel apart would otherwise dominate it.
        const int w = gl->width, h = gl->height;
        auto at = [](const Texture& t, int x, int y) { return t.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4; };
        size_t far = 0;
        double total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = at(*sw, x, y);
                int nearest = 255;
                int nearestSum = 3 * 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                        const uint8_t* q = at(*gl, nx, ny);
                        int worst = 0, sum = 0;
                        for (int c = 0; c < 3; ++c) {
                            const int d = std::abs(int{p[c]} - int{q[c]});
                            worst = std::max(worst, d);
                            sum += d;
                        }
                        nearest = std::min(nearest, worst);
                        nearestSum = std::min(nearestSum, sum);
                    }
                if (nearest > 48) ++far;
                total += nearestSum;
            }
        const size_t pixels = gl->rgba.size() / 4;
        const double farShare = static_cast<double>(far) / static_cast<double>(pixels);
        const double mean = total / static_cast<double>(pixels * 3);
        // Scenery in fine lines (the attic's timbers and boxes) leaves about 0.2 % of the picture
        // more than a pixel apart on its own; a misplaced part of the picture is far more.
        EXPECT_LT(farShare, 0.003) << "pictures in " << dir.string();
        EXPECT_LT(mean, 2.0) << "pictures in " << dir.string();
        if (!::testing::Test::HasFailure()) {
            fs::remove(dir / (scene + "-opengl.png"));
            fs::remove(dir / (scene + "-software.png"));
        }
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
