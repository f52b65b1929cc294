/*
 * Turns input into lines of JSON and plays such lines back. A recording starts with a header, then
 * gains a line for each event the input service reports as applied, the frame lengths it is told,
 * and on request an end line. Reading goes the other way: the text is split into lines, each is
 * checked strictly and added to one replay, and the events are sorted by frame. The player then
 * walks that sorted list with a cursor that moves forward, so it must be called with rising frame
 * numbers. Writer and reader share one table of event names and must agree on the members of each
 * kind.
 */
#include "app/Replay.h"

#include <algorithm>
#include <sstream>

#include "host/core/Engine.h"
#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/data/JsonValue.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"

namespace app {

using namespace host;

namespace {

// Start writes these two values and ReadHeader compares against them, so changing either makes the
// files already recorded unreadable. A header may leave out the version, but one that is given
// must match.
constexpr const char* kFormat = "paperstitch-replay";
constexpr uint64_t kVersion = 1;
// A replay may not ask for more frames than this (a day at 60 frames a second).
constexpr uint64_t kMaxFrame = 60ull * 60 * 60 * 24;

struct KindName {
    InputEvent::Kind kind;
    const char* name;
};
// One table serves both directions: NameOf searches it by kind, ReadInput by name. A kind without
// a row would be written as "?", which ReadInput refuses as an unknown event.
constexpr KindName kKinds[] = {
    {InputEvent::Kind::TouchBegin, "touchBegin"},   {InputEvent::Kind::TouchMove, "touchMove"},
    {InputEvent::Kind::TouchEnd, "touchEnd"},       {InputEvent::Kind::TouchCancel, "touchCancel"},
    {InputEvent::Kind::PointerMove, "pointerMove"}, {InputEvent::Kind::PointerDown, "pointerDown"},
    {InputEvent::Kind::PointerUp, "pointerUp"},     {InputEvent::Kind::KeyDown, "keyDown"},
    {InputEvent::Kind::KeyUp, "keyUp"},             {InputEvent::Kind::Joystick, "joystick"},
    {InputEvent::Kind::ReleaseAll, "releaseAll"},   {InputEvent::Kind::GamepadButtonDown, "gamepadDown"},
    {InputEvent::Kind::GamepadButtonUp, "gamepadUp"}, {InputEvent::Kind::GamepadAxis, "gamepadAxis"},
};

const char* NameOf(InputEvent::Kind k) {
    for (const auto& e : kKinds)
        if (e.kind == k) return e.name;
    return "?";
}

// TouchCancel is left out on purpose: its line may hold an id and nothing more, so x and y on it
// would make the reader refuse the file.
bool HasPosition(InputEvent::Kind k) {
    using K = InputEvent::Kind;
    return k == K::TouchBegin || k == K::TouchMove || k == K::TouchEnd || k == K::PointerMove || k == K::PointerDown ||
           k == K::PointerUp;
}

}  // namespace

// The members written here must be those that ReadInput allows for the kind, since the reader
// refuses a line with one too many or one too few. A change to either needs the same change in the
// other.
std::string ReplayLine(const InputEvent& e, uint64_t frame) {
    OrderedJson j;
    j["frame"] = frame;
    j["event"] = NameOf(e.kind);
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::TouchBegin:
        case K::TouchMove:
        case K::TouchEnd:
        case K::TouchCancel: j["id"] = e.id; break;
        // A pointer button is written as a number and a gamepad button as a name, both under
        // "button". The event kind tells the reader which to expect.
        case K::PointerDown:
        case K::PointerUp: j["button"] = e.id; break;
        case K::KeyDown:
        case K::KeyUp: j["key"] = std::string(KeyName(e.key)); break;
        case K::Joystick: j["value"] = JsonFloat(e.value); break;
        case K::GamepadButtonDown:
        case K::GamepadButtonUp: j["button"] = std::string(GamepadButtonName(e.gamepadButton())); break;
        case K::GamepadAxis:
            j["axis"] = std::string(GamepadAxisName(e.gamepadAxis()));
            j["value"] = JsonFloat(e.value);
            break;
        // PointerMove and ReleaseAll come here: the first gets its x and y below, the second needs
        // no members.
        default: break;
    }
    // A pointer press or release may have no position and then gets no x and y. The other kinds
    // with a position write it unconditionally, because the reader demands it of them.
    const bool button = e.kind == K::PointerDown || e.kind == K::PointerUp;
    if (HasPosition(e.kind) && (!button || e.hasPosition)) {
        j["x"] = JsonFloat(e.position.x);
        j["y"] = JsonFloat(e.position.y);
    }
    return DumpJson(j);
}

// Takes the largest of the stated length and the frames of the events. With frames = 100, a key
// event at 120 gives 120 and a click at 120 gives 121. An empty replay gives 0.
uint64_t Replay::lastFrame() const {
    uint64_t last = frames;
    // A click releases one frame after it presses.
    for (const auto& e : events) last = std::max(last, e.kind == ReplayEvent::Kind::Input ? e.frame : e.frame + 1);
    return last;
}

bool Replay::Load(const std::string& path, Replay& out, std::string& error) {
    std::string text, reason;
    if (!ReadWholeFile(path, text, reason, kMaxReplayFileBytes)) {
        error = "[Replay] Cannot read " + path + ": " + reason + ".";
        return false;
    }
    // The path doubles as the label, so that a refused line is reported as path:line.
    return Parse(text, path, out, error);
}

namespace {

// Reads a replay line by line. Each step refuses the line with the file and line number; only
// the members each line uses are allowed, so that a typo is not silently ignored.
class ReplayReader {
public:
    ReplayReader(const std::string& label, std::string& error) : label_(label), error_(error) {}

    // One line of the file (blank lines are skipped).
    bool ReadLine(std::string line) {
        // Blank lines are counted too, so the number in a message matches the one a text editor
        // shows.
        ++number_;
        // Parse cuts at the line feed, which leaves the carriage return of a Windows line ending
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) return true;
        Json j;
        std::string parseError;
        if (!ParseJsonText(line, j, parseError)) return Fail(parseError);
        if (!j.is_object()) return Fail("each line must be one JSON object.");
        // The "format" member alone marks a header. A file without a header is accepted, and its
        // replay keeps the default scene, seed and size.
        if (j.contains("format")) return ReadHeader(j);
        // Set before the event is read, so "time" and "end" lines close the header part as well.
        seenEvent_ = true;
        return ReadEvent(j);
    }

    // The replay read so far, its events by frame (file order within a frame).
    Replay Finish() {
        // The player's cursor relies on rising frames. The sort must be stable, because a press
        // and its release may share a frame: frames 5, 3, 5 become 3, 5, 5 with the two fives in
        // their written order.
        std::stable_sort(replay_.events.begin(), replay_.events.end(),
                         [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
        return std::move(replay_);
    }

private:
    // Returns false so that a check can report and leave in one statement. The message reads like
    // "[Replay] run.jsonl:7: ...".
    bool Fail(const std::string& what) {
        error_ = "[Replay] " + label_ + ":" + std::to_string(number_) + ": " + what;
        return false;
    }

    // The header: the format, then the optional scene, seed, picture size and length.
    bool ReadHeader(const Json& j) {
        if (seenEvent_) return Fail("the header must come before the events.");
        if (j["format"] != kFormat) return Fail(std::string("\"format\" must be \"") + kFormat + "\".");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "format") continue;
            if (k == "version") {
                if (!v.is_number_unsigned() || v.get<uint64_t>() != kVersion)
                    return Fail("\"version\" must be " + std::to_string(kVersion) + ".");
                continue;
            }
            if (k == "scene") {
                if (!v.is_string()) return Fail("\"scene\" must be a string.");
                replay_.scene = v.get<std::string>();
            } else if (k == "seed") {
                if (!v.is_number_unsigned()) return Fail("\"seed\" must be a whole number of 0 or more.");
                replay_.seed = v.get<uint64_t>();
            } else if (k == "width" || k == "height") {
                // The lower bound also keeps 0 out, which in a Replay means that no size was given
                // and makes ToScreen leave positions as they are.
                if (!v.is_number_integer() || v.get<int64_t>() < 16 || v.get<int64_t>() > 16384)
                    return Fail(Log::Quote(k) + " must be a whole number from 16 to 16384.");
                (k == "width" ? replay_.width : replay_.height) = v.get<int>();
            } else if (k == "frames") {
                // 0 is allowed here, unlike in an event's "frame", and leaves the length to the
                // events. Later "time" and "end" lines can raise this value but not lower it.
                if (!v.is_number_unsigned() || v.get<uint64_t>() > kMaxFrame)
                    return Fail("\"frames\" must be a whole number from 0 to " + std::to_string(kMaxFrame) + ".");
                replay_.frames = v.get<uint64_t>();
            } else {
                return Fail("unknown header member " + Log::Quote(k) + ".");
            }
        }
        return true;
    }

    // An event line: its frame and kind, then the members of that kind.
    bool ReadEvent(const Json& j) {
        ReplayEvent e;
        e.line = number_;
        // Presence and type are tested before the value is read, and the order of these tests
        // matters. Frames count from 1, and the upper bound also limits how far ReadFrameTime can
        // grow its table.
        if (!j.contains("frame") || !j["frame"].is_number_unsigned() || j["frame"].get<uint64_t>() < 1 ||
            j["frame"].get<uint64_t>() > kMaxFrame)
            return Fail("\"frame\" must be a whole number from 1 to " + std::to_string(kMaxFrame) + ".");
        e.frame = j["frame"].get<uint64_t>();
        if (!j.contains("event") || !j["event"].is_string()) return Fail("\"event\" must name the event.");
        const std::string kind = j["event"].get<std::string>();
        // "time" and "end" change the replay itself and return before the push below, so they
        // never reach the player as events.
        if (kind == "time") return ReadFrameTime(j, kind, e.frame);
        if (kind == "end") {
            if (!Only(j, kind, {})) return false;
            // The larger value wins: with frames = 100, an end at 80 leaves 100 and an end at 120
            // makes it 120.
            replay_.frames = std::max(replay_.frames, e.frame);
            return true;
        }
        if (kind == "clickObject" || kind == "clickUi") {
            if (!ReadClick(j, kind, e)) return false;
        } else if (!ReadInput(j, kind, e.input)) {
            return false;
        }
        replay_.events.push_back(std::move(e));
        return true;
    }

    // "time": the real length of a recorded frame.
    bool ReadFrameTime(const Json& j, const std::string& kind, uint64_t frame) {
        if (!Only(j, kind, {"dt"})) return false;
        float dt = 0;
        if (!Number(j, "dt", dt)) return false;
        // The recorder caps its frame lengths at 1 second, so the lines it writes stay within this
        // range.
        if (!(dt > 0.0f && dt <= 1.0f)) return Fail("\"dt\" must be a frame length above 0 and at most 1 second.");
        // The table is indexed by frame number, so a first line for frame 5 makes six entries. The
        // gaps hold 0, which the player's FrameTime answers with its fallback. At the highest
        // frame, 5,184,000, the table takes about 21 MB.
        if (replay_.frameTimes.size() <= frame) replay_.frameTimes.resize(static_cast<size_t>(frame) + 1, 0.0f);
        replay_.frameTimes[static_cast<size_t>(frame)] = dt;
        // A recording cut off before its end line thus still runs at least to its last timed
        // frame.
        replay_.frames = std::max(replay_.frames, frame);
        return true;
    }

    // "clickObject", "clickUi": a click on a named scene object.
    bool ReadClick(const Json& j, const std::string& kind, ReplayEvent& e) {
        if (!Only(j, kind, {"name", "button"})) return false;
        e.kind = kind == "clickObject" ? ReplayEvent::Kind::ClickObject : ReplayEvent::Kind::ClickUi;
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            return Fail("\"name\" must name a scene object.");
        e.name = j["name"].get<std::string>();
        // The button may be left out and then stays 0, the default of ReplayEvent.
        if (j.contains("button") && !Int(j, "button", e.button, 0, Input::kButtonCount - 1)) return false;
        return true;
    }

    // An input event, as the input service queues it.
    bool ReadInput(const Json& j, const std::string& kind, InputEvent& in) {
        bool known = false;
        for (const auto& k : kKinds)
            if (kind == k.name) {
                in.kind = k.kind;
                known = true;
            }
        if (!known) return Fail("unknown event " + Log::Quote(kind) + ".");
        using K = InputEvent::Kind;
        switch (in.kind) {
            case K::TouchBegin:
            case K::TouchMove:
            case K::TouchEnd:
                // Only is asked first, so a misspelt member is named as unknown instead of the
                // right one being reported as missing.
                if (!Only(j, kind, {"id", "x", "y"}) || !Int(j, "id", in.id, -1000000, 1000000) ||
                    !Number(j, "x", in.position.x) || !Number(j, "y", in.position.y))
                    return false;
                in.hasPosition = true;
                return true;
            case K::TouchCancel: return Only(j, kind, {"id"}) && Int(j, "id", in.id, -1000000, 1000000);
            case K::PointerMove:
                if (!Only(j, kind, {"x", "y"}) || !Number(j, "x", in.position.x) || !Number(j, "y", in.position.y))
                    return false;
                in.hasPosition = true;
                return true;
            case K::PointerDown:
            case K::PointerUp:
                if (!Only(j, kind, {"button", "x", "y"}) || !Int(j, "button", in.id, 0, Input::kButtonCount - 1))
                    return false;
                // One coordinate alone is refused: as soon as x or y is present, Number demands
                // both. With neither, the event is not marked as having a position and the player
                // does not scale it.
                if (j.contains("x") || j.contains("y")) {
                    if (!Number(j, "x", in.position.x) || !Number(j, "y", in.position.y)) return false;
                    in.hasPosition = true;
                }
                return true;
            case K::KeyDown:
            case K::KeyUp: {
                if (!Only(j, kind, {"key"})) return false;
                if (!j.contains("key") || !j["key"].is_string()) return Fail("\"key\" must name a key.");
                auto key = KeyFromName(j["key"].get<std::string>());
                if (!key || *key == Key::None) return Fail("unknown key " + Log::Quote(j["key"].get<std::string>()) + ".");
                in.key = *key;
                return true;
            }
            case K::Joystick:
                if (!Only(j, kind, {"value"}) || !Number(j, "value", in.value)) return false;
                if (!(in.value >= -1.0f && in.value <= 1.0f)) return Fail("\"value\" must be from -1 to 1.");
                return true;
            case K::ReleaseAll: return Only(j, kind, {});
            case K::GamepadButtonDown:
            case K::GamepadButtonUp: {
                if (!Only(j, kind, {"button"})) return false;
                if (!j.contains("button") || !j["button"].is_string())
                    return Fail("\"button\" must name a gamepad button.");
                auto button = GamepadButtonFromName(j["button"].get<std::string>());
                if (!button || *button == GamepadButton::None)
                    return Fail("unknown gamepad button " + Log::Quote(j["button"].get<std::string>()) + ".");
                // The id field also holds touch ids, pointer buttons and gamepad axes; the kind
                // decides how it is to be read.
                in.id = static_cast<int>(*button);
                return true;
            }
            case K::GamepadAxis: {
                if (!Only(j, kind, {"axis", "value"})) return false;
                if (!j.contains("axis") || !j["axis"].is_string()) return Fail("\"axis\" must name a gamepad axis.");
                auto axis = GamepadAxisFromName(j["axis"].get<std::string>());
                if (!axis) return Fail("unknown gamepad axis " + Log::Quote(j["axis"].get<std::string>()) + ".");
                in.id = static_cast<int>(*axis);
                if (!Number(j, "value", in.value)) return false;
                // Triggers run from 0 to 1 and the other axes from -1 to 1, so -0.5 is accepted
                // for a stick and refused for a trigger.
                const bool trigger = *axis == GamepadAxis::LeftTrigger || *axis == GamepadAxis::RightTrigger;
                if (!(in.value >= (trigger ? 0.0f : -1.0f) && in.value <= 1.0f))
                    return Fail(trigger ? "a trigger's \"value\" must be from 0 to 1." : "\"value\" must be from -1 to 1.");
                return true;
            }
        }
        return true;
    }

    // The members of one line.
    bool Number(const Json& j, const char* key, float& v) {
        if (!j.contains(key)) return Fail(std::string("\"") + key + "\" is missing.");
        // The finite check is made on the float, after the conversion, so a value that became
        // infinite there is refused too.
        if (!FloatFromJson(j[key], v) || !std::isfinite(v)) return Fail(std::string("\"") + key + "\" must be a number.");
        return true;
    }
    bool Int(const Json& j, const char* key, int& v, int lo, int hi) {
        // A whole number above the signed 64-bit range is unsigned in the parser; read as signed
        // it would wrap into the range.
        auto inRange = [&](const Json& n) {
            // For a touch id from -1000000 to 1000000, the number 18446744073709551615 would read
            // as -1 when signed and pass. Compared as unsigned, it exceeds the upper limit and is
            // refused.
            if (n.is_number_unsigned()) {
                const uint64_t u = n.get<uint64_t>();
                // The test of hi comes first because a negative limit cast to unsigned would turn
                // into a huge one and let everything through.
                return hi >= 0 && u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo;
            }
            return n.is_number_integer() && n.get<int64_t>() >= lo && n.get<int64_t>() <= hi;
        };
        if (!j.contains(key) || !inRange(j[key]))
            return Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi) + ".");
        v = j[key].get<int>();
        return true;
    }
    bool Only(const Json& j, const std::string& kind, std::initializer_list<const char*> allowed) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // These two belong to every event line and were checked in ReadEvent, so callers list
            // just the members special to the kind. An empty list allows no others.
            if (it.key() == "frame" || it.key() == "event") continue;
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) return Fail(Log::Quote(kind) + " has no member " + Log::Quote(it.key()) + ".");
        }
        return true;
    }

    // Label and error are references to the caller's strings, so a reader must not outlive them;
    // Parse keeps it local.
    const std::string& label_;
    std::string& error_;
    Replay replay_;
    int number_ = 0;
    bool seenEvent_ = false;
};

}  // namespace

bool Replay::Parse(const std::string& text, const std::string& label, Replay& out, std::string& error) {
    ReplayReader reader(label, error);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line needs no line break. For "a\nb", of size 3, the second pass ends at 3 and
        // start becomes 4, which stops the loop. Empty text gives an empty replay.
        if (end == std::string::npos) end = text.size();
        if (!reader.ReadLine(text.substr(start, end - start))) return false;
        start = end + 1;
    }
    out = reader.Finish();
    return true;
}

// The object is looked up when the click is due, so the click lands where the object is in this
// run, in the coordinates of the current screen. That is why BeforeFrame does not pass the result
// through ToScreen.
bool ReplayPlayer::ClickPoint(const ReplayEvent& e, Vector2& out) const {
    SceneObject* o = FindByName(e.name);
    if (!o) {
        Log::Warning("[Replay] line " + std::to_string(e.line) + ": no active scene object named " + Log::Quote(e.name) +
                     " at frame " + std::to_string(e.frame) + "; the click is skipped.");
        return false;
    }
    // An object with a UiRect is located through the UI for both kinds of click. One without it
    // can be reached by clickObject through the main camera, while clickUi ends in the warning
    // below.
    if (o->GetComponent<UiRect>()) {
        if (UiSystem::ScreenPointOf(*o, out)) return true;
    } else if (e.kind == ReplayEvent::Kind::ClickObject) {
        if (Camera* cam = Camera::Main()) {
            Vector3 s = cam->WorldToScreenPoint(o->transform().position());
            // A depth of 0 or less does not count as in view, and the click is skipped.
            if (s.z > 0) {
                out = {s.x, s.y};
                return true;
            }
        }
    }
    Log::Warning("[Replay] line " + std::to_string(e.line) + ": " + Log::Quote(e.name) +
                 (e.kind == ReplayEvent::Kind::ClickUi ? " is not a UI element" : " is not in view of the main camera") +
                 " at frame " + std::to_string(e.frame) + "; the click is skipped.");
    return false;
}

// Scales each axis on its own: recorded at 1280 x 720 and played at 1920 x 1080, the point (640,
// 360) becomes (960, 540). Without a recorded size, or at the same size, the point is returned
// untouched.
Vector2 ReplayPlayer::ToScreen(Vector2 p) const {
    const int w = Screen::Width(), h = Screen::Height();
    if (replay_.width <= 0 || replay_.height <= 0 || (w == replay_.width && h == replay_.height)) return p;
    return {p.x * static_cast<float>(w) / static_cast<float>(replay_.width),
            p.y * static_cast<float>(h) / static_cast<float>(replay_.height)};
}

// Call this once for each frame in turn: a release is matched by its exact frame number. Releases
// go first, so clicks with one button at frames 10 and 11 give down at 10, up then down at 11, and
// up at 12.
void ReplayPlayer::BeforeFrame(uint64_t frame, Input& input) {
    // Releases of clicks pressed in the frame before.
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].frame == frame) {
            input.PointerUp(releases_[i].button, releases_[i].position);
            // The index stays put after an erase, since the next release has moved into this slot.
            releases_.erase(releases_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    while (next_ < replay_.events.size() && replay_.events[next_].frame <= frame) {
        const ReplayEvent& e = replay_.events[next_++];
        if (e.frame < frame) continue;  // a frame already past (the run started later)
        if (e.kind == ReplayEvent::Kind::Input) {
            // Works on a copy, so the stored replay keeps the positions of its own picture size.
            InputEvent in = e.input;
            if (in.hasPosition) in.position = ToScreen(in.position);
            input.Queue(in);
            continue;
        }
        Vector2 p;
        if (!ClickPoint(e, p)) continue;
        // The move is sent before the press, so the pointer is already at the point when the
        // button goes down.
        input.PointerMove(p);
        input.PointerDown(e.button, p);
        // The point is kept for the release, which so lands where the press did even if the object
        // has moved or gone by then.
        releases_.push_back({frame + 1, e.button, p});
    }
}

// Removes the listener, which holds a pointer to this recorder and would otherwise be called after
// its end. No end line is written on this path.
ReplayRecorder::~ReplayRecorder() { Stop(); }

bool ReplayRecorder::Start(const std::string& path, Input& input, const std::string& scene, uint64_t seed, int width,
                           int height) {
    // Ends a recording still running, so that its listener does not stay attached beside the new
    // one.
    Stop();
    // Binary mode keeps each line break a single line feed on every platform.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        Log::Error("[Replay] Cannot write the recording " + path + ".");
        return false;
    }
    path_ = path;
    OrderedJson header;
    header["format"] = kFormat;
    header["version"] = kVersion;
    if (!scene.empty()) header["scene"] = scene;
    header["seed"] = seed;
    header["width"] = width;
    header["height"] = height;
    out_ << DumpJson(header) << '\n';
    // A write may sit in the buffer, so the stream is flushed before the test to bring out an
    // error such as a full disk.
    out_.flush();
    if (!out_) {
        Log::Error("[Replay] Cannot write the recording " + path + ".");
        out_.close();
        return false;
    }
    // Set once the header is written, because recording() and FrameTime take a non-null pointer as
    // a running recording. The input service must live until Stop, which uses this pointer to
    // detach.
    input_ = &input;
    listener_ = input.applied.Add([this](const InputEvent& e, uint64_t frame) {
        out_ << ReplayLine(e, frame) << '\n';
        out_.flush();  // a run that ends abruptly keeps what it recorded
    });
    return true;
}

void ReplayRecorder::FrameTime(uint64_t frame, float seconds) {
    // Calls outside a recording are ignored. The negated comparison also turns away NaN, which a
    // plain test for 0 or less would let through.
    if (!input_ || !(seconds > 0.0f)) return;
    OrderedJson j;
    j["frame"] = frame;
    j["event"] = "time";
    // Capped at the longest frame the reader accepts: a stall of 2.5 seconds is recorded as 1.
    // These lines are not flushed here; they go out with the next event or at Stop.
    j["dt"] = JsonFloat(std::fmin(seconds, 1.0f));
    out_ << DumpJson(j) << '\n';
}

// May be called at any time and more than once; with no open file it returns true. The listener is
// removed first, so no event can follow the end line.
bool ReplayRecorder::Stop(uint64_t lastFrame) {
    if (input_) input_->applied.Remove(listener_);
    input_ = nullptr;
    if (!out_.is_open()) return true;
    // Keeps the frames after the last input: a value of 600 makes the replay run for at least 600
    // frames. 0, the default, writes no end line.
    if (lastFrame > 0) out_ << "{\"frame\":" << lastFrame << ",\"event\":\"end\"}\n";
    out_.flush();
    // A stream's error state stays set once a write fails, so this one test also covers the event
    // and time lines written earlier.
    const bool written = static_cast<bool>(out_);
    if (!written) Log::Error("[Replay] Could not finish writing the recording " + path_ + ".");
    out_.close();
    return written;
}

}  // namespace app
