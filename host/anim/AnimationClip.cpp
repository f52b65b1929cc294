/*
 * Turns clip JSON into checked, time-ordered curves and events, and samples the numeric curves.
 * FromJson is the common way in for files and inline text; it hands curves to ParseCurve and
 * events to ParseEvent, and the first error ends the parse with null. Step and text curves keep
 * raw key times for KeyAt, while the other curves become one Curve per number. Text curves that
 * drive asset fields are resolved on demand by AssetsFor.
 */
#include "host/anim/AnimationClip.h"
#include "host/core/Log.h"

#include "host/core/JsonAsset.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <nlohmann/json.hpp>

namespace host {

using nlohmann::json;

// ---- sampling --------------------------------------------------------------------------------

int ClipCurve::KeyAt(float time) const {
    if (times.empty()) return -1;
    // Finds the first key later than time and steps back one. With keys at 0 and 0.125, time 0.1
    // gives key 0 and 0.125 gives key 1; a time before the first key also gives key 0. Of several
    // keys at one time the last wins.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return it == times.begin() ? 0 : static_cast<int>(it - times.begin()) - 1;
}

void ClipCurve::Sample(float time, float* out) const {
    if (step) {
        int k = KeyAt(time);
        // stepValues lies key after key: with dims 3, key 2 starts at index 6. A curve without
        // keys samples as zeros.
        for (int d = 0; d < dims; ++d) out[d] = k < 0 ? 0.0f : stepValues[static_cast<size_t>(k) * dims + d];
        return;
    }
    for (int d = 0; d < dims; ++d) out[d] = channels[d].Evaluate(time);
}

float ClipCurve::StartTime() const {
    if (!times.empty()) return times.front();
    // The channels are built from the same key times, so the first one speaks for them all.
    return channels.empty() || channels[0].keys.empty() ? 0.0f : channels[0].keys.front().time;
}

float ClipCurve::EndTime() const {
    if (!times.empty()) return times.back();
    return channels.empty() || channels[0].keys.empty() ? 0.0f : channels[0].keys.back().time;
}

// ---- parsing ---------------------------------------------------------------------------------

namespace {

// Positions and colours share the same indices, so ".y" and ".g" both pick the second number. A
// result of -1 makes ParseCurve refuse the field.
int PartIndex(std::string_view s) {
    if (s == "x" || s == "r") return 0;
    if (s == "y" || s == "g") return 1;
    if (s == "z" || s == "b") return 2;
    if (s == "w" || s == "a") return 3;
    return -1;
}

// A key's value as numbers; false when it is not a number, a boolean or 1..4 numbers.
bool Numbers(const json& v, float* out, int& dims) {
    // Booleans become 1 or 0, so they run through the same numeric path as numbers.
    if (v.is_boolean()) {
        out[0] = v.get<bool>() ? 1.0f : 0.0f;
        dims = 1;
        return true;
    }
    if (v.is_number()) {
        out[0] = v.get<float>();
        dims = 1;
        // A number too large for a float is refused here, before it can spread through sampling
        // and blending.
        return std::isfinite(out[0]);
    }
    if (!v.is_array() || v.empty() || v.size() > 4) return false;
    dims = static_cast<int>(v.size());
    for (int i = 0; i < dims; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

bool ParseCurve(const json& c, ClipCurve& out, std::string& error) {
    auto need = [&](const char* key) -> bool {
        if (c.contains(key) && c[key].is_string()) return true;
        error = std::string("every curve needs \"") + key + "\" (a string)";
        return false;
    };
    if (!c.is_object()) {
        error = "a curve must be an object";
        return false;
    }
    // Must come before the reads below, which take both entries as strings without checking again.
    if (!need("component") || !need("field")) return false;
    out.path = c.contains("path") && c["path"].is_string() ? c["path"].get<std::string>() : "";
    out.component = c["component"].get<std::string>();
    out.field = c["field"].get<std::string>();
    std::string where = "curve " + out.component + "." + out.field;
    out.fieldName = out.field;
    // Splits at the last dot: "color.a" gives the field name "color" and part 3. A field without a
    // dot keeps part at -1, the whole value.
    if (size_t dot = out.field.rfind('.'); dot != std::string::npos) {
        out.part = PartIndex(std::string_view(out.field).substr(dot + 1));
        if (out.part < 0) {
            error = where + ": unknown part " + Log::Quote(out.field.substr(dot + 1)) + " (x, y, z, w or r, g, b, a)";
            return false;
        }
        out.fieldName = out.field.substr(0, dot);
    }
    if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
        error = where + ": \"keys\" must be a non-empty array";
        return false;
    }
    std::string interpolation = "linear";
    if (c.contains("interpolation")) {
        if (!c["interpolation"].is_string()) {
            error = where + ": \"interpolation\" must be \"linear\", \"smooth\" or \"step\"";
            return false;
        }
        interpolation = c["interpolation"].get<std::string>();
        if (interpolation != "linear" && interpolation != "smooth" && interpolation != "step") {
            error = where + ": unknown interpolation " + Log::Quote(interpolation);
            return false;
        }
    }

    // Keys sorted by time (stable, so equal times keep their order).
    std::vector<const json*> keys;
    for (const json& k : c["keys"]) {
        // The order of the tests matters: the array and its size are checked before k[0] is read,
        // and its type before it is converted, since converting a JSON value of another type
        // throws.
        if (!k.is_array() || (k.size() != 2 && k.size() != 4) || !k[0].is_number() || k[0].get<float>() < 0.0f ||
            !std::isfinite(k[0].get<float>())) {
            error = where + ": a key is [time, value] or [time, value, inTangent, outTangent] with a time of 0 or more";
            return false;
        }
        // Pointers into the JSON are sorted rather than copies, so c has to outlive this list.
        keys.push_back(&k);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const json* a, const json* b) { return (*a)[0].get<float>() < (*b)[0].get<float>(); });

    const json& first = (*keys[0])[1];
    // The earliest key after sorting decides the kind of the whole curve, whatever the order in
    // the JSON was.
    if (first.is_string()) {
        out.discrete = true;
        for (const json* k : keys) {
            if (!(*k)[1].is_string() || k->size() != 2) {
                error = where + ": every key of a text or asset curve is [time, \"text\"]";
                return false;
            }
            out.times.push_back((*k)[0].get<float>());
            out.texts.push_back((*k)[1].get<std::string>());
        }
        return true;
    }

    float v[4];
    if (!Numbers(first, v, out.dims)) {
        error = where + ": a value is a number, true or false, an array of 1 to 4 numbers, or a string";
        return false;
    }
    // "color.a" takes a key such as [0, 0.5] but not [0, [1, 0, 0, 0.5]].
    if (out.part >= 0 && out.dims != 1) {
        error = where + ": a curve of one part has single numbers";
        return false;
    }
    // A curve whose first value is a boolean is held even when "linear" or "smooth" was given, as
    // there is nothing between true and false.
    out.step = interpolation == "step" || first.is_boolean();
    size_t n = keys.size();
    // Flat arrays in which number d of key i lies at i * dims + d. Tangents start at 0; keys
    // without their own get them worked out further down.
    std::vector<float> t(n), values(n * out.dims), in(n * out.dims, 0.0f), outT(n * out.dims, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const json& k = *keys[i];
        // Read into full-size scratch first: a key may hold more numbers than the first one.
        float kv[4], ki[4], ko[4];
        int dims = 0;
        if (!Numbers(k[1], kv, dims) || dims != out.dims) {
            error = where + ": every key needs a value of the same kind and size as the first";
            return false;
        }
        std::copy(kv, kv + dims, &values[i * out.dims]);
        t[i] = k[0].get<float>();
        if (k.size() == 4) {
            int di = 0, dout = 0;
            if (!Numbers(k[2], ki, di) || !Numbers(k[3], ko, dout) || di != out.dims || dout != out.dims) {
                error = where + ": tangents have the size of the value";
                return false;
            }
            std::copy(ki, ki + di, &in[i * out.dims]);
            std::copy(ko, ko + dout, &outT[i * out.dims]);
        }
    }
    // Held curves need no tangents, so any that were given are checked above and then dropped.
    if (out.step) {
        out.times = std::move(t);
        out.stepValues = std::move(values);
        return true;
    }
    out.channels.resize(static_cast<size_t>(out.dims));
    for (int d = 0; d < out.dims; ++d) {
        Curve& curve = out.channels[static_cast<size_t>(d)];
        for (size_t i = 0; i < n; ++i) {
            auto val = [&](size_t j) { return values[j * out.dims + d]; };
            CurveKey key{t[i], val(i), 0.0f, 0.0f};
            if (keys[i]->size() == 4) {
                key.inTangent = in[i * out.dims + d];
                key.outTangent = outT[i * out.dims + d];
            } else {
                auto slope = [&](size_t a, size_t b) {
                    float dt = t[b] - t[a];
                    // Two keys at the same time make a jump; a slope of 0 avoids dividing by zero.
                    return dt > 0.0f ? (val(b) - val(a)) / dt : 0.0f;
                };
                if (interpolation == "smooth") {
                    // The slope runs between the two neighbours: with keys (0, 0), (1, 3) and (2,
                    // 4) the middle tangent is (4 - 0) / (2 - 0) = 2. The first and last keys stay
                    // flat.
                    if (i > 0 && i + 1 < n) key.inTangent = key.outTangent = slope(i - 1, i + 1);
                } else {
                    // Both ends of a segment get the segment's own slope, which makes the cubic a
                    // straight line. Keys (0, 0) and (0.5, 1) give 2 on either side.
                    key.inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
                    key.outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
                }
            }
            curve.keys.push_back(key);
        }
    }
    return true;
}

bool ParseEvent(const json& e, ClipEvent& out, std::string& error) {
    // A time beyond the float range would make the clip endless.
    if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !(e["time"].get<float>() >= 0.0f) ||
        !std::isfinite(e["time"].get<float>()) || !e.contains("operation") || !e["operation"].is_string() || e["operation"].get<std::string>().empty()) {
        error = "an event is {\"time\": seconds (0 or more), \"operation\": name, \"argument\": optional}";
        return false;
    }
    out.time = e["time"].get<float>();
    out.operation = e["operation"].get<std::string>();
    if (e.contains("argument")) {
        const json& a = e["argument"];
        if (a.is_boolean())
            out.argument = a.get<bool>();
        else if (a.is_number()) {
            // Whole numbers beyond the int range and numbers beyond the float range are refused,
            // not wrapped round or made infinite.
            const bool fits = a.is_number_unsigned() ? a.get<uint64_t>() <= INT32_MAX
                              : a.is_number_integer() ? a.get<int64_t>() >= INT32_MIN && a.get<int64_t>() <= INT32_MAX
                                                      : std::isfinite(a.get<float>());
            if (!fits) {
                error = "event " + Log::Quote(out.operation) + ": the argument is out of range";
                return false;
            }
            // This test is also true for unsigned values, so whole numbers are stored as int and
            // the rest as float. The range check has to come first because the conversion to int
            // does not check.
            if (a.is_number_integer())
                out.argument = a.get<int>();
            else
                out.argument = a.get<float>();
        } else if (a.is_string())
            out.argument = a.get<std::string>();
        else {
            error = "event " + Log::Quote(out.operation) + ": the argument is a number, true or false, or a string";
            return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, std::string name, std::string& error) {
    if (!j.is_object()) {
        error = "a clip must be a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            error = "\"name\" must be a string";
            return nullptr;
        }
        // A name in the JSON replaces the caller's, and it has to be settled before it goes into
        // the error prefix.
        name = j["name"].get<std::string>();
    }
    std::string where = "clip " + Log::Quote(name) + ": ";
    float end = 0.0f;
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) {
            error = where + "\"curves\" must be an array";
            return nullptr;
        }
        for (const json& c : j["curves"]) {
            ClipCurve curve;
            if (!ParseCurve(c, curve, error)) {
                // The parts of the message nest, so an error reads as the clip, then the curve,
                // then the reason.
                error = where + error;
                return nullptr;
            }
            end = std::max(end, curve.EndTime());
            clip->curves_.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) {
            error = where + "\"events\" must be an array";
            return nullptr;
        }
        for (const json& e : j["events"]) {
            ClipEvent ev;
            if (!ParseEvent(e, ev, error)) {
                error = where + error;
                return nullptr;
            }
            end = std::max(end, ev.time);
            clip->events_.push_back(std::move(ev));
        }
        // CollectEvents in the animator walks this list front to back and relies on it being in
        // time order. Events at the same time keep the order they have in the JSON.
        std::stable_sort(clip->events_.begin(), clip->events_.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    // With a last key at 0.5 and an event at 0.6 the clip is 0.6 seconds long. An explicit length
    // replaces this value and may be shorter or longer.
    clip->length_ = end;
    if (j.contains("length")) {
        // Written as a negated comparison so that a NaN is refused as well.
        if (!j["length"].is_number() || !(j["length"].get<float>() >= 0.0f) || !std::isfinite(j["length"].get<float>())) {
            error = where + "\"length\" must be a number of seconds, 0 or more";
            return nullptr;
        }
        clip->length_ = j["length"].get<float>();
    }
    clip->SetName(std::move(name));
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, std::string name, std::string& error) {
    return BuildFromJsonText(text, error, [&](const Json& j, std::string& e) { return FromJson(j, std::move(name), e); });
}

// The list has one entry per key in key order, so a result of KeyAt indexes it directly; an entry
// may be null. The reference points into assetCache_, which can move when it grows, so use it
// before asking for another curve or type. The index must be one of curves_.
const std::vector<std::shared_ptr<Asset>>& AnimationClip::AssetsFor(size_t curve, const char* assetType) const {
    for (const AssetCache& c : assetCache_)
        if (c.curve == curve && c.type == assetType) return c.assets;
    AssetCache entry{curve, assetType, {}};
    for (const std::string& path : curves_[curve].texts) entry.assets.push_back(Assets::Load(assetType, path));
    assetCache_.push_back(std::move(entry));
    return assetCache_.back().assets;
}

namespace {

std::shared_ptr<Asset> ClipFromFile(const Json& j, const std::string& path, std::string& error) {
    // The default name is the file name without its extensions ("anim/Walk.clip.json" -> "Walk").
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    auto clip = AnimationClip::FromJson(j, stem, error);
    if (!clip) return nullptr;
    // The name is put back after SetPath, so the clip keeps it whatever SetPath does to the name.
    std::string name = clip->name();
    clip->SetPath(path);
    clip->SetName(name);
    return clip;
}

// Registers the loader while static objects are set up; the comma expression exists to give the
// constant a value.
[[maybe_unused]] const bool g_registered = (Assets::RegisterLoader(AnimationClip::kAssetType, JsonAssetLoader(ClipFromFile)), true);

}  // namespace
}  // namespace host
