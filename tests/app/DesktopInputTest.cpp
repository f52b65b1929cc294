#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/DesktopInput.h"
#include "host/core/Engine.h"
#include "host/render/Screen.h"
#include "host/render/Window.h"

using namespace host;
using namespace app;

namespace {

WindowEvent Event(WindowEvent::Type type, Vector2 p = {}, Key key = Key::None, int64_t finger = 0, bool repeat = false) {
    WindowEvent e;
    e.type = type;
    e.position = p;
    e.key = key;
    e.touchId = finger;
    e.repeat = repeat;
    return e;
}

WindowEvent Pad(WindowEvent::Type type, GamepadButton b, GamepadAxis axis = GamepadAxis::LeftX, float value = 0) {
    WindowEvent e;
    e.type = type;
    e.gamepadButton = b;
    e.gamepadAxis = axis;
    e.value = value;
    return e;
}

// Controller buttons and axes pass through; a trigger past half way is a button too; an
// unplugged controller lets go of what it held.
TEST(DesktopInput, GamepadButtonsTriggersAndUnplugging) {
    Engine engine;
    Input& input = engine.Service<Input>();
    DesktopInput desktop;
    using T = WindowEvent::Type;
    using B = GamepadButton;
    desktop.Apply({Pad(T::GamepadButtonDown, B::A), Pad(T::GamepadAxis, B::None, GamepadAxis::LeftX, -0.8f),
                   Pad(T::GamepadAxis, B::None, GamepadAxis::RightTrigger, 0.4f)},
                  input);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetGamepadButtonDown(B::A));
    EXPECT_LT(input.GetAxisRaw("Horizontal"), -0.5f);
    EXPECT_FALSE(input.GetGamepadButton(B::RightTrigger));
    desktop.Apply({Pad(T::GamepadAxis, B::None, GamepadAxis::RightTrigger, 0.6f)}, input);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetGamepadButtonDown(B::RightTrigger));
    desktop.Apply({Pad(T::GamepadAxis, B::None, GamepadAxis::RightTrigger, 0.4f)}, input);  // not yet let go
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetGamepadButton(B::RightTrigger));
    desktop.Apply({Pad(T::GamepadRemoved, B::None)}, input);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetGamepadButtonUp(B::A));
    EXPECT_TRUE(input.GetGamepadButtonUp(B::RightTrigger));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

TEST(DesktopInput, MouseKeysTouchesAndFocus) {
    Engine engine;
    Input& input = engine.Service<Input>();
    input.simulateTouchWithPointer = true;
    DesktopInput desktop;
    using T = WindowEvent::Type;
    desktop.Apply({Event(T::PointerMove, {10, 20}), Event(T::PointerDown, {10, 20}), Event(T::KeyDown, {}, Key::Space),
                   Event(T::TouchDown, {300, 40}, Key::None, 987654321), Event(T::TouchDown, {310, 50}, Key::None, 5)},
                  input);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetButtonDown(0));
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    // The mouse acts as a touch too; real fingers get small ids in the order they came.
    ASSERT_NE(input.FindTouch(Input::kPointerTouchId), nullptr);
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->position, (Vector2{300, 40}));
    ASSERT_NE(input.FindTouch(1), nullptr);

    // Held keys repeat at the window; the game sees one press.
    desktop.Apply({Event(T::KeyDown, {}, Key::Space, 0, true), Event(T::TouchUp, {300, 40}, Key::None, 987654321)}, input);
    engine.RunFrames(1);
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::Space));
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Ended);
    // The next new finger takes the freed id.
    desktop.Apply({Event(T::TouchDown, {1, 1}, Key::None, 77)}, input);
    engine.RunFrames(1);
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Began);

    // Losing the focus lifts everything.
    desktop.Apply({Event(T::FocusLost)}, input);
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetButton(0));
}

TEST(DesktopInput, SoftwareCursorDrawsItsPictureAtThePointer) {
    Engine engine;
    Screen::SetSize(32, 32);
    Input& input = engine.Service<Input>();
    auto picture = Texture::Make(4, 4, Color::Green());
    input.SetCursorImage(picture, {0, 0}, true);
    input.PointerMove({10, 20});
    engine.RunFrames(1);
    SoftwareCursor cursor(input);
    Drawer& drawer = engine.Service<Drawer>();
    drawer.AddScreenLayer(&cursor, 1000);
    auto image = Capture::Screen(1);
    drawer.RemoveScreenLayer(&cursor);
    ASSERT_TRUE(image);
    // The hotspot (the picture's top-left corner) sits on the pointer: y up on the screen,
    // rows from the top in the image.
    EXPECT_GT(image->GetPixel(11, 32 - 20 + 1).g, 0.9f);
    EXPECT_LT(image->GetPixel(8, 32 - 20 + 1).g, 0.1f);
    EXPECT_LT(image->GetPixel(11, 32 - 20 - 2).g, 0.1f);
}

// A minimised or hidden window runs no frames: play waits for it to show again, taking in the
// window's events meanwhile, and only then goes on.
TEST(DesktopInput, AHiddenWindowWaitsUntilItShowsAgain) {
    Engine engine;
    Input& input = engine.Service<Input>();
    Window& window = engine.Service<Window>();
    WindowOptions o;
    o.headless = true;  // the offscreen window starts hidden
    ASSERT_TRUE(window.Open(o));
    SDL_Window* handle = static_cast<SDL_Window*>(window.sdlWindow());
    DesktopInput desktop;
    ASSERT_TRUE(window.hidden());
    int waits = 0;
    const bool waited = WaitWhileHidden(window, desktop, input, [&] {
        if (++waits < 3) return;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_E;
        SDL_PushEvent(&key);
        SDL_ShowWindow(handle);  // the player brings the window back
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(window.hidden());
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetKeyDown(Key::E));  // what came while waiting reaches the game
    EXPECT_FALSE(WaitWhileHidden(window, desktop, input, [&] { ADD_FAILURE() << "waited while shown"; }));

    SDL_HideWindow(handle);  // hidden again (the offscreen driver cannot minimise)
    ASSERT_TRUE(window.hidden());
    waits = 0;
    WaitWhileHidden(window, desktop, input, [&] {
        ++waits;
        SDL_ShowWindow(handle);
    });
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(window.hidden());
}

// The first frame's start-up work (building the scene, the first device copies) is not play:
// the second frame steps its own length, not the first frame's long one too.
TEST(FrameClock, TheFirstFramesStartUpIsNotPlay) {
    using namespace std::chrono;
    FrameClock::TimePoint now{};
    FrameClock clock([&] { return now; });
    struct Step {
        milliseconds before, tick;
        float expected;
    } steps[] = {{0ms, 100ms, 0.0f}, {16ms, 1ms, 0.016f}, {15ms, 2ms, 0.016f}};  // a frame runs from one begin to the next
    for (const Step& s : steps) {
        now += s.before;
        EXPECT_NEAR(clock.BeginFrame(), s.expected, 1e-4f);
        now += s.tick;
        clock.EndFrame();
    }
    now += 5s;  // away with the window hidden
    clock.Restart();
    now += 16ms;
    EXPECT_NEAR(clock.BeginFrame(), 0.016f, 1e-4f);
}

}  // namespace
