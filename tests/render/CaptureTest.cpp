/*
 * Checks pictures taken off screen: a scene is rendered into a target, copied or read back as a
 * texture, and compared by size and by colour at chosen pixels. PNG encoding and writing, the
 * limits on target settings and the window state kept without a display are covered too. Where a
 * log line is expected from a failing call, the captured log is cleared just before it, so the
 * line must come from that call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/Log.h"
#include "tests/render/RenderTestUtil.h"

using namespace host;
using rendertest::ExpectColor;

namespace {

// A camera rendered once into a super-sized target and read back at the base size, as a
// high-resolution screenshot does it: a red square on the left half of a blue background.
struct CaptureCase {
    int superSize;
    // Matters only when superSize is above 1; at 1 the target is read as it is.
    bool downscale;
    int expectWidth, expectHeight;
};

class CameraCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CameraCapture, SizesAndPixels) {
    const CaptureCase c = GetParam();
    rendertest::Scene s(64, 36);
    s.camera->backgroundColor = Color::Blue();
    // The view is 2 units high and 2 x 16/9 wide; the square covers x in [-1.5, -0.5].
    s.Square("red", {-1.0f, 0.0f, 0.0f}, 1.0f, Color::Red());
    const int baseW = 1920, baseH = 1080;
    RenderTargetDesc big;
    big.width = baseW * c.superSize;
    big.height = baseH * c.superSize;
    big.antiAliasing = 4;
    auto main = RenderTarget::Create(big);
    auto previousTarget = s.camera->target();
    s.camera->SetTarget(main);
    ASSERT_TRUE(Capture::RenderCamera(*s.camera, *main));
    // The camera gets its earlier target back before anything is read, and main stays alive
    // through the local pointer.
    s.camera->SetTarget(previousTarget);

    std::shared_ptr<Texture> image;
    if (c.downscale && c.superSize > 1) {
        RenderTargetDesc small;
        small.width = baseW;
        small.height = baseH;
        // This target only receives a copy and no scene is drawn into it, so it needs no depth.
        small.depthBits = 0;
        auto scaled = RenderTarget::Create(small);
        ASSERT_TRUE(Capture::Copy(*main, *scaled));
        image = Capture::Read(*scaled);
    } else {
        image = Capture::Read(*main);
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.expectWidth);
    EXPECT_EQ(image->height, c.expectHeight);
    const int w = image->width, h = image->height;
    // x = -1 is at (1 - 1 / (16/9)) / 2 of the width.
    const int squareX = static_cast<int>(w * (0.5f - 1.0f / (2.0f * 16.0f / 9.0f)));
    // The view reaches 16/9 to each side, so x = -1 lies at 0.5 - 0.28125 = 0.21875 of the width:
    // pixel 420 of 1920, or 1680 of 7680. The square fills the middle half of the height, which
    // leaves row h / 20 outside it.
    ExpectColor(*image, squareX, h / 2, Color::Red());
    ExpectColor(*image, w * 3 / 4, h / 2, Color::Blue());
    ExpectColor(*image, squareX, h / 20, Color::Blue());  // above the square
    // Release gives up the target's storage while the pointer still holds the object, so created()
    // can be asked afterwards.
    main->Release();
    EXPECT_FALSE(main->created());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraCapture,
                         ::testing::Values(CaptureCase{4, true, 1920, 1080}, CaptureCase{4, false, 7680, 4320},
                                           CaptureCase{1, true, 1920, 1080}),
                         [](const auto& info) {
                             // Gives names such as x4Downscaled and x4Full. The test library needs
                             // them unique and made of letters, digits and underscores.
                             std::string name = std::to_string(info.param.superSize);
                             name.insert(0, 1, 'x');
                             name.append(info.param.downscale ? "Downscaled" : "Full");
                             return name;
                         });

TEST(Capture, WholeScreenAtAFactorScalesTheLayoutToo) {
    rendertest::Scene s(40, 30);
    s.Square("red", {0, 0, 0}, 1.0f, Color::Red());
    auto one = Capture::Screen(1);
    auto three = Capture::Screen(3);
    ASSERT_TRUE(one && three);
    EXPECT_EQ(three->width, 120);
    EXPECT_EQ(three->height, 90);
    for (int y = 1; y < 30; y += 4)
        for (int x = 1; x < 40; x += 4) {
            // Pixel (x, y) at factor 1 matches a 3 x 3 block at factor 3, and the added 1 reads
            // the middle of that block: (5, 9) is compared with (16, 28).
            Color a = one->GetPixel(x, y), b = three->GetPixel(x * 3 + 1, y * 3 + 1);
            EXPECT_NEAR(a.r, b.r, 0.05f) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 0.05f) << x << "," << y;
        }
}

TEST(Capture, TransparentBackgroundReadFromTheActiveTarget) {
    rendertest::Scene s(16, 16);
    s.camera->backgroundColor = Color{0, 1, 0, 0};
    s.Square("red", {0, 0, 0}, 0.5f, Color::Red());
    auto target = RenderTarget::Create(16, 16);
    ASSERT_TRUE(Capture::RenderCamera(*s.camera, *target));
    RenderTarget::SetActive(target.get());
    auto image = Capture::ReadActive(16, 16);
    // The active target is a raw pointer, so it is reset before the local target goes away.
    RenderTarget::SetActive(nullptr);
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->GetPixel(0, 0).a, 0.0f, 0.01f);
    ExpectColor(*image, 8, 8, Color::Red());
    // Reading outside the picture fails with one line, never past the buffer.
    Log::ClearCapture();
    // A 16 x 16 area starting at (8, 8) would end at 24 in a picture 16 wide and high.
    EXPECT_FALSE(Drawer::Current().ReadPixels(target.get(), 8, 8, 16, 16));
    EXPECT_EQ(Log::Count("outside the picture"), 1u);
}

TEST(Capture, PngRoundTripAndFiles) {
    auto image = Texture::Make(5, 3, Color{0.2f, 0.4f, 0.6f, 0.8f});
    // One pixel differs from the fill, so the comparison after decoding also notices pixels that
    // changed place.
    image->SetPixel(4, 2, Color::Red());
    std::vector<uint8_t> png = Capture::EncodePng(*image);
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with an eight-byte signature in which the letters PNG follow the first byte.
    EXPECT_EQ(png[1], 'P');
    auto back = Capture::DecodePng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, image->rgba);
    EXPECT_FALSE(Capture::DecodePng({1, 2, 3}));

    const auto dir = std::filesystem::path(::testing::TempDir()) / "capture_png";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "shot.png").string();
    EXPECT_TRUE(Capture::WritePng(*image, file));
    EXPECT_TRUE(std::filesystem::exists(file));
    // A finished write must leave no .part file beside the picture.
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    Log::ClearCapture();
    // The folder "missing" is never created, and WritePng is expected to fail with an error line
    // instead of making it.
    EXPECT_FALSE(Capture::WritePng(*image, (dir / "missing" / "shot.png").string()));
    EXPECT_TRUE(Log::Contains("[Capture] Could not write", LogLevel::Error));
    std::filesystem::remove_all(dir);
}

TEST(RenderTargets, SettingsAreKeptInRange) {
    struct Case {
        int w, h, depth, aa;
        int expectW, expectH, expectDepth, expectAa;
    };
    // Sizes below 1 become 1. An unsupported depth such as 12 becomes 24, while 0 and 16 are kept.
    // An unsupported sample count such as 3 or 16 falls to 1 and is not rounded to a neighbour.
    const Case cases[] = {
        {0, -5, 24, 4, 1, 1, 24, 4},
        {64, 32, 0, 8, 64, 32, 0, 8},
        {64, 32, 12, 3, 64, 32, 24, 1},
        {64, 32, 16, 16, 64, 32, 16, 1},
    };
    for (const Case& c : cases) {
        RenderTargetDesc d;
        d.width = c.w;
        d.height = c.h;
        d.depthBits = c.depth;
        d.antiAliasing = c.aa;
        auto t = RenderTarget::Create(d);
        EXPECT_EQ(t->width(), c.expectW);
        EXPECT_EQ(t->height(), c.expectH);
        EXPECT_EQ(t->desc().depthBits, c.expectDepth);
        EXPECT_EQ(t->desc().antiAliasing, c.expectAa);
    }
}

TEST(WindowHeadless, DisplayOperationsWithoutADisplay) {
    rendertest::Scene s(320, 200);
    EXPECT_EQ(Window::MainDisplayHeight(), 1080);
    // The headless picture keeps the run's size; the asked window size is recorded.
    Window::SetResolution(576, 324, false);
    EXPECT_EQ(Window::WindowWidth(), 576);
    EXPECT_EQ(Window::WindowHeight(), 324);
    EXPECT_EQ(Screen::Width(), 320);
    EXPECT_EQ(Screen::Height(), 200);
    EXPECT_EQ(Capture::Screen(1)->width, 320);
    Window::SetMode(WindowMode::Maximized);
    Window::SetFullscreen(true);
    // Fullscreen is held apart from the mode, so switching it on leaves Maximized in place.
    EXPECT_EQ(Window::Mode(), WindowMode::Maximized);
    EXPECT_TRUE(Window::Fullscreen());
    EXPECT_FALSE(Window::QuitRequested());
    // Quit only records the request; the test goes on and reads it back.
    Window::Quit();
    EXPECT_TRUE(Window::QuitRequested());
}

}  // namespace
