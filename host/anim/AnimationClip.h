// Animation clips: curves over time that drive registered fields of components on an animated
// object or its descendants, plus events that call an operation by name at a time.
//
// A clip is JSON (asset type "AnimationClip", or written inline in an animator controller):
//
//   { "name": "Walk", "length": 0.5,
//     "curves": [
//       { "path": "", "component": "SpriteRenderer", "field": "sprite",
//         "keys": [[0, "art/walk_0.png"], [0.125, "art/walk_1.png"]] },
//       { "path": "Body", "component": "Transform", "field": "localPosition",
//         "keys": [[0, [0, 0, 0]], [0.25, [0, 0.1, 0]]], "interpolation": "smooth" },
//       { "path": "", "component": "SpriteRenderer", "field": "color.a",
//         "keys": [[0, 1, 0, 0], [0.5, 0, 0, 0]] } ],
//     "events": [ { "time": 0.5, "operation": "OnIntroDone" },
//                 { "time": 0.2, "operation": "SetSpringOpacity", "argument": 0.5 } ] }
//
// `path` is the relative path from the animated object ("" is the object itself, "a/b" a
// descendant); `component` a registered component type name; `field` a registered field name,
// optionally with one component of a vector or colour (".x" ".y" ".z" ".w", ".r" ".g" ".b" ".a").
// The transform offers "localPosition", "localEulerAngles" and "localScale".
//
// Keys are [time, value] with a number, true/false, an array of numbers, or a string (a content
// path for an asset field, an enumeration name, a text). Numbers interpolate "linear" (the
// default), "smooth" (tangents from the neighbouring keys, flat at the ends) or "step"; a key
// [time, value, inTangent, outTangent] gives its tangents (cubic Hermite segments). Strings,
// booleans and whole-number fields hold their value until the next key.
// `length` defaults to the time of the last key or event.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Curve.h"
#include "host/core/Reflection.h"

namespace host {

struct ClipCurve {
    std::string path;
    std::string component;
    std::string field;  // as written, with an optional ".x" part
    std::string fieldName;  // without it
    int part = -1;          // the component index of ".x" etc., or -1 for the whole value
    bool discrete = false;  // string keys: held values
    bool step = false;      // numbers held until the next key
    int dims = 1;           // numbers per key (1..4)
    std::vector<Curve> channels;  // numeric: one curve per number
    std::vector<float> times;     // step and discrete: key times
    std::vector<float> stepValues;  // step: dims numbers per key
    std::vector<std::string> texts;  // discrete: one value per key

    // Numbers at `time` into out[0..dims).
    void Sample(float time, float* out) const;
    // The discrete key in effect at `time`.
    int KeyAt(float time) const;
    // The first and last key times.
    float StartTime() const;
    float EndTime() const;
};

struct ClipEvent {
    float time = 0.0f;
    std::string operation;
    Value argument;
};

class AnimationClip : public Asset {
public:
    static constexpr const char* kAssetType = "AnimationClip";
    const char* AssetType() const override { return kAssetType; }

    float length() const { return length_; }
    const std::vector<ClipCurve>& curves() const { return curves_; }
    const std::vector<ClipEvent>& events() const { return events_; }  // by time

    // Builds a clip from its JSON; nullptr with `error` set when it is not valid. `name` is used
    // when the JSON names none.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string name, std::string& error);
    static std::shared_ptr<AnimationClip> Parse(std::string_view text, std::string name, std::string& error);

    // Resolved assets of a discrete curve for an asset field, loaded once per clip and type.
    const std::vector<std::shared_ptr<Asset>>& AssetsFor(size_t curve, const char* assetType) const;

private:
    float length_ = 0.0f;
    std::vector<ClipCurve> curves_;
    std::vector<ClipEvent> events_;
    struct AssetCache {
        size_t curve;
        std::string type;
        std::vector<std::shared_ptr<Asset>> assets;
    };
    mutable std::vector<AssetCache> assetCache_;
};

}  // namespace host
