/*
 * Checks how queued input events turn into per-frame state. Each test queues keys, touches,
 * pointer or gamepad events on the engine's Input service, calls Tick, and reads the result;
 * nothing queued is visible before that Tick. A press and its release are spread over separate
 * frames so that neither is missed, and events behind a delayed one wait with it. Most
 * expectations therefore depend on both the order of the calls and the number of Ticks between
 * them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/input/Input.h"

using namespace host;

namespace {

// One key's three answers for a single frame. Down and up mark the frame of the change, while held
// lasts from the press until the release.
struct KeyFrame {
    bool held, down, up;
};

KeyFrame KeyState(const Input& in, Key k) { return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)}; }

// The frame number only labels a failure message. It does not select a frame: the state read is
// that of the latest Tick.
void ExpectKey(const Input& in, Key k, KeyFrame want, int frame) {
    KeyFrame got = KeyState(in, k);
    EXPECT_EQ(got.held, want.held) << "frame " << frame;
    EXPECT_EQ(got.down, want.down) << "frame " << frame;
    EXPECT_EQ(got.up, want.up) << "frame " << frame;
}

TEST(Input, KeysGoDownAndUpInExactlyOneFrame) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.KeyDown(Key::E);
    EXPECT_FALSE(in.GetKey(Key::E));  // queued events wait for the input step
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::E, {true, true, false}, 1);
    in.KeyDown(Key::E);  // auto-repeat changes nothing
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::E, {true, false, false}, 2);
    // In the release frame held is already false while up is true, so the two must not be expected
    // together.
    in.KeyUp(Key::E);
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::E, {false, false, true}, 3);
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::E, {false, false, false}, 4);
}

TEST(Input, ATapWithinOneFrameIsDownThenUpAndLaterEventsKeepTheirOrder) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.KeyDown(Key::Space);
    in.KeyUp(Key::Space);
    in.KeyDown(Key::Escape);  // queued after the release: must not overtake it
    // The Space release cannot share a frame with its press, so it stays queued and Escape stays
    // behind it. The second Tick then applies both, which empties the queue.
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::Space, {true, true, false}, 1);
    EXPECT_FALSE(in.GetKey(Key::Escape));
    engine.Tick(1 / 60.f);
    ExpectKey(in, Key::Space, {false, false, true}, 2);
    ExpectKey(in, Key::Escape, {true, true, false}, 2);
    EXPECT_EQ(in.queuedCount(), 0u);
}

TEST(Input, TouchPhasesFollowTheFrames) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.TouchBegin(7, {100, 200});
    in.TouchBegin(3, {500, 50});
    engine.Tick(1 / 60.f);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 7);  // platform order: the order they began
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

    in.TouchMove(7, {110, 190});
    in.TouchMove(7, {120, 180});
    // Both moves fall in one frame and are merged: the position is the last one, and the delta is
    // measured from the previous frame, (120, 180) - (100, 200) = (20, -20). The untouched finger
    // turns Stationary.
    engine.Tick(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).position, Vector2(120, 180));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(20, -20));
    EXPECT_EQ(in.GetTouch(0).startPosition, Vector2(100, 200));
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Stationary);

    in.TouchEnd(7, {130, 170});
    in.TouchCancel(3);
    // Ended and canceled touches stay in the list for this one frame so that their last phase and
    // position can be read. The next Tick removes them.
    engine.Tick(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, Vector2(130, 170));
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);
    engine.Tick(1 / 60.f);
    EXPECT_EQ(in.touchCount(), 0);

    // An index past the touches is a caller's mistake: an ended touch of no finger comes back.
    ScopedContractMode logging(ContractMode::LogOnce);
    // LogOnce turns the failed contract into a logged error and lets the call return, so the
    // fallback touch can be inspected.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).fingerId, -1);
    EXPECT_TRUE(Log::Contains("touch 0 of 0", LogLevel::Error));
}

TEST(Input, ATouchThatBeganAndEndedBetweenFramesIsSeenInBoth) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.TouchBegin(1, {10, 10});
    in.TouchMove(1, {12, 10});
    in.TouchEnd(1, {14, 10});
    in.TouchBegin(1, {50, 50});  // the same finger again
    std::vector<TouchPhase> seen;
    // Four Ticks and four expected phases mean that the finger is found in each frame. A frame
    // without the touch would add nothing and leave the list short. The second begin waits for the
    // frame after the first touch's end, so the two touches never merge although they share an id.
    for (int f = 0; f < 4; ++f) {
        engine.Tick(1 / 60.f);
        if (const Touch* t = in.FindTouch(1)) seen.push_back(t->phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                             TouchPhase::Stationary}));
    EXPECT_EQ(in.FindTouch(1)->position, Vector2(50, 50));
}

TEST(Input, PointerButtonsAndTheTouchMadeFromThem) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.simulateTouchWithPointer = true;
    in.PointerMove({40, 30});
    // A press carries its own position and is queued after the move, so the pointer ends at (50,
    // 60), not (40, 30). The press of button 1 gives no position and leaves it there.
    in.PointerDown(0, {50, 60});
    in.PointerDown(1);
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetButton(0) && in.GetButtonDown(0) && in.GetButtonDown(1));
    EXPECT_FALSE(in.GetButtonDown(2));
    {
        // Asking about a button that does not exist is a caller's mistake: it is never held.
        ScopedContractMode logging(ContractMode::LogOnce);
        // The first call returns false, so the || goes on to ask about -1 as well and both
        // out-of-range sides are tested.
        EXPECT_FALSE(in.GetButton(99) || in.GetButton(-1));
        EXPECT_TRUE(Log::Contains("pointer button 99", LogLevel::Error));
    }
    EXPECT_EQ(in.pointerPosition(), Vector2(50, 60));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_TRUE(in.GetTouch(0).fromPointer);
    EXPECT_EQ(in.GetTouch(0).fingerId, Input::kPointerTouchId);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

    in.PointerMove({70, 60});
    in.PointerUp(0);
    // The move is applied in the same frame as the release, so the ended touch reports the new
    // position, and the delta is (70, 60) - (50, 60) = (20, 0).
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetButtonUp(0));
    EXPECT_FALSE(in.GetButton(0));
    // Button 1 is still down while the touch ends: the simulated touch follows button 0.
    EXPECT_TRUE(in.GetButton(1));
    EXPECT_EQ(in.pointerDelta(), Vector2(20, 0));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, Vector2(70, 60));

    in.PointerMove({90, 60});  // no button held: no touch
    engine.Tick(1 / 60.f);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, HorizontalAxisRampsSnapsOnReversalAndFallsBack) {
    Engine engine;
    Input& in = engine.Service<Input>();
    const float dt = 0.05f;  // 3 units per second: 0.15 per frame
    in.KeyDown(Key::D);
    engine.Tick(dt);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.15f, 1e-5f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    // Ten steps of 0.15 would reach 1.5, so the value has to be clamped at 1.
    for (int i = 0; i < 9; ++i) engine.Tick(dt);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);

    in.KeyDown(Key::LeftArrow);  // both directions held: raw 0, falls back
    engine.Tick(dt);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.85f, 1e-5f);

    in.KeyUp(Key::D);  // reversing snaps to 0 before ramping the other way
    // Only left is held now, so raw is -1. Without the snap the axis would merely sink from 0.85
    // to 0.70; with it, it restarts at 0 and reaches -0.15.
    engine.Tick(dt);
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.15f, 1e-5f);

    in.KeyUp(Key::LeftArrow);
    // With no key held the axis returns by the same 0.15 and stops at 0 without overshooting.
    engine.Tick(dt);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.0f, 1e-6f);
    EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST(Input, UnknownAxisReadsZeroWithOneWarning) {
    Engine engine;
    // Clearing first keeps earlier messages out of the count. The two reads below go through
    // different methods but share a single warning.
    Log::ClearCapture();
    Input& in = engine.Service<Input>();
    EXPECT_EQ(in.GetAxis("Sideways"), 0.0f);
    EXPECT_EQ(in.GetAxisRaw("Sideways"), 0.0f);
    EXPECT_EQ(Log::Count("[Input] unknown axis \"Sideways\""), 1u);
}

TEST(Input, ReleaseAllLiftsEverythingOnce) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.KeyDown(Key::A);
    in.PointerDown(0);
    in.TouchBegin(4, {1, 1});
    in.ReleaseAll();  // focus lost right away: waits one frame so the presses are seen
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetKeyDown(Key::A) && in.GetButtonDown(0));
    // The releases were queued behind the presses, so this second frame lifts the key and the
    // button and cancels the touch.
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetKeyUp(Key::A) && in.GetButtonUp(0));
    EXPECT_FALSE(in.anyKey());
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
}

// Records each event with the frame in which it was applied, not the one in which it was queued,
// then feeds the record to a fresh engine. Since the delays are already in the frame numbers,
// queueing each event just before its own Tick gives the same states.
TEST(Input, AppliedEventsReplayToTheSameFrames) {
    struct Stamped {
        InputEvent e;
        uint64_t frame;
    };
    std::vector<Stamped> log;
    // Each row is held, down, up for one frame. The first run gives down in frame 1, up in frame
    // 2, down again in frame 3 and merely held in frame 4.
    std::vector<std::vector<bool>> heldA, heldB;
    {
        Engine engine;
        Input& in = engine.Service<Input>();
        // The listener writes to log by reference, so log is declared outside the block and
        // outlives this engine.
        in.applied.Add([&](const InputEvent& e, uint64_t f) { log.push_back({e, f}); });
        in.KeyDown(Key::A);
        in.KeyUp(Key::A);
        in.KeyDown(Key::A);
        in.SetJoystick(0.5f);
        for (int f = 0; f < 4; ++f) {
            engine.Tick(1 / 60.f);
            heldA.push_back({in.GetKey(Key::A), in.GetKeyDown(Key::A), in.GetKeyUp(Key::A)});
        }
        EXPECT_EQ(in.joystickValue(), 0.5f);
    }
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].frame, 1u);
    EXPECT_EQ(log[1].frame, 2u);
    EXPECT_EQ(log[2].frame, 3u);
    {
        Engine engine;
        Input& in = engine.Service<Input>();
        size_t next = 0;
        // Frames are counted from 1, matching the stamp of the first Tick. Starting at 0 would
        // queue the events one Tick late.
        for (uint64_t f = 1; f <= 4; ++f) {
            while (next < log.size() && log[next].frame == f) in.Queue(log[next++].e);
            engine.Tick(1 / 60.f);
            heldB.push_back({in.GetKey(Key::A), in.GetKeyDown(Key::A), in.GetKeyUp(Key::A)});
        }
    }
    EXPECT_EQ(heldA, heldB);
}

}  // namespace

TEST(Input, GamepadButtonsSticksAndTheDeviceInUse) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.GamepadDown(GamepadButton::A);
    in.GamepadUp(GamepadButton::A);  // within one frame: up in the next
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetGamepadButtonDown(GamepadButton::A));
    EXPECT_TRUE(in.gamepadInUse());
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetGamepadButtonUp(GamepadButton::A));
    EXPECT_FALSE(in.GetGamepadButton(GamepadButton::A));

    // The d-pad and the left stick drive the "Horizontal" axis; the stick has a dead zone.
    struct Case {
        float stick;
        bool dpadLeft;
        float raw;
    };
    // The stick values fit a dead zone of 0.25 with the rest stretched to the full range: 0.2
    // gives 0, and 0.625 gives (0.625 - 0.25) / 0.75 = 0.5. In the last row full right and d-pad
    // left cancel out.
    const Case cases[] = {{0.2f, false, 0.0f}, {1.0f, false, 1.0f}, {-0.625f, false, -0.5f}, {0.0f, true, -1.0f},
                          {1.0f, true, 0.0f}};
    for (const Case& c : cases) {
        // Stick and d-pad keep their state between Ticks, so each case sets both. The last case
        // leaves both engaged, and the ReleaseAll check after the loop depends on that.
        in.GamepadMove(GamepadAxis::LeftX, c.stick);
        c.dpadLeft ? in.GamepadDown(GamepadButton::DPadLeft) : in.GamepadUp(GamepadButton::DPadLeft);
        engine.Tick(1 / 60.f);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), c.raw) << "stick " << c.stick << " d-pad " << c.dpadLeft;
    }

    // A key makes the keyboard the device in use again; focus lost lifts the gamepad too.
    in.KeyDown(Key::E);
    engine.Tick(1 / 60.f);
    EXPECT_FALSE(in.gamepadInUse());
    in.ReleaseAll();
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetGamepadButtonUp(GamepadButton::DPadLeft));
    EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
}

TEST(Input, TheRightStickMovesThePointerAndTheClickButtonPressesIt) {
    Engine engine;
    Input& in = engine.Service<Input>();
    in.simulateTouchWithPointer = true;
    in.gamepadDeadZone = 0.0f;
    in.gamepadPointerSpeed = 600.0f;
    in.SetPointerArea({1280, 720});
    // A pointer never placed starts in the middle; full tilt right and up for 1/60 s moves 10 px.
    in.GamepadMove(GamepadAxis::RightX, 1.0f);
    // Each axis moves the pointer on its own: 600 / 60 = 10 px both ways, from the middle (640,
    // 360) to (650, 370). The diagonal is not shortened.
    in.GamepadMove(GamepadAxis::RightY, 1.0f);
    engine.Tick(1 / 60.f);
    EXPECT_NEAR(in.pointerPosition().x, 650.0f, 1e-3);
    EXPECT_NEAR(in.pointerPosition().y, 370.0f, 1e-3);
    EXPECT_TRUE(in.pointerPresent());

    // The click button is the primary button, and with it the pointer's touch, which follows.
    in.GamepadDown(GamepadButton::RightShoulder);
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetButtonDown(0));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // The stick keeps its tilt without new events, so the third frame brings x to 670 and the
    // touch moves along.
    engine.Tick(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(in.GetTouch(0).position.x, 670.0f, 1e-3);

    // Held to the edge, the pointer stays inside the area.
    for (int i = 0; i < 120; ++i) engine.Tick(1 / 60.f);
    EXPECT_FLOAT_EQ(in.pointerPosition().x, 1280.0f);
    EXPECT_FLOAT_EQ(in.pointerPosition().y, 720.0f);
    in.GamepadUp(GamepadButton::RightShoulder);
    engine.Tick(1 / 60.f);
    EXPECT_TRUE(in.GetButtonUp(0));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}
