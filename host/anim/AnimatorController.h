// Animator controllers: the shared description of an animation state machine. Layers hold named
// states (a clip, a speed, looping) and transitions between them; transitions fire on
// conditions over float, bool and trigger parameters and/or an exit time, and blend over a
// duration. Each Animator runs its own copy of the machine.
//
// JSON (asset type "AnimatorController"):
//
//   { "parameters": [ { "name": "Speed", "type": "float", "default": 0 },
//                     { "name": "isJumping", "type": "bool" },
//                     { "name": "Throw", "type": "trigger" } ],
//     "clips": [ "anim/Idle.clip.json", { "name": "Walk", "curves": [ ... ] } ],
//     "layers": [
//       { "name": "Base", "weight": 1, "defaultState": "Idle",
//         "states": [ { "name": "Idle", "clip": "Idle" },
//                     { "name": "Walk", "clip": "Walk", "speed": 1.5 },
//                     { "name": "Throw", "clip": "Throw", "loop": false } ],
//         "transitions": [
//           { "from": "Idle", "to": "Walk", "duration": 0.1,
//             "conditions": [ { "parameter": "Speed", "mode": "greater", "threshold": 0.1 } ] },
//           { "anyState": true, "to": "Throw",
//             "conditions": [ { "parameter": "Throw", "mode": "if" } ] },
//           { "from": "Throw", "to": "Idle", "hasExitTime": true, "exitTime": 1,
//             "duration": 0.25, "fixedDuration": false } ] } ] }
//
// Clips are content paths of clip files or inline clips; a state names its clip (or gives a
// path). States default to speed 1 and looping; a state without a clip lasts 1 second.
// Transitions: "from" a state or "anyState": true (any-state transitions are tested first and
// never restart the state they lead to unless "canTransitionToSelf"); condition modes "if",
// "ifNot" (bools and triggers), "greater", "less", "equals", "notEqual" (floats); "hasExitTime"
// with "exitTime" in normalised time of the source state (below 1: every loop); "duration" in
// seconds, or with "fixedDuration": false as a fraction of the source state's length; "offset"
// the destination's normalised start time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/anim/AnimationClip.h"
#include "host/core/Asset.h"

namespace host {

enum class ParameterType { Float = 0, Bool = 1, Trigger = 2 };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool fixedDuration = true;
    float offset = 0.0f;
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into the controller's clips, -1 for none
    float speed = 1.0f;
    bool loop = true;
    std::vector<int> transitions;  // indices into the layer's transitions, in order
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;
    // -1 when the layer has no state of that name.
    int FindState(std::string_view name) const;
};

// One animated property: a field (or one part of it) of a component on an object under the
// animated one. Clips of the same controller that animate the same property share its index.
struct AnimatedProperty {
    std::string path;
    std::string component;
    std::string field;      // with the part
    std::string fieldName;  // without
    int part = -1;
    bool discrete = false;
    int dims = 1;
};

class AnimatorController : public Asset {
public:
    static constexpr const char* kAssetType = "AnimatorController";
    const char* AssetType() const override { return kAssetType; }

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    // The clips the controller uses, each once, in the order listed.
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }
    const std::vector<AnimatedProperty>& properties() const { return properties_; }
    // For clip i, the property index of each of its curves.
    const std::vector<int>& clipProperties(size_t clip) const { return clipProperties_[clip]; }

    int FindParameter(std::string_view name) const;
    int FindClip(std::string_view name) const;
    int FindLayer(std::string_view name) const;

    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string& error);
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, std::string& error);

private:
    // The parts of FromJson, in the order a file is read; each false with `error` set when its
    // part of the document is wrong. `where` names the enclosing layer (or transition) for the
    // message.
    bool ReadParameters(const nlohmann::json& j, std::string& error);
    bool ReadClips(const nlohmann::json& j, std::string& error);
    bool ReadLayer(const nlohmann::json& l, std::string& error);
    bool ReadState(const nlohmann::json& s, AnimatorLayer& layer, const std::string& where, std::string& error);
    bool ReadTransition(const nlohmann::json& t, AnimatorLayer& layer, const std::string& where,
                        std::string& error) const;
    bool ReadCondition(const nlohmann::json& cj, TransitionCondition& cond, const std::string& where,
                       std::string& error) const;
    // One entry per distinct (object path, component, field) the clips animate, and for each
    // clip the entry of each of its curves; false when two clips animate one property with
    // values of different kinds.
    bool BuildPropertyTable(std::string& error);
    // The clip's index, adding it unless it is listed already.
    int AddClip(std::shared_ptr<AnimationClip> clip);

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<AnimatorParameter> parameters_;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> parameterIndex_;
    std::vector<AnimatorLayer> layers_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    std::vector<AnimatedProperty> properties_;
    std::vector<std::vector<int>> clipProperties_;
};

}  // namespace host
