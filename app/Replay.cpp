#include "app/Replay.h"

#include <algorithm>
#include <sstream>

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/JsonValue.h"
#include "host/render/Camera.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"

namespace host {
namespace {

constexpr const char* kFormat = "paperstitch-replay";
// A replay may not ask for more frames than this (a day at 60 frames a second).
constexpr uint64_t kMaxFrame = 60ull * 60 * 60 * 24;

struct KindName {
    InputEvent::Kind kind;
    const char* name;
};
constexpr KindName kKinds[] = {
    {InputEvent::Kind::TouchBegin, "touchBegin"},   {InputEvent::Kind::TouchMove, "touchMove"},
    {InputEvent::Kind::TouchEnd, "touchEnd"},       {InputEvent::Kind::TouchCancel, "touchCancel"},
    {InputEvent::Kind::PointerMove, "pointerMove"}, {InputEvent::Kind::PointerDown, "pointerDown"},
    {InputEvent::Kind::PointerUp, "pointerUp"},     {InputEvent::Kind::KeyDown, "keyDown"},
    {InputEvent::Kind::KeyUp, "keyUp"},             {InputEvent::Kind::Joystick, "joystick"},
    {InputEvent::Kind::ReleaseAll, "releaseAll"},
};

const char* NameOf(InputEvent::Kind k) {
    for (const auto& e : kKinds)
        if (e.kind == k) return e.name;
    return "?";
}

bool HasPosition(InputEvent::Kind k) {
    using K = InputEvent::Kind;
    return k == K::TouchBegin || k == K::TouchMove || k == K::TouchEnd || k == K::PointerMove || k == K::PointerDown ||
           k == K::PointerUp;
}

}  // namespace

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
        case K::PointerDown:
        case K::PointerUp: j["button"] = e.id; break;
        case K::KeyDown:
        case K::KeyUp: j["key"] = std::string(KeyName(e.key)); break;
        case K::Joystick: j["value"] = JsonFloat(e.value); break;
        default: break;
    }
    const bool button = e.kind == K::PointerDown || e.kind == K::PointerUp;
    if (HasPosition(e.kind) && (!button || e.hasPosition)) {
        j["x"] = JsonFloat(e.position.x);
        j["y"] = JsonFloat(e.position.y);
    }
    return DumpJson(j);
}

uint64_t Replay::lastFrame() const {
    uint64_t last = frames;
    // A click releases one frame after it presses.
    for (const auto& e : events) last = std::max(last, e.kind == ReplayEvent::Kind::Input ? e.frame : e.frame + 1);
    return last;
}

bool Replay::Load(const std::string& path, Replay& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "[Replay] Cannot read " + path + ".";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, out, error);
}

bool Replay::Parse(const std::string& text, const std::string& label, Replay& out, std::string& error) {
    Replay r;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool seenEvent = false;
    auto fail = [&](const std::string& what) {
        error = "[Replay] " + label + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Json j;
        std::string parseError;
        if (!ParseJsonText(line, j, parseError)) return fail(parseError);
        if (!j.is_object()) return fail("each line must be one JSON object.");

        if (j.contains("format")) {
            if (seenEvent) return fail("the header must come before the events.");
            if (j["format"] != kFormat) return fail(std::string("\"format\" must be \"") + kFormat + "\".");
            for (auto it = j.begin(); it != j.end(); ++it) {
                const std::string& k = it.key();
                const Json& v = it.value();
                if (k == "format" || k == "version") continue;
                if (k == "scene") {
                    if (!v.is_string()) return fail("\"scene\" must be a string.");
                    r.scene = v.get<std::string>();
                } else if (k == "seed") {
                    if (!v.is_number_unsigned()) return fail("\"seed\" must be a whole number of 0 or more.");
                    r.seed = v.get<uint64_t>();
                } else if (k == "width" || k == "height") {
                    if (!v.is_number_integer() || v.get<int64_t>() < 16 || v.get<int64_t>() > 16384)
                        return fail("\"" + k + "\" must be a whole number from 16 to 16384.");
                    (k == "width" ? r.width : r.height) = v.get<int>();
                } else if (k == "frames") {
                    if (!v.is_number_unsigned() || v.get<uint64_t>() > kMaxFrame)
                        return fail("\"frames\" must be a whole number from 0 to " + std::to_string(kMaxFrame) + ".");
                    r.frames = v.get<uint64_t>();
                } else {
                    return fail("unknown header member \"" + k + "\".");
                }
            }
            continue;
        }

        seenEvent = true;
        ReplayEvent e;
        e.line = number;
        if (!j.contains("frame") || !j["frame"].is_number_unsigned() || j["frame"].get<uint64_t>() < 1 ||
            j["frame"].get<uint64_t>() > kMaxFrame)
            return fail("\"frame\" must be a whole number from 1 to " + std::to_string(kMaxFrame) + ".");
        e.frame = j["frame"].get<uint64_t>();
        if (!j.contains("event") || !j["event"].is_string()) return fail("\"event\" must name the event.");
        const std::string kind = j["event"].get<std::string>();

        auto number_of = [&](const char* key, float& v) {
            if (!j.contains(key)) return fail(std::string("\"") + key + "\" is missing.");
            if (!FloatFromJson(j[key], v) || !std::isfinite(v)) return fail(std::string("\"") + key + "\" must be a number.");
            return true;
        };
        auto int_of = [&](const char* key, int& v, int lo, int hi) {
            if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<int64_t>() < lo || j[key].get<int64_t>() > hi)
                return fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi) + ".");
            v = j[key].get<int>();
            return true;
        };
        // Only the members each event uses are allowed, so that a typo is not silently ignored.
        auto only = [&](std::initializer_list<const char*> allowed) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == "frame" || it.key() == "event") continue;
                bool ok = false;
                for (const char* a : allowed) ok = ok || it.key() == a;
                if (!ok) return fail("\"" + kind + "\" has no member \"" + it.key() + "\".");
            }
            return true;
        };

        if (kind == "time") {
            if (!only({"dt"})) return false;
            float dt = 0;
            if (!number_of("dt", dt)) return false;
            if (!(dt > 0.0f && dt <= 1.0f)) return fail("\"dt\" must be a frame length above 0 and at most 1 second.");
            if (r.frameTimes.size() <= e.frame) r.frameTimes.resize(static_cast<size_t>(e.frame) + 1, 0.0f);
            r.frameTimes[static_cast<size_t>(e.frame)] = dt;
            r.frames = std::max(r.frames, e.frame);
            continue;
        }
        if (kind == "end") {
            if (!only({})) return false;
            r.frames = std::max(r.frames, e.frame);
            continue;
        }
        if (kind == "clickObject" || kind == "clickUi") {
            if (!only({"name", "button"})) return false;
            e.kind = kind == "clickObject" ? ReplayEvent::Kind::ClickObject : ReplayEvent::Kind::ClickUi;
            if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
                return fail("\"name\" must name a scene object.");
            e.name = j["name"].get<std::string>();
            if (j.contains("button") && !int_of("button", e.button, 0, Input::kButtonCount - 1)) return false;
            r.events.push_back(std::move(e));
            continue;
        }

        bool known = false;
        for (const auto& k : kKinds)
            if (kind == k.name) {
                e.input.kind = k.kind;
                known = true;
            }
        if (!known) return fail("unknown event \"" + kind + "\".");
        using K = InputEvent::Kind;
        InputEvent& in = e.input;
        switch (in.kind) {
            case K::TouchBegin:
            case K::TouchMove:
            case K::TouchEnd:
                if (!only({"id", "x", "y"}) || !int_of("id", in.id, -1000000, 1000000) ||
                    !number_of("x", in.position.x) || !number_of("y", in.position.y))
                    return false;
                in.hasPosition = true;
                break;
            case K::TouchCancel:
                if (!only({"id"}) || !int_of("id", in.id, -1000000, 1000000)) return false;
                break;
            case K::PointerMove:
                if (!only({"x", "y"}) || !number_of("x", in.position.x) || !number_of("y", in.position.y)) return false;
                in.hasPosition = true;
                break;
            case K::PointerDown:
            case K::PointerUp:
                if (!only({"button", "x", "y"}) || !int_of("button", in.id, 0, Input::kButtonCount - 1)) return false;
                if (j.contains("x") || j.contains("y")) {
                    if (!number_of("x", in.position.x) || !number_of("y", in.position.y)) return false;
                    in.hasPosition = true;
                }
                break;
            case K::KeyDown:
            case K::KeyUp: {
                if (!only({"key"})) return false;
                if (!j.contains("key") || !j["key"].is_string()) return fail("\"key\" must name a key.");
                auto key = KeyFromName(j["key"].get<std::string>());
                if (!key || *key == Key::None) return fail("unknown key \"" + j["key"].get<std::string>() + "\".");
                in.key = *key;
                break;
            }
            case K::Joystick:
                if (!only({"value"}) || !number_of("value", in.value)) return false;
                break;
            case K::ReleaseAll:
                if (!only({})) return false;
                break;
        }
        r.events.push_back(std::move(e));
    }
    std::stable_sort(r.events.begin(), r.events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    out = std::move(r);
    return true;
}

bool ReplayPlayer::ClickPoint(const ReplayEvent& e, Vector2& out) const {
    SceneObject* o = FindByName(e.name);
    if (!o) {
        Log::Warning("[Replay] line " + std::to_string(e.line) + ": no active scene object named \"" + e.name +
                     "\" at frame " + std::to_string(e.frame) + "; the click is skipped.");
        return false;
    }
    if (o->GetComponent<UiRect>()) {
        if (UiSystem::ScreenPointOf(*o, out)) return true;
    } else if (e.kind == ReplayEvent::Kind::ClickObject) {
        if (Camera* cam = Camera::Main()) {
            Vector3 s = cam->WorldToScreenPoint(o->transform().position());
            if (s.z > 0) {
                out = {s.x, s.y};
                return true;
            }
        }
    }
    Log::Warning("[Replay] line " + std::to_string(e.line) + ": \"" + e.name +
                 (e.kind == ReplayEvent::Kind::ClickUi ? "\" is not a UI element" : "\" is not in view of the main camera") +
                 " at frame " + std::to_string(e.frame) + "; the click is skipped.");
    return false;
}

void ReplayPlayer::BeforeFrame(uint64_t frame, Input& input) {
    // Releases of clicks pressed in the frame before.
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].frame == frame) {
            input.PointerUp(releases_[i].button, releases_[i].position);
            releases_.erase(releases_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    while (next_ < replay_.events.size() && replay_.events[next_].frame <= frame) {
        const ReplayEvent& e = replay_.events[next_++];
        if (e.frame < frame) continue;  // a frame already past (the run started later)
        if (e.kind == ReplayEvent::Kind::Input) {
            input.Queue(e.input);
            continue;
        }
        Vector2 p;
        if (!ClickPoint(e, p)) continue;
        input.PointerMove(p);
        input.PointerDown(e.button, p);
        releases_.push_back({frame + 1, e.button, p});
    }
}

ReplayRecorder::~ReplayRecorder() { Stop(); }

bool ReplayRecorder::Start(const std::string& path, Input& input, const std::string& scene, uint64_t seed, int width,
                           int height) {
    Stop();
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        Log::Error("[Replay] Cannot write the recording " + path + ".");
        return false;
    }
    path_ = path;
    OrderedJson header;
    header["format"] = kFormat;
    header["version"] = 1;
    if (!scene.empty()) header["scene"] = scene;
    header["seed"] = seed;
    header["width"] = width;
    header["height"] = height;
    out_ << DumpJson(header) << '\n';
    out_.flush();
    input_ = &input;
    listener_ = input.applied.Add([this](const InputEvent& e, uint64_t frame) {
        out_ << ReplayLine(e, frame) << '\n';
        out_.flush();  // a run that ends abruptly keeps what it recorded
    });
    return true;
}

void ReplayRecorder::FrameTime(uint64_t frame, float seconds) {
    if (!input_ || !(seconds > 0.0f)) return;
    OrderedJson j;
    j["frame"] = frame;
    j["event"] = "time";
    j["dt"] = JsonFloat(std::fmin(seconds, 1.0f));
    out_ << DumpJson(j) << '\n';
}

void ReplayRecorder::Stop(uint64_t lastFrame) {
    if (input_) input_->applied.Remove(listener_);
    input_ = nullptr;
    if (out_.is_open()) {
        if (lastFrame > 0) out_ << "{\"frame\":" << lastFrame << ",\"event\":\"end\"}\n";
        out_.flush();
        if (!out_) Log::Error("[Replay] Could not finish writing the recording " + path_ + ".");
        out_.close();
    }
}

}  // namespace host
