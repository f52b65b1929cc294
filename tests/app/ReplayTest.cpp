/*
 * Checks that replay text, one JSON object per line, turns into ordered input events and that
 * recorded events survive the trip to text and back. Text goes through Replay::Parse, which fills
 * a Replay or returns false with an error naming the line, and ReplayPlayer then answers frame
 * lengths from the result. The tests cover a good file, a table of bad lines, and a round trip in
 * which ReplayLine writes what Parse must read back field by field. Each test builds its own text
 * and Replay, so none depends on another.
 */
#include <gtest/gtest.h>

#include "app/Replay.h"

using namespace host;
using namespace app;

namespace {

TEST(Replay, ReadsHeaderEventsAndConveniences) {
    // The frames are out of order (5, 3, 5, 7, 8, 4, 9) and a blank line follows the header, so a
    // pass shows that Parse sorts the events and skips empty lines.
    const std::string text =
        "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"Level1\", \"seed\": 42, \"width\": 640, "
        "\"height\": 360}\n"
        "\n"
        "{\"frame\": 5, \"event\": \"keyDown\", \"key\": \"Space\"}\n"
        "{\"frame\": 3, \"event\": \"touchBegin\", \"id\": 0, \"x\": 10.5, \"y\": 20}\n"
        "{\"frame\": 5, \"event\": \"pointerDown\", \"button\": 0}\n"
        "{\"frame\": 7, \"event\": \"clickUi\", \"name\": \"Start\"}\n"
        "{\"frame\": 8, \"event\": \"joystick\", \"value\": -0.5}\n"
        "{\"frame\": 4, \"event\": \"time\", \"dt\": 0.05}\n"
        "{\"frame\": 9, \"event\": \"end\"}\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(Replay::Parse(text, "t.jsonl", r, error)) << error;
    EXPECT_EQ(r.scene, "Level1");
    EXPECT_EQ(r.seed, 42u);
    EXPECT_EQ(r.width, 640);
    // Seven lines follow the header but five become events: "time" shows up as a frame length and
    // "end" as the last frame.
    ASSERT_EQ(r.events.size(), 5u);
    // By frame, and in file order within a frame.
    EXPECT_EQ(r.events[0].frame, 3u);
    EXPECT_EQ(r.events[0].input.position.x, 10.5f);
    EXPECT_EQ(r.events[1].input.kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(r.events[2].input.kind, InputEvent::Kind::PointerDown);
    // The pointerDown line gave no x or y, so the event must say that it has no position.
    EXPECT_FALSE(r.events[2].input.hasPosition);
    EXPECT_EQ(r.events[3].kind, ReplayEvent::Kind::ClickUi);
    EXPECT_EQ(r.events[3].name, "Start");
    // The last input is at frame 8; the 9 comes from the "end" line, so a replay can run on past
    // its final input.
    EXPECT_EQ(r.lastFrame(), 9u);
    ReplayPlayer player(r);
    EXPECT_EQ(player.FrameTime(4, 1.0f / 60), 0.05f);  // a recorded frame length
    EXPECT_EQ(player.FrameTime(5, 1.0f / 60), 1.0f / 60);
    // Frame 400 lies beyond the end and, like frame 5 without a "time" line, gets the fallback
    // passed in.
    EXPECT_EQ(player.FrameTime(400, 1.0f / 60), 1.0f / 60);
}

TEST(Replay, RefusesBrokenLinesNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Messages are matched as substrings, so an entry may stop early; the cut-off JSON line checks
    // just the "t:1: " prefix. Of the two oversized ids, 18446744073709551615 is 2^64 - 1, whose
    // bits read as -1 in a signed 64-bit number, and 9223372036854775808 is 2^63, one past the
    // signed maximum.
    const Case cases[] = {
        {"{\"frame\": 1, \"event\": \"keyDown\", \"key\": \"Spaec\"}", "t:1: unknown key \"Spaec\"."},
        {"{\"frame\": 0, \"event\": \"keyDown\", \"key\": \"E\"}", "t:1: \"frame\" must be a whole number from 1"},
        {"{\"frame\": 2, \"event\": \"jump\"}", "t:1: unknown event \"jump\"."},
        {"{\"frame\": 2, \"event\": \"pointerMove\", \"x\": 1}", "t:1: \"y\" is missing."},
        {"{\"frame\": 2, \"event\": \"pointerMove\", \"x\": 1, \"y\": 2, \"z\": 3}",
         "t:1: \"pointerMove\" has no member \"z\"."},
        {"{\"frame\": 2, \"event\": \"pointerDown\", \"button\": 9}", "t:1: \"button\" must be a whole number from 0 to 4."},
        {"{\"frame\": 2, \"event\": \"clickObject\"}", "t:1: \"name\" must name a scene object."},
        {"[1, 2]", "t:1: each line must be one JSON object."},
        {"{\"frame\": 2, ", "t:1: "},
        {"{\"format\": \"other\"}", "t:1: \"format\" must be \"paperstitch-replay\"."},
        {"{\"frame\": 2, \"event\": \"time\", \"dt\": 0}", "t:1: \"dt\" must be a frame length above 0"},
        {"{\"frame\": 2, \"event\": \"time\", \"dt\": 5}", "t:1: \"dt\" must be a frame length above 0"},
        // A touch id past the signed 64-bit range does not wrap into the range (to the mouse's -1).
        {"{\"frame\": 2, \"event\": \"touchBegin\", \"id\": 18446744073709551615, \"x\": 1, \"y\": 2}",
         "t:1: \"id\" must be a whole number from -1000000 to 1000000."},
        {"{\"frame\": 2, \"event\": \"touchCancel\", \"id\": 9223372036854775808}", "t:1: \"id\" must be a whole"},
        {"{\"frame\": 2, \"event\": \"joystick\", \"value\": 100}", "t:1: \"value\" must be from -1 to 1."},
        {"{\"frame\": 2, \"event\": \"joystick\", \"value\": -1.5}", "t:1: \"value\" must be from -1 to 1."},
        {"{\"format\": \"paperstitch-replay\", \"version\": 99}", "t:1: \"version\" must be 1."},
        {"{\"frame\": 2, \"event\": \"gamepadDown\", \"button\": \"Z\"}", "t:1: unknown gamepad button \"Z\"."},
        {"{\"frame\": 2, \"event\": \"gamepadUp\", \"button\": 3}", "t:1: \"button\" must name a gamepad button."},
        {"{\"frame\": 2, \"event\": \"gamepadAxis\", \"axis\": \"LeftZ\", \"value\": 0}",
         "t:1: unknown gamepad axis \"LeftZ\"."},
        {"{\"frame\": 2, \"event\": \"gamepadAxis\", \"axis\": \"LeftX\", \"value\": 2}",
         "t:1: \"value\" must be from -1 to 1."},
        {"{\"frame\": 2, \"event\": \"gamepadAxis\", \"axis\": \"RightTrigger\", \"value\": -0.5}",
         "t:1: a trigger's \"value\" must be from 0 to 1."},
        {"{\"format\": \"paperstitch-replay\", \"version\": \"one\"}", "t:1: \"version\" must be 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Replay r;
        // Parse must leave its output alone on failure; this marker would be lost if it cleared or
        // filled r before refusing the line.
        r.scene = "untouched";
        std::string error;
        EXPECT_FALSE(Replay::Parse(c.line, "t", r, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(r.scene, "untouched");  // nothing half-read
    }
    // A header after an event is refused on its own line.
    Replay r;
    std::string error;
    // The first line is a valid event, so the refusal has to come from the second, hence the
    // "t:2:" prefix expected below.
    EXPECT_FALSE(Replay::Parse("{\"frame\": 1, \"event\": \"releaseAll\"}\n{\"format\": \"paperstitch-replay\"}", "t", r,
                               error));
    EXPECT_NE(error.find("t:2: the header must come before the events."), std::string::npos) << error;
}

TEST(Replay, RecordedLinesReadBack) {
    std::vector<InputEvent> events(7);
    events[0].kind = InputEvent::Kind::TouchMove;
    events[0].id = 3;
    // Neither value is exact in binary, so the writer must print enough digits for the very same
    // float to come back.
    events[0].position = {0.1f, 1e-7f};
    events[1].kind = InputEvent::Kind::PointerUp;
    events[1].id = 1;
    events[1].position = {640.25f, 12};
    events[1].hasPosition = true;
    events[2].kind = InputEvent::Kind::KeyUp;
    events[2].key = Key::BackQuote;
    events[3].kind = InputEvent::Kind::Joystick;
    events[3].value = 0.3f;
    events[4].kind = InputEvent::Kind::GamepadButtonDown;
    // Buttons and axes travel in id as the enum's number, while a replay line names them, so the
    // round trip tests the mapping both ways.
    events[4].id = static_cast<int>(GamepadButton::Start);
    events[5].kind = InputEvent::Kind::GamepadButtonUp;
    events[5].id = static_cast<int>(GamepadButton::DPadRight);
    events[6].kind = InputEvent::Kind::GamepadAxis;
    events[6].id = static_cast<int>(GamepadAxis::RightY);
    events[6].value = -0.7f;
    std::string text;
    // Frames run from 10 to 16 in list order, so sorting by frame moves nothing and index i can be
    // compared directly below.
    for (size_t i = 0; i < events.size(); ++i) text += ReplayLine(events[i], 10 + i) + "\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(Replay::Parse(text, "t", r, error)) << error;
    ASSERT_EQ(r.events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const InputEvent& a = events[i];
        const InputEvent& b = r.events[i].input;
        EXPECT_EQ(r.events[i].frame, 10 + i);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.value, b.value);  // floats come back exactly
        EXPECT_EQ(a.position.x, b.position.x);
        EXPECT_EQ(a.position.y, b.position.y);
        // A touch move must read back with hasPosition set even if the recorded event left it
        // unset; for the other kinds the flag must match.
        EXPECT_EQ(a.hasPosition || a.kind == InputEvent::Kind::TouchMove, b.hasPosition);
    }
}

}  // namespace
