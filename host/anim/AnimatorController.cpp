/*
 * Turns a JSON document into a checked AnimatorController whose cross references are plain
 * indices. FromJson runs the readers in a fixed order: parameters and clips first, then each layer
 * with its states before its transitions, because later parts look up names in earlier ones. The
 * property table is built last, once the clip list can no longer grow. A failing step fills
 * `error` and makes the whole load return nullptr, so a caller never gets a half-read controller.
 * A static registration connects FromJson to the asset registry.
 */
#include "host/anim/AnimatorController.h"
#include "host/core/Log.h"

#include "host/core/JsonAsset.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace host {

using nlohmann::json;

// Compares names exactly, case included. ReadState uses it to refuse a second state of the same
// name, so a name stands for one index within a layer.
int AnimatorLayer::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The map's hash and comparison accept a string_view directly, so a lookup builds no temporary
// string. The index found is the parameter's position in parameters_.
int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name() == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

bool Number(const json& j, const char* key, float& out, std::string& error, const std::string& where, bool nonNegative) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<float>()) || (nonNegative && v.get<float>() < 0.0f)) {
        error = where + ": " + Log::Quote(key) + " must be a number" + (nonNegative ? " of 0 or more" : "");
        return false;
    }
    out = v.get<float>();
    return true;
}

// Absent keys keep the caller's default, as in Number. A 0 or 1 is refused, because JSON keeps
// numbers and booleans apart.
bool Bool(const json& j, const char* key, bool& out, std::string& error, const std::string& where) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
        error = where + ": " + Log::Quote(key) + " must be true or false";
        return false;
    }
    out = j[key].get<bool>();
    return true;
}

bool ParseMode(const std::string& s, ConditionMode& m) {
    static const std::pair<const char*, ConditionMode> modes[] = {
        {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},
        {"less", ConditionMode::Less},       {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual}};
    for (auto& [name, mode] : modes)
        if (s == name) {
            m = mode;
            return true;
        }
    return false;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a controller must be a JSON object";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    if (!c->ReadParameters(j, error) || !c->ReadClips(j, error)) return nullptr;
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        error = "\"layers\" must be an array of at least one layer";
        return nullptr;
    }
    for (const json& l : j["layers"])
        if (!c->ReadLayer(l, error)) return nullptr;
    // Has to follow the layers: a state that gives a path can add a clip in ReadState, and
    // clipProperties_ must hold one entry for each clip.
    if (!c->BuildPropertyTable(error)) return nullptr;
    return c;
}

bool AnimatorController::ReadParameters(const json& j, std::string& error) {
    if (!j.contains("parameters")) return true;
    if (!j["parameters"].is_array()) {
        error = "\"parameters\" must be an array";
        return false;
    }
    for (const json& p : j["parameters"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
            error = "every parameter needs a \"name\"";
            return false;
        }
        AnimatorParameter param;
        param.name = p["name"].get<std::string>();
        std::string where = "parameter " + Log::Quote(param.name);
        std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
        if (type == "float")
            param.type = ParameterType::Float;
        else if (type == "bool")
            param.type = ParameterType::Bool;
        else if (type == "trigger")
            param.type = ParameterType::Trigger;
        else {
            error = where + ": \"type\" must be \"float\", \"bool\" or \"trigger\"";
            return false;
        }
        // Defaults are kept as floats: true becomes 1 and false 0, while a float parameter takes
        // the number itself. A bool given 1, or a float given true, is an error and not converted.
        if (p.contains("default")) {
            const json& d = p["default"];
            if (param.type == ParameterType::Float && d.is_number())
                param.defaultValue = d.get<float>();
            else if (param.type != ParameterType::Float && d.is_boolean())
                param.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else {
                error = where + ": the default does not fit its type";
                return false;
            }
        }
        // Tested before the insert because emplace leaves an existing key as it is; a duplicate
        // would then sit in parameters_ with no name leading to it.
        if (FindParameter(param.name) >= 0) {
            error = where + " is listed twice";
            return false;
        }
        // The size before push_back is the index the parameter is about to get: 0 for the first, 1
        // for the second. The map copies the name, so this line must come before the move below.
        parameterIndex_.emplace(param.name, static_cast<int>(parameters_.size()));
        parameters_.push_back(std::move(param));
    }
    return true;
}

// Compares pointers, not names or contents: the same shared clip is kept once, while two separate
// clips with equal curves both stay. Indices handed out earlier remain valid, since clips are only
// appended.
int AnimatorController::AddClip(std::shared_ptr<AnimationClip> clip) {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i] == clip) return static_cast<int>(i);
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size() - 1);
}

bool AnimatorController::ReadClips(const json& j, std::string& error) {
    if (!j.contains("clips")) return true;
    if (!j["clips"].is_array()) {
        error = "\"clips\" must be an array";
        return false;
    }
    for (const json& entry : j["clips"]) {
        std::shared_ptr<AnimationClip> clip;
        if (entry.is_string()) {
            clip = Assets::Load<AnimationClip>(entry.get<std::string>());
            if (!clip) {
                error = "clip " + Log::Quote(entry.get<std::string>()) + " could not be loaded";
                return false;
            }
        } else {
            std::string clipError;
            clip = AnimationClip::FromJson(entry, "clip " + std::to_string(clips_.size()), clipError);
            if (!clip) {
                error = clipError;
                return false;
            }
        }
        AddClip(std::move(clip));
    }
    return true;
}

bool AnimatorController::ReadLayer(const json& l, std::string& error) {
    AnimatorLayer layer;
    if (!l.is_object()) {
        error = "a layer must be an object";
        return false;
    }
    layer.name = l.contains("name") && l["name"].is_string() ? l["name"].get<std::string>()
                                                              : "Layer " + std::to_string(layers_.size());
    std::string where = "layer " + Log::Quote(layer.name);
    if (!Number(l, "weight", layer.weight, error, where, true)) return false;
    if (!l.contains("states") || !l["states"].is_array() || l["states"].empty()) {
        error = where + ": \"states\" must be an array of at least one state";
        return false;
    }
    for (const json& s : l["states"])
        if (!ReadState(s, layer, where, error)) return false;
    // Without this key the layer keeps index 0, its first state, which exists because an empty
    // "states" array was refused above. A value that is not a string ends in the same error as an
    // unknown name.
    if (l.contains("defaultState")) {
        layer.defaultState = l["defaultState"].is_string() ? layer.FindState(l["defaultState"].get<std::string>()) : -1;
        if (layer.defaultState < 0) {
            error = where + ": \"defaultState\" must name one of its states";
            return false;
        }
    }
    if (l.contains("transitions")) {
        if (!l["transitions"].is_array()) {
            error = where + ": \"transitions\" must be an array";
            return false;
        }
        for (const json& t : l["transitions"])
            if (!ReadTransition(t, layer, where, error)) return false;
    }
    layers_.push_back(std::move(layer));
    return true;
}

bool AnimatorController::ReadState(const json& s, AnimatorLayer& layer, const std::string& where, std::string& error) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
        error = where + ": every state needs a \"name\"";
        return false;
    }
    AnimatorState state;
    state.name = s["name"].get<std::string>();
    std::string swhere = where + ", state " + Log::Quote(state.name);
    if (layer.FindState(state.name) >= 0) {
        error = swhere + " is listed twice";
        return false;
    }
    if (!Number(s, "speed", state.speed, error, swhere, false) || !Bool(s, "loop", state.loop, error, swhere))
        return false;
    if (s.contains("clip") && !s["clip"].is_null()) {
        if (!s["clip"].is_string()) {
            error = swhere + ": \"clip\" must be a clip name or path";
            return false;
        }
        std::string name = s["clip"].get<std::string>();
        state.clip = FindClip(name);
        // Listed clips take precedence; only a name with a slash in it is tried as a path, so a
        // mistyped plain name fails without a load. AddClip reuses the index if the loaded clip is
        // already in the list.
        if (state.clip < 0 && name.find('/') != std::string::npos) {
            if (auto clip = Assets::Load<AnimationClip>(name)) state.clip = AddClip(std::move(clip));
        }
        if (state.clip < 0) {
            error = swhere + ": no clip " + Log::Quote(name);
            return false;
        }
    }
    layer.states.push_back(std::move(state));
    return true;
}

bool AnimatorController::ReadTransition(const json& t, AnimatorLayer& layer, const std::string& where,
                                        std::string& error) const {
    AnimatorTransition tr;
    std::string twhere = where + ", transition " + std::to_string(layer.transitions.size());
    if (!t.is_object()) {
        error = twhere + " must be an object";
        return false;
    }
    // With "anyState" true, "from" is not looked at and tr.from keeps -1, the mark that the
    // storing step below tests.
    bool any = false;
    if (!Bool(t, "anyState", any, error, twhere)) return false;
    if (!any) {
        tr.from = t.contains("from") && t["from"].is_string() ? layer.FindState(t["from"].get<std::string>()) : -1;
        if (tr.from < 0) {
            error = twhere + ": \"from\" must name a state of the layer (or use \"anyState\": true)";
            return false;
        }
    }
    tr.to = t.contains("to") && t["to"].is_string() ? layer.FindState(t["to"].get<std::string>()) : -1;
    if (tr.to < 0) {
        error = twhere + ": \"to\" must name a state of the layer";
        return false;
    }
    // Exit time and duration may not be negative, but the offset may. Absent keys keep the values
    // set in AnimatorTransition, for example exitTime 1.
    if (!Bool(t, "hasExitTime", tr.hasExitTime, error, twhere) ||
        !Number(t, "exitTime", tr.exitTime, error, twhere, true) ||
        !Number(t, "duration", tr.duration, error, twhere, true) ||
        !Bool(t, "fixedDuration", tr.fixedDuration, error, twhere) ||
        !Number(t, "offset", tr.offset, error, twhere, false) ||
        !Bool(t, "canTransitionToSelf", tr.canTransitionToSelf, error, twhere))
        return false;
    if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) {
            error = twhere + ": \"conditions\" must be an array";
            return false;
        }
        for (const json& cj : t["conditions"]) {
            TransitionCondition cond;
            if (!ReadCondition(cj, cond, twhere, error)) return false;
            tr.conditions.push_back(cond);
        }
    }
    // Transitions live in one list per layer, and the source state or the any-state list holds
    // only their indices, in file order. With two already stored, this one becomes index 2.
    // tr.from must be read before tr is moved away.
    int index = static_cast<int>(layer.transitions.size());
    if (tr.from < 0)
        layer.anyStateTransitions.push_back(index);
    else
        layer.states[tr.from].transitions.push_back(index);
    layer.transitions.push_back(std::move(tr));
    return true;
}

bool AnimatorController::ReadCondition(const json& cj, TransitionCondition& cond, const std::string& twhere,
                                       std::string& error) const {
    std::string pname = cj.is_object() && cj.contains("parameter") && cj["parameter"].is_string()
                            ? cj["parameter"].get<std::string>()
                            : "";
    cond.parameter = FindParameter(pname);
    if (cond.parameter < 0) {
        error = twhere + ": a condition names no parameter (" + Log::Quote(pname) + ")";
        return false;
    }
    std::string mode = cj.contains("mode") && cj["mode"].is_string() ? cj["mode"].get<std::string>() : "";
    if (!ParseMode(mode, cond.mode)) {
        error = twhere + ": unknown condition mode " + Log::Quote(mode);
        return false;
    }
    ParameterType type = parameters_[cond.parameter].type;
    bool isBoolMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
    // The first test rejects a pair that mixes kinds: float with "if" compares true == true and
    // bool with "greater" compares false == false, so both are refused. Float with "greater" gives
    // true == false and passes. The second test narrows triggers further to "if" alone, so "ifNot"
    // is left to bools.
    if ((type == ParameterType::Float) == isBoolMode || (type == ParameterType::Trigger && cond.mode != ConditionMode::If)) {
        error = twhere + ": mode " + Log::Quote(mode) + " does not fit the " +
                (type == ParameterType::Float ? "float" : type == ParameterType::Bool ? "bool" : "trigger") +
                " parameter " + Log::Quote(pname);
        return false;
    }
    return Number(cj, "threshold", cond.threshold, error, twhere, false);
}

// Gives each distinct property one index over all clips, so curves from different clips that drive
// the same field meet in the same slot. If clip 0 animates A and B and clip 1 animates B and C,
// properties_ becomes A, B, C and clipProperties_ becomes {0, 1} and {1, 2}.
bool AnimatorController::BuildPropertyTable(std::string& error) {
    for (const auto& clip : clips_) {
        std::vector<int> props;
        for (const ClipCurve& curve : clip->curves()) {
            int found = -1;
            for (size_t i = 0; i < properties_.size(); ++i) {
                const AnimatedProperty& p = properties_[i];
                if (p.path == curve.path && p.component == curve.component && p.field == curve.field) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            if (found >= 0) {
                const AnimatedProperty& p = properties_[found];
                // Discrete curves need only both be discrete; for the others dims must agree too,
                // so a curve with dims 3 cannot share a property with one of dims 1. The first
                // curve seen sets the kind that later ones are measured against.
                if (p.discrete != curve.discrete || (!p.discrete && p.dims != curve.dims)) {
                    error = "clip " + Log::Quote(clip->name()) + " animates " + curve.component + "." + curve.field +
                            " with values of another kind than an earlier clip";
                    return false;
                }
            } else {
                found = static_cast<int>(properties_.size());
                properties_.push_back(
                    {curve.path, curve.component, curve.field, curve.fieldName, curve.part, curve.discrete, curve.dims});
            }
            // Added for old and new properties alike, so position k in this list belongs to curve
            // k of the clip.
            props.push_back(found);
        }
        clipProperties_.push_back(std::move(props));
    }
    return true;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, std::string& error) {
    return BuildFromJsonText(text, error, FromJson);
}

namespace {

std::shared_ptr<Asset> ControllerFromFile(const Json& j, const std::string&, std::string& error) {
    return AnimatorController::FromJson(j, error);
}

// The comma expression registers the loader and then yields true, giving the constant a value.
// That ties the registration to static initialisation, and the attribute silences the warning for
// a constant that nothing reads.
[[maybe_unused]] const bool g_registered =
    (Assets::RegisterLoader(AnimatorController::kAssetType, JsonAssetLoader(ControllerFromFile)), true);

}  // namespace
}  // namespace host
