#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "game/menus/SuperHiResScreenshot.h"
#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/render/SpriteRenderer.h"
#include "host/render/Window.h"
#include "tests/game/menus/MenusFixture.h"

using namespace host;
using game::CaptureSource;
using game::SuperHiResScreenshot;

namespace {

namespace fs = std::filesystem;

// 3 March 2025, 14:05:09.042.
SuperHiResScreenshot::ClockTime March3() { return {2025, 3, 3, 14, 5, 9, 42}; }

class ScreenshotTest : public menustest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Screen::SetSize(64, 36);
        WindowOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 36;
        ASSERT_TRUE(engine->Service<Window>().Open(o));
        SceneObject* c = SceneObject::Create("Camera");
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        camera->orthographic = true;
        camera->backgroundColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
        SuperHiResScreenshot::SetClock(March3);
    }
    void TearDown() override {
        SuperHiResScreenshot::SetClock(nullptr);
        MenusTest::TearDown();
    }
    SuperHiResScreenshot* Shooter() {
        return Build("Shooter", [](SceneObject* o) { return o->AddComponent<SuperHiResScreenshot>(); });
    }
    // The key goes down and the capture runs at the end of that frame.
    std::shared_ptr<Texture> Shoot(SuperHiResScreenshot* s) {
        Press(s->hotkey);
        if (s->lastSavedPath().empty()) return nullptr;
        std::string text;
        if (!ReadWholeFile(s->lastSavedPath(), text)) return nullptr;
        return Capture::DecodePng(std::vector<uint8_t>(text.begin(), text.end()));
    }
    Camera* camera = nullptr;
};

TEST(ScreenshotName, TheFileNameCarriesThePrefixAndTheLocalTimeToTheMillisecond) {
    EXPECT_EQ(SuperHiResScreenshot::FileName("shot", March3()), "shot_20250303_140509_042.png");
    EXPECT_EQ(SuperHiResScreenshot::FileName("Level1", {1999, 12, 31, 23, 59, 59, 999}),
              "Level1_19991231_235959_999.png");
}

// The back-quote key writes the whole picture, scaled by the whole factor, into "Screenshots" of
// the data folder under the default prefix.
TEST_F(ScreenshotTest, TheKeyWritesTheWholePictureScaledIntoTheScreenshotsFolder) {
    SuperHiResScreenshot* s = Shooter();
    EXPECT_EQ(s->hotkey, Key::BackQuote);
    s->superSize = 2;
    std::shared_ptr<Texture> image = Shoot(s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(s->lastSavedPath(), (fs::path(dataDir) / "Screenshots" / "shot_20250303_140509_042.png").string());
    EXPECT_EQ(image->width, 128);
    EXPECT_EQ(image->height, 72);
    EXPECT_TRUE(Log::Contains("[Screenshot] Saved: " + s->lastSavedPath(), LogLevel::Info));
}

// A scene-set prefix or folder that would leave the screenshots folder is refused with one
// warning, and the default is used instead; safe ones are kept.
TEST_F(ScreenshotTest, PrefixesAndFoldersThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* prefix;
        const char* folder;
        const char* usedPrefix;
        const char* usedFolder;
    } cases[] = {
        {"Level1", "My shots", "Level1", "My shots"},
        {"", "", "shot", "Screenshots"},
        {"city..night", "Screenshots/Level2", "shot", "Screenshots/Level2"},
        {"../escape", "../up", "shot", "Screenshots"},
        {"a/b", "/tmp/elsewhere", "shot", "Screenshots"},
        {"a\\b", "deep/../../up", "shot", "Screenshots"},
        {"tab\there", "line\nbreak", "shot", "Screenshots"},
        {"..", "..", "shot", "Screenshots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Log::ClearCapture();
        SuperHiResScreenshot* s = Shooter();
        s->filePrefix = c.prefix;
        s->subFolder = c.folder;
        EXPECT_EQ(s->UsedPrefix(), c.usedPrefix);
        EXPECT_EQ(s->UsedSubFolder(), c.usedFolder);
        EXPECT_EQ(s->UsedPrefix(), c.usedPrefix);
        EXPECT_EQ(s->UsedSubFolder(), c.usedFolder);
        const bool refusedPrefix = c.prefix[0] && std::string(c.usedPrefix) != c.prefix;
        const bool refusedFolder = c.folder[0] && std::string(c.usedFolder) != c.folder;
        EXPECT_EQ(Log::Count("[Screenshot]"), static_cast<size_t>(refusedPrefix) + refusedFolder);
    }
    // The file goes where the defaults say.
    SuperHiResScreenshot* s = Shooter();
    s->superSize = 1;
    s->filePrefix = "../../outside";
    ASSERT_NE(Shoot(s), nullptr);
    EXPECT_EQ(fs::path(s->lastSavedPath()).parent_path(), fs::path(dataDir) / "Screenshots");
    EXPECT_EQ(fs::path(s->lastSavedPath()).filename(), "shot_20250303_140509_042.png");
}

TEST(ScreenshotPlan, TheCameraRendersAtTheBaseSizeTimesTheFactor) {
    struct Case {
        int w, h, factor, msaa;
        bool downscale;
        int renderW, renderH, outW, outH, samples;
    } cases[] = {
        {1920, 1080, 4, 4, true, 7680, 4320, 1920, 1080, 4},
        {1920, 1080, 4, 4, false, 7680, 4320, 7680, 4320, 4},
        {1920, 1080, 1, 3, true, 1920, 1080, 1920, 1080, 1},  // factor 1: nothing to scale down
        {640, 360, 2, 8, true, 1280, 720, 640, 360, 8},
        {640, 360, 2, 1, true, 1280, 720, 640, 360, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderW);
        auto p = SuperHiResScreenshot::PlanCameraCapture(c.w, c.h, c.factor, c.msaa, c.downscale);
        EXPECT_EQ(p.renderWidth, c.renderW);
        EXPECT_EQ(p.renderHeight, c.renderH);
        EXPECT_EQ(p.outWidth, c.outW);
        EXPECT_EQ(p.outHeight, c.outH);
        EXPECT_EQ(p.msaa, c.samples);
    }
}

// Camera mode: the camera drawn off screen (a super-size of 0 counts as 1, sizes below 16 are
// raised), on a transparent background when asked; the camera gets its own settings back.
// Without a camera there is an error and no file.
TEST_F(ScreenshotTest, CameraModeDrawsOneCameraOffScreenAndGivesItsSettingsBack) {
    SuperHiResScreenshot* s = Shooter();
    s->source = CaptureSource::TargetCameraOnly;
    EXPECT_EQ(Shoot(s), nullptr);
    EXPECT_TRUE(Log::Contains("[Screenshot] TargetCameraOnly 模式需要指定 targetCamera.", LogLevel::Error));

    s->targetCamera = camera;
    s->camWidth = 8;
    s->camHeight = 20;
    s->camSuperSize = 0;
    s->transparentBackground = true;
    std::shared_ptr<Texture> image = Shoot(s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 20);
    EXPECT_EQ(image->rgba[3], 0);  // transparent
    EXPECT_EQ(camera->target(), nullptr);
    EXPECT_EQ(camera->clearMode, ClearMode::Color);
    EXPECT_FLOAT_EQ(camera->backgroundColor.a, 1.0f);

    s->camSuperSize = 3;
    s->transparentBackground = false;
    image = Shoot(s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 20);
    EXPECT_EQ(image->rgba[3], 255);
    EXPECT_EQ(camera->target(), nullptr);
}

// Camera mode multisamples when asked for 2, 4 or 8 samples: the edges of a turned square take
// the share of each pixel they cover; any other count draws hard edges, and 16 draws as 8. The
// software renderer smooths them too (it supersamples).
TEST_F(ScreenshotTest, CameraModeMultisamplesWithTwoFourOrEightSamples) {
    SceneObject* square = SceneObject::Create("Square");
    square->transform().SetRotation(Quaternion::Euler(0, 0, 30));
    auto* r = square->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Make(Texture::Make(16, 16, Color::White()), 16.0f / 4.0f);
    SuperHiResScreenshot* s = Shooter();
    s->source = CaptureSource::TargetCameraOnly;
    s->targetCamera = camera;
    s->camWidth = 96;
    s->camHeight = 54;
    s->camSuperSize = 1;
    // Pixels between the background and the square's white: how smooth the edges are.
    auto blended = [&](const Texture& t) {
        int n = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const Color c = t.GetPixel(x, y);
                if (c.r > 0.25f && c.r < 0.95f) ++n;
            }
        return n;
    };
    for (bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "OpenGL");
        if (software) {
            Window& w = engine->Service<Window>();
            w.Close();
            WindowOptions o;
            o.headless = true;
            o.software = true;
            o.width = 64;
            o.height = 36;
            ASSERT_TRUE(w.Open(o));
        }
        std::map<int, std::shared_ptr<Texture>> shots;
        for (int msaa : {1, 2, 3, 4, 8, 16}) {
            s->camMsaa = msaa;
            shots[msaa] = Shoot(s);
            ASSERT_NE(shots[msaa], nullptr) << msaa;
            ASSERT_EQ(shots[msaa]->width, 96);
        }
        EXPECT_EQ(shots[1]->rgba, shots[3]->rgba);
        EXPECT_EQ(shots[8]->rgba, shots[16]->rgba);
        const int hard = blended(*shots[1]);
        EXPECT_GT(blended(*shots[2]), hard + 20);
        EXPECT_GT(blended(*shots[4]), hard + 20);
        EXPECT_GT(blended(*shots[8]), hard + 20);
        EXPECT_NE(shots[4]->rgba, shots[8]->rgba);
        // The inside and the background stay as they are.
        const Color inside = shots[8]->GetPixel(48, 27), corner = shots[8]->GetPixel(1, 1);
        EXPECT_NEAR(inside.r, 1.0f, 0.01f);
        EXPECT_NEAR(corner.b, 0.6f, 0.01f);
    }
}

}  // namespace
