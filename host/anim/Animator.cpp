/*
 * Runs an animator controller on an object: Evaluate advances a small state machine per layer,
 * mixes the clips of the playing states and writes the result into the bound fields. EnsureMachine
 * matches parameters and layers to the current controller, Bind resolves its properties to
 * components and records their rest values, Step moves time and picks transitions, and Sample
 * writes the pose. Play and the cross-fades leave a request that the next Step takes up. Events
 * are gathered during sampling and sent after the pose is written, so their handlers see the new
 * pose.
 */
#include "host/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"

namespace host {

HOST_REGISTER_COMPONENT(Animator, Animator::kPriority) {
    // This binds the member itself, so a write through the field does not pass through
    // SetController. EnsureMachine notices such a change by comparing with built_.
    t.Field("controller", &Animator::controller_);
    HOST_FIELD(t, speed);
    HOST_FIELD(t, applyRootMotion);
    HOST_FIELD(t, alwaysAnimate);
    HOST_FIELD(t, unscaledTime);
    t.Operation("Play", &Animator::PlayState);
    t.Operation("SetTrigger", &Animator::SetTriggerByName);
    t.Operation("ResetTrigger", &Animator::ResetTriggerByName);
    t.Operation("Rebind", &Animator::Rebind);
}

bool StateInfo::IsName(std::string_view n) const {
    if (!valid) return false;
    if (n == name) return true;
    // Accepts "Layer.State" as well as the bare state name. The size test comes first, so the
    // index of the dot is inside the string: "Base.Idle" has 4 + 1 + 4 characters.
    return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
           n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
}

namespace {

// The count of numbers a field of this kind holds; 0 marks kinds that numeric keys cannot drive,
// which Bind refuses.
int KindDims(FieldKind k) {
    switch (k) {
        case FieldKind::Float:
        case FieldKind::Bool:
        case FieldKind::Int:
        case FieldKind::Enum: return 1;
        case FieldKind::Vector2: return 2;
        case FieldKind::Vector3: return 3;
        case FieldKind::Vector4:
        case FieldKind::Color:
        case FieldKind::Quaternion: return 4;
        default: return 0;
    }
}

// Where a normalised time falls in the clip, in seconds.
float ClipTime(double normalized, double length, bool loop) {
    if (length <= 0.0) return 0.0f;
    // For a clip of 0.5 seconds, 2.25 gives 0.125 when looping and 0.5 when not. Taking the floor
    // also handles negative times: -0.25 becomes 0.75 of the loop.
    double n = loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0, 1.0);
    return static_cast<float>(n * length);
}

}  // namespace

// ---- the run-time machine --------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    EnsureMachine();
}

void Animator::EnsureMachine() {
    // A cheap pointer comparison, so the public entry points can call this freely. When the
    // controller has changed, the states, parameter values and bindings of the old one are thrown
    // away.
    if (built_ == controller_.get()) return;
    built_ = controller_.get();
    params_.clear();
    layers_.clear();
    bound_ = false;
    bindings_.clear();
    if (!controller_) return;
    // params_ and layers_ run parallel to the controller's own lists, so an index found in the
    // controller is used directly in them. Parameters of all types are stored as floats.
    for (const AnimatorParameter& p : controller_->parameters()) params_.push_back(p.defaultValue);
    layers_.resize(controller_->layers().size());
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i].weight = controller_->layers()[i].weight;
}

int Animator::Parameter(std::string_view name) const {
    // The getters are const but may be the first call after a controller change, so the machine is
    // built here on demand.
    const_cast<Animator*>(this)->EnsureMachine();
    int i = controller_ ? controller_->FindParameter(name) : -1;
    // Each unknown name is logged once per animator, as callers may ask for it every frame.
    if (i < 0 && controller_ && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::Warning("[Animator] " + Log::Quote(object().name()) + " has no parameter " + Log::Quote(std::string(name)) + ".");
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name); i >= 0) params_[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(name);
    return i >= 0 ? params_[i] : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name); i >= 0) params_[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name);
    return i >= 0 && params_[i] != 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    // A trigger stays at 1 until a transition that tests it fires, or until ResetTrigger clears
    // it.
    if (int i = Parameter(name); i >= 0) params_[i] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name); i >= 0) params_[i] = 0.0f;
}
bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureMachine();
    return controller_ && controller_->FindParameter(name) >= 0;
}
void Animator::ResetParameters() {
    EnsureMachine();
    if (!controller_) return;
    for (size_t i = 0; i < params_.size(); ++i) params_[i] = controller_->parameters()[i].defaultValue;
}

// Finds the state and returns its layer, or -1 with a warning given once per name. A negative
// layer searches the layers in order and takes the first that has the state.
int Animator::ResolveLayer(std::string_view state, int layer, int& stateIndex) const {
    stateIndex = -1;
    if (!controller_) return -1;
    const auto& layers = controller_->layers();
    if (layer >= 0) {
        if (layer < static_cast<int>(layers.size())) stateIndex = layers[layer].FindState(state);
    } else {
        for (size_t i = 0; i < layers.size() && stateIndex < 0; ++i)
            if ((stateIndex = layers[i].FindState(state)) >= 0) layer = static_cast<int>(i);
    }
    if (stateIndex < 0) {
        // The prefix keeps state names apart from parameter names, which share the warned_ list.
        std::string key = "state:" + std::string(state);
        if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
            warned_.push_back(key);
            Log::Warning("[Animator] " + Log::Quote(object().name()) + " has no state " + Log::Quote(std::string(state)) +
                         (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()) + ".");
        }
        return -1;
    }
    return layer;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureMachine();
    int s = -1;
    int l = ResolveLayer(state, layer, s);
    if (l < 0) return;
    // Nothing changes until the next Step, and a later request on the same layer replaces this
    // one. The two flags stand for cross-fade and fixed time. A start time that is not finite
    // becomes 0.
    layers_[l].pending = {true, s, false, false, std::isfinite(normalizedTime) ? normalizedTime : 0.0f, 0.0f};
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedOffset) {
    EnsureMachine();
    int s = -1;
    int l = ResolveLayer(state, layer, s);
    if (l < 0) return;
    // The offset is a share of the target state, while the duration is a share of the state being
    // left; Step turns the latter into seconds once it knows the current state.
    layers_[l].pending = {true, s, true, false, normalizedOffset, std::max(normalizedDuration, 0.0f)};
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float offsetSeconds) {
    EnsureMachine();
    int s = -1;
    int l = ResolveLayer(state, layer, s);
    if (l < 0) return;
    // Both times are in seconds here. A negative duration becomes 0, which Step treats as an
    // immediate switch.
    layers_[l].pending = {true, s, true, true, offsetSeconds, std::max(seconds, 0.0f)};
}

const AnimatorState* Animator::StateOf(int layer, int state) const {
    if (!controller_ || state < 0) return nullptr;
    return &controller_->layers()[layer].states[state];
}

double Animator::ClipLength(int layer, int state) const {
    const AnimatorState* st = StateOf(layer, state);
    // A state without a clip, or with one of no length, counts as 1 second long. The result is
    // therefore above zero and can be divided by.
    if (!st || st->clip < 0) return 1.0;
    double len = controller_->clips()[st->clip]->length();
    return len > 0.0 ? len : 1.0;
}

double Animator::StateSeconds(int layer, int state) const {
    const AnimatorState* st = StateOf(layer, state);
    double len = ClipLength(layer, state);
    // A 2 second clip at speed -0.5 takes 4 seconds. At speed 0 the plain clip length stands in,
    // which avoids a division by zero.
    return st && st->speed != 0.0f ? len / std::fabs(st->speed) : len;
}

StateInfo Animator::CurrentState(int layer) const {
    StateInfo info;
    // This method does not rebuild the machine, so after a controller change the info stays
    // invalid until something else has called EnsureMachine.
    if (!controller_ || built_ != controller_.get() || !CheckLayer(layer)) return info;
    const LayerRun& run = layers_[layer];
    // Before the first Step no state has been entered; the default state is reported at time 0, as
    // that is where the layer will start.
    int s = run.current >= 0 ? run.current : controller_->layers()[layer].defaultState;
    const AnimatorState* st = StateOf(layer, s);
    info.valid = true;
    info.name = st->name;
    info.layerName = controller_->layers()[layer].name;
    info.normalizedTime = run.current >= 0 ? static_cast<float>(run.time) : 0.0f;
    info.length = static_cast<float>(StateSeconds(layer, s));
    info.speed = st->speed;
    info.loop = st->loop;
    return info;
}

StateInfo Animator::NextState(int layer) const {
    StateInfo info;
    // This test also covers the controller and the layer range, so the lookups below need no
    // checks of their own.
    if (!IsInTransition(layer)) return info;
    const LayerRun& run = layers_[layer];
    const AnimatorState* st = StateOf(layer, run.next);
    info.valid = true;
    info.name = st->name;
    info.layerName = controller_->layers()[layer].name;
    info.normalizedTime = static_cast<float>(run.nextTime);
    info.length = static_cast<float>(StateSeconds(layer, run.next));
    info.speed = st->speed;
    info.loop = st->loop;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return controller_ && built_ == controller_.get() && layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[layer].next >= 0;
}

bool Animator::HasState(int layer, std::string_view state) const {
    return controller_ && layer >= 0 && layer < static_cast<int>(controller_->layers().size()) &&
           controller_->layers()[layer].FindState(state) >= 0;
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers().size()) : 0; }

bool Animator::CheckLayer(int layer) const {
    // Without a controller (none set, or one that failed to load) there are no layers to name.
    const bool inRange = layer >= 0 && layer < static_cast<int>(layers_.size());
    if (!controller_) return inRange;
    return HOST_CHECK(inRange, Log::Quote(object().name()) + ": layer " + std::to_string(layer) + " of " +
                                   std::to_string(layers_.size()));
}

float Animator::LayerWeight(int layer) const {
    const_cast<Animator*>(this)->EnsureMachine();
    return CheckLayer(layer) ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureMachine();
    // Sample uses full weight for layer 0 whatever is stored here; the weight matters for the
    // layers above it.
    if (CheckLayer(layer)) layers_[layer].weight = Clamp01(weight);
}

const std::vector<std::shared_ptr<AnimationClip>>& Animator::Clips() const {
    // Gives the reference something lasting to point to when there is no controller.
    static const std::vector<std::shared_ptr<AnimationClip>> none;
    return controller_ ? controller_->clips() : none;
}

// ---- binding ---------------------------------------------------------------------------------

void Animator::Rebind() {
    EnsureMachine();
    bound_ = false;
    // The layers go back to their start, but weights and requests not yet taken up survive, so a
    // Play made just before a Rebind still counts. Parameter values are left alone.
    for (LayerRun& run : layers_) {
        float w = run.weight;
        Request pending = run.pending;
        run = LayerRun{};
        run.weight = w;
        run.pending = pending;
    }
    Bind();
}

void Animator::Bind() {
    // Set before the early return, so an animator without a controller counts as bound too;
    // EnsureMachine clears it when one arrives.
    bound_ = true;
    bindings_.clear();
    if (!controller_) return;
    const auto& props = controller_->properties();
    size_t n = props.size();
    bindings_.resize(n);
    // Four floats are kept per property whatever its size, so the numbers of property p start at p
    // * 4.
    acc_.assign(n * 4, 0.0f);
    layerVal_.assign(n * 4, 0.0f);
    layerW_.assign(n, 0.0f);
    touched_.assign(n, 0);
    layerHas_.assign(n, 0);
    discrete_.assign(n, {});
    layerDiscrete_.assign(n, {});
    events_.reserve(8);
    auto warn = [&](const AnimatedProperty& p, const std::string& why) {
        Log::Warning("[Animator] " + Log::Quote(object().name()) + ": cannot animate " + p.component + "." + p.field +
                     (p.path.empty() ? std::string() : " on " + Log::Quote(p.path)) + ": " + why + ".");
    };
    for (size_t i = 0; i < n; ++i) {
        const AnimatedProperty& p = props[i];
        Binding& b = bindings_[i];
        Transform* t = p.path.empty() ? &transform() : transform().Find(p.path);
        if (!t) continue;  // the object may come later; Rebind finds it
        b.part = p.part;
        if (p.component == "Transform") {
            static const char* names[] = {"localPosition", "localEulerAngles", "localScale"};
            for (int k = 0; k < 3; ++k)
                if (p.fieldName == names[k]) b.transformProperty = k;
            if (b.transformProperty < 0) {
                warn(p, "the transform animates localPosition, localEulerAngles and localScale");
                continue;
            }
            b.target = t;
            b.kind = FieldKind::Vector3;
            b.fieldDims = 3;
            // Root motion applies to the whole localPosition of the animated object itself. A
            // curve for a single part such as "localPosition.x", or for a descendant, is written
            // as an ordinary value.
            b.rootPosition = p.path.empty() && b.transformProperty == 0 && p.part < 0;
        } else {
            const TypeInfo* type = TypeRegistry::Find(p.component);
            if (!type) {
                warn(p, "no component type of that name");
                continue;
            }
            Component* c = t->object().GetComponent(*type);
            // Passed over without a warning, like a missing object; a later Rebind looks again.
            if (!c) continue;
            const FieldInfo* f = c->Type().FindField(p.fieldName);
            if (!f) {
                warn(p, "the component has no such field");
                continue;
            }
            b.target = c;
            b.field = f;
            b.kind = f->type->kind;
            b.fieldDims = KindDims(b.kind);
        }
        if (p.discrete) {
            // Text replaces a value as a whole, so it cannot drive a single part of a field.
            if (b.part >= 0 || (b.kind != FieldKind::String && b.kind != FieldKind::Enum && b.kind != FieldKind::Asset)) {
                warn(p, "text keys drive text, enumeration and asset fields");
                continue;
            }
        } else {
            // "color.a" needs one number per key although the colour has four; "color" without a
            // part needs all four.
            int dims = b.part >= 0 ? 1 : b.fieldDims;
            if (b.fieldDims == 0 || (b.part >= 0 && b.part >= b.fieldDims) || dims != p.dims) {
                warn(p, "its keys do not fit the field's kind (" + std::string(FieldKindName(b.kind)) + ")");
                continue;
            }
        }
        // Reached when all checks have passed. Sample skips bindings without this mark, so one bad
        // property does not stop the others.
        b.valid = true;
        // The rest value is what the field holds at this moment, so binding has to come before the
        // first pose is written. Sample blends towards it wherever a playing state has no curve.
        if (!p.discrete) ReadNumbers(b, b.rest);
    }
}

// Fills out[0] alone for a single part and all four floats otherwise, so callers pass room for
// four. Returns false when the target is gone or its kind has no numbers.
bool Animator::ReadNumbers(const Binding& b, float* out) const {
    Component* c = b.target.Get();
    if (!c) return false;
    float v[4] = {0, 0, 0, 0};
    if (b.transformProperty >= 0) {
        auto& t = static_cast<Transform&>(*c);
        Vector3 x = b.transformProperty == 0 ? t.localPosition() : b.transformProperty == 1 ? t.localEulerAngles() : t.localScale();
        v[0] = x.x, v[1] = x.y, v[2] = x.z;
    } else {
        const void* p = b.field->Address(c);
        switch (b.kind) {
            case FieldKind::Float: v[0] = *static_cast<const float*>(p); break;
            case FieldKind::Bool: v[0] = *static_cast<const bool*>(p) ? 1.0f : 0.0f; break;
            case FieldKind::Int: v[0] = static_cast<float>(*static_cast<const int*>(p)); break;
            case FieldKind::Enum: v[0] = static_cast<float>(b.field->type->enumGet(p)); break;
            case FieldKind::Vector2: {
                auto& x = *static_cast<const Vector2*>(p);
                v[0] = x.x, v[1] = x.y;
                break;
            }
            case FieldKind::Vector3: {
                auto& x = *static_cast<const Vector3*>(p);
                v[0] = x.x, v[1] = x.y, v[2] = x.z;
                break;
            }
            case FieldKind::Vector4: {
                auto& x = *static_cast<const Vector4*>(p);
                v[0] = x.x, v[1] = x.y, v[2] = x.z, v[3] = x.w;
                break;
            }
            case FieldKind::Color: {
                auto& x = *static_cast<const Color*>(p);
                v[0] = x.r, v[1] = x.g, v[2] = x.b, v[3] = x.a;
                break;
            }
            case FieldKind::Quaternion: {
                auto& x = *static_cast<const Quaternion*>(p);
                v[0] = x.x, v[1] = x.y, v[2] = x.z, v[3] = x.w;
                break;
            }
            default: return false;
        }
    }
    if (b.part >= 0)
        out[0] = v[b.part];
    else
        std::copy(v, v + 4, out);
    return true;
}

void Animator::WriteNumbers(const Binding& b, const float* in) {
    Component* c = b.target.Get();
    if (!c) return;
    float v[4];
    if (b.part >= 0) {
        // One part: the rest of the value stays as it is now.
        ReadNumbers(Binding{b.valid, b.target, b.field, b.transformProperty, -1, b.kind, b.fieldDims, false, {}}, v);
        // Driving "color.a" with 0.5 turns (1, 0, 0, 1) into (1, 0, 0, 0.5).
        v[b.part] = in[0];
    } else {
        std::copy(in, in + 4, v);
    }
    if (b.transformProperty >= 0) {
        auto& t = static_cast<Transform&>(*c);
        Vector3 x{v[0], v[1], v[2]};
        if (b.transformProperty == 0)
            t.SetLocalPosition(x);
        else if (b.transformProperty == 1)
            t.SetLocalEulerAngles(x);
        else
            t.SetLocalScale(x);
        return;
    }
    void* p = b.field->Address(c);
    switch (b.kind) {
        case FieldKind::Float: *static_cast<float*>(p) = v[0]; break;
        // A blend between false and true flips once it is past the middle; exactly 0.5 is still
        // false.
        case FieldKind::Bool: *static_cast<bool*>(p) = v[0] > 0.5f; break;
        // Rounds to the nearest whole number, with halves going away from zero: 2.5 becomes 3 and
        // -2.5 becomes -3.
        case FieldKind::Int: *static_cast<int*>(p) = static_cast<int>(std::lround(v[0])); break;
        case FieldKind::Enum: b.field->type->enumSet(p, static_cast<int>(std::lround(v[0]))); break;
        case FieldKind::Vector2: *static_cast<Vector2*>(p) = {v[0], v[1]}; break;
        case FieldKind::Vector3: *static_cast<Vector3*>(p) = {v[0], v[1], v[2]}; break;
        case FieldKind::Vector4: *static_cast<Vector4*>(p) = {v[0], v[1], v[2], v[3]}; break;
        case FieldKind::Color: *static_cast<Color*>(p) = {v[0], v[1], v[2], v[3]}; break;
        // Blending the four numbers one by one does not keep the length at 1, so it is restored
        // before the rotation is stored.
        case FieldKind::Quaternion: *static_cast<Quaternion*>(p) = Quaternion{v[0], v[1], v[2], v[3]}.Normalized(); break;
        default: break;
    }
}

void Animator::WriteDiscrete(const Binding& b, const AnimationClip& clip, size_t curve, int key) {
    Component* c = b.target.Get();
    // KeyAt gives -1 for a curve without keys, which must not be used as an index.
    if (!c || key < 0) return;
    void* p = b.field->Address(c);
    const std::string& text = clip.curves()[curve].texts[static_cast<size_t>(key)];
    if (b.kind == FieldKind::Asset) {
        const auto& assets = clip.AssetsFor(curve, b.field->type->assetType);
        // Written on a real change, not every frame. An asset that did not load leaves the field
        // as it is.
        if (auto& a = assets[static_cast<size_t>(key)]; a && b.field->type->assetGet(p) != a) b.field->type->assetSet(p, a);
    } else if (b.kind == FieldKind::String) {
        auto& s = *static_cast<std::string*>(p);
        if (s != text) s = text;
    } else if (b.kind == FieldKind::Enum) {
        int value = 0;
        // A name the enumeration does not know leaves the field unchanged.
        if (b.field->type->enumInfo->ValueOf(text, value)) b.field->type->enumSet(p, value);
    }
}

// ---- advancing -------------------------------------------------------------------------------

void Animator::OnLateFrame() { Evaluate(unscaledTime ? Time::UnscaledFrameTime() : Time::FrameTime()); }

void Animator::Evaluate(float deltaTime) {
    EnsureMachine();
    if (!controller_) return;
    // Animation events may change the controller; the one being evaluated stays alive.
    std::shared_ptr<AnimatorController> keep = controller_;
    // Bind has to come before the steps below, since Sample needs the bindings and the arrays
    // sized with them.
    if (!bound_) Bind();
    // A delta that is not finite counts as no time, so it cannot spoil the stored state times. A
    // negative speed runs the states backwards.
    double dt = std::isfinite(deltaTime) ? static_cast<double>(deltaTime) * speed : 0.0;
    for (size_t l = 0; l < layers_.size(); ++l) Step(static_cast<int>(l), layers_[l], dt);
    // A handler may call Evaluate again. That inner call moves and writes the pose but gathers no
    // events, so the list being walked below is left alone.
    bool fire = !dispatching_;
    Sample(fire);
    if (!fire || events_.empty()) return;
    dispatching_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        // The event lives in a clip of the controller that keep holds, so the reference lasts
        // while the handler runs.
        const ClipEvent& e = *events_[i].event;
        // A result of 0 is taken to mean that no component handled the message; it is logged once
        // for each event.
        if (object().SendMessage(e.operation, e.argument) == 0 &&
            std::find(warnedEvents_.begin(), warnedEvents_.end(), &e) == warnedEvents_.end()) {
            warnedEvents_.push_back(&e);
            Log::Warning("[Animator] " + Log::Quote(object().name()) + ": nothing takes the event " + Log::Quote(e.operation) +
                         " of clip " + Log::Quote(events_[i].clip->name()) + ".");
        }
    }
    events_.clear();
    dispatching_ = false;
}

// The order counts: enter the default state if there is none, take up a request, advance time,
// then look for transitions. A state entered by a request is advanced within the same step, while
// one reached by a transition first moves in the next.
void Animator::Step(int layerIndex, LayerRun& run, double dt) {
    const AnimatorLayer& layer = controller_->layers()[layerIndex];
    auto enter = [&](int state, double time) {
        run.current = state;
        // Both times are equal, so the first step covers just the time since entry. The entered
        // mark makes CollectEvents include an event that lies exactly on the start time.
        run.time = run.prevTime = time;
        run.entered = true;
        run.next = -1;
    };
    if (run.current < 0) enter(layer.defaultState, 0.0);
    if (run.pending.active) {
        Request r = run.pending;
        // Cleared at once, so a request is carried out a single time.
        run.pending.active = false;
        if (!r.crossFade) {
            enter(r.state, r.time);
        } else {
            // Half a second into a state that lasts 2 seconds is an offset of 0.25.
            double offset = r.fixed ? r.time / StateSeconds(layerIndex, r.state) : r.time;
            // A share of 0.25 while leaving a 2 second state gives a blend of 0.5 seconds.
            double duration = r.fixed ? r.duration : r.duration * StateSeconds(layerIndex, run.current);
            if (duration <= 0.0) {
                enter(r.state, offset);
            } else {
                // The current state keeps playing during the blend. If another blend was under
                // way, its target is replaced and the current state stays the source.
                run.next = r.state;
                run.nextTime = run.nextPrevTime = offset;
                run.nextEntered = true;
                run.elapsed = 0.0f;
                run.duration = static_cast<float>(duration);
            }
        }
    }

    auto rate = [&](int state) {
        const AnimatorState* st = StateOf(layerIndex, state);
        // Normalised time per second: a 0.5 second clip at speed 1 gives 2, so a step of 0.016
        // seconds adds 0.032.
        return st->speed / ClipLength(layerIndex, state);
    };
    run.prevTime = run.time;
    // Time is not wrapped or clamped here. It counts whole loops, which exit times, events and
    // root motion depend on; ClipTime folds it for sampling.
    run.time += dt * rate(run.current);
    if (run.next >= 0) {
        run.nextPrevTime = run.nextTime;
        run.nextTime += dt * rate(run.next);
        // The absolute value lets a blend finish even when the animator runs backwards.
        run.elapsed += static_cast<float>(std::fabs(dt));
        if (run.elapsed >= run.duration) {
            // The blend is over: the next state is the current one from here on.
            bool entered = run.nextEntered;
            run.current = run.next;
            run.time = run.nextTime;
            run.prevTime = run.nextPrevTime;
            run.entered = entered;
            run.next = -1;
            // Leaves without trying transitions, so the new current state is sampled once before
            // it can be left.
            return;
        }
    }
    // Transitions wait until a blend is over; a Play or cross-fade request can still cut in.
    if (run.next < 0) TryTransitions(layerIndex, run);
}

// Starts the first transition that passes and returns whether there was one. Transitions from any
// state are tried before the state's own, in list order.
bool Animator::TryTransitions(int layerIndex, LayerRun& run) {
    const AnimatorLayer& layer = controller_->layers()[layerIndex];
    const AnimatorState& state = layer.states[run.current];
    auto passes = [&](const AnimatorTransition& t) {
        // All conditions have to hold; the first that fails ends the check.
        for (const TransitionCondition& c : t.conditions) {
            float v = params_[c.parameter];
            bool ok = false;
            switch (c.mode) {
                case ConditionMode::If: ok = v != 0.0f; break;
                case ConditionMode::IfNot: ok = v == 0.0f; break;
                case ConditionMode::Greater: ok = v > c.threshold; break;
                case ConditionMode::Less: ok = v < c.threshold; break;
                case ConditionMode::Equals: ok = v == c.threshold; break;
                case ConditionMode::NotEqual: ok = v != c.threshold; break;
            }
            if (!ok) return false;
        }
        if (t.hasExitTime) {
            double a = run.prevTime, b = run.time, e = t.exitTime;
            // An exit time is crossed by moving forward, so a paused or reversed state does not
            // leave by it.
            if (b <= a) return false;
            if (state.loop && e < 1.0) {
                // Every loop passes the exit time once.
                double k = std::floor(a - e) + 1.0;
                // k picks the first pass of the exit time after a. With e = 0.9, a step from 1.8
                // to 2.1 gives k = 1 and passes at 1.9; a step from 1.95 to 2.1 gives k = 2, and
                // 2.9 is not reached yet.
                if (k + e > b) return false;
            } else if (!(a < e && e <= b)) {
                // For a state that does not loop, or an exit time of 1 or more, the step has to
                // cross that one moment: 0.98 to 1.01 crosses 1. Conditions that come true later
                // have missed it.
                return false;
            }
        }
        // A transition with neither conditions nor exit time never fires on its own.
        return !t.conditions.empty() || t.hasExitTime;
    };
    auto fire = [&](const AnimatorTransition& t) {
        // Clears just the triggers this transition tested; others stay set for later transitions.
        for (const TransitionCondition& c : t.conditions)
            if (controller_->parameters()[c.parameter].type == ParameterType::Trigger) params_[c.parameter] = 0.0f;
        StartTransition(run, t, layerIndex);
        return true;
    };
    for (int i : layer.anyStateTransitions) {
        const AnimatorTransition& t = layer.transitions[i];
        // Without this, a condition that stays true would restart the current state again and
        // again.
        if (t.to == run.current && !t.canTransitionToSelf) continue;
        if (passes(t)) return fire(t);
    }
    for (int i : state.transitions) {
        const AnimatorTransition& t = layer.transitions[i];
        if (passes(t)) return fire(t);
    }
    return false;
}

// Follows the same scheme as a cross-fade request: no duration switches at once, anything longer
// sets up the next state and lets Step run the blend. The offset is in normalised time.
void Animator::StartTransition(LayerRun& run, const AnimatorTransition& t, int layerIndex) {
    double duration = t.fixedDuration ? t.duration : t.duration * StateSeconds(layerIndex, run.current);
    if (duration <= 0.0) {
        run.current = t.to;
        run.time = run.prevTime = t.offset;
        run.entered = true;
        run.next = -1;
        return;
    }
    run.next = t.to;
    run.nextTime = run.nextPrevTime = t.offset;
    run.nextEntered = true;
    run.elapsed = 0.0f;
    run.duration = static_cast<float>(duration);
}

// ---- writing the pose ------------------------------------------------------------------------

void Animator::CollectEvents(int layer, int state, double from, double to, bool inclusive) {
    const AnimatorState* st = StateOf(layer, state);
    // Time that ran backwards gathers no events.
    if (!st || st->clip < 0 || to < from) return;
    const AnimationClip& clip = *controller_->clips()[st->clip];
    if (clip.events().empty()) return;
    double len = ClipLength(layer, state);
    // Seconds since the state's start with whole loops included, so b can lie well beyond the
    // clip's length.
    double a = from * len, b = to * len;
    if (!st->loop) {
        // Once the state has run past its end, both limits sit at the clip's length and nothing
        // fires again.
        a = std::clamp(from, 0.0, 1.0) * len;
        b = std::clamp(to, 0.0, 1.0) * len;
        if (b == a && !inclusive) return;
        for (const ClipEvent& e : clip.events())
            if ((e.time > a || (inclusive && e.time == a)) && e.time <= b) events_.push_back({&e, &clip});
        return;
    }
    // Looping: an event fires at every pass of its time, in time order (at most a few passes
    // per step).
    double first = std::floor(a / len), last = std::floor(b / len);
    // For a 0.5 second clip, a step from 0.8 to 1.6 covers 0.4 to 0.8 seconds. An event at 0.2 is
    // looked for at 0.2 and 0.7, and the second fires. The cap of eight passes bounds the work
    // after a very long step.
    for (double k = first; k <= last && k < first + 8; k += 1.0) {
        for (const ClipEvent& e : clip.events()) {
            double at = k * len + e.time;
            if ((at > a || (inclusive && at == a)) && at <= b) events_.push_back({&e, &clip});
        }
    }
}

// Mixes the playing states within a layer first, then lays the layers over one another in acc_,
// and writes each bound property once at the end. Bind must have sized the arrays.
void Animator::Sample(bool fireEvents) {
    const size_t n = bindings_.size();
    std::fill(touched_.begin(), touched_.end(), 0);
    for (auto& d : discrete_) d = {};
    Vector3 rootDelta{};
    bool rootMoved = false;

    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        float layerWeight = l == 0 ? 1.0f : run.weight;
        // The next state's share of the blend: 0.1 of 0.4 seconds gives 0.25, which leaves 0.75
        // for the current state.
        float w = run.next >= 0 ? Clamp01(run.duration > 0 ? run.elapsed / run.duration : 1.0f) : 0.0f;
        std::fill(layerVal_.begin(), layerVal_.end(), 0.0f);
        std::fill(layerW_.begin(), layerW_.end(), 0.0f);
        std::fill(layerHas_.begin(), layerHas_.end(), 0);
        for (auto& d : layerDiscrete_) d = {};

        struct Playing {
            int state;
            double time, prevTime;
            bool entered;
            float weight;
        };
        Playing playing[2] = {{run.current, run.time, run.prevTime, run.entered, 1.0f - w},
                              {run.next, run.nextTime, run.nextPrevTime, run.nextEntered, w}};
        for (const Playing& pl : playing) {
            if (pl.state < 0 || pl.weight <= 0.0f) continue;
            // Gathered for both states of a blend, whatever their share or the layer's weight.
            if (fireEvents) CollectEvents(static_cast<int>(l), pl.state, pl.prevTime, pl.time, pl.entered);
            const AnimatorState* st = StateOf(static_cast<int>(l), pl.state);
            // A state without a clip adds no weight, so its share falls to the rest values below.
            if (st->clip < 0) continue;
            const AnimationClip& clip = *controller_->clips()[st->clip];
            const std::vector<int>& props = controller_->clipProperties(static_cast<size_t>(st->clip));
            double len = clip.length();
            float t = ClipTime(pl.time, len, st->loop);
            for (size_t c = 0; c < props.size(); ++c) {
                // The list runs parallel to the clip's curves: curve c drives property props[c].
                int p = props[c];
                const Binding& b = bindings_[p];
                if (!b.valid) continue;
                const ClipCurve& curve = clip.curves()[c];
                if (curve.discrete) {
                    Discrete& d = layerDiscrete_[p];
                    // Text and assets cannot be mixed, so the state with the larger share wins. At
                    // an even split the current state keeps it, as it is looked at first.
                    if (pl.weight > d.weight) d = {&clip, c, t, pl.weight};
                    continue;
                }
                if (b.rootPosition && applyRootMotion) {
                    // The change of the curve over this step, counting whole loops.
                    auto unwrapped = [&](double nt, float* out) {
                        curve.Sample(ClipTime(nt, len, st->loop), out);
                        if (st->loop && len > 0.0) {
                            float s[4], e[4];
                            curve.Sample(0.0f, s);
                            curve.Sample(static_cast<float>(len), e);
                            double loops = std::floor(nt);
                            // For a loop that moves x evenly from 0 to 2, going from 0.9 to 1.1
                            // gives 1.8 before and 0.2 + 2 = 2.2 now. The step is therefore 0.4
                            // forward and not a jump back to the start.
                            for (int d = 0; d < 3; ++d) out[d] += static_cast<float>(loops) * (e[d] - s[d]);
                        }
                    };
                    float now[4], before[4];
                    unwrapped(pl.time, now);
                    unwrapped(pl.prevTime, before);
                    float k = pl.weight * layerWeight;
                    rootDelta += Vector3{now[0] - before[0], now[1] - before[1], now[2] - before[2]} * k;
                    rootMoved = true;
                    // The position is left out of the ordinary mix, so no absolute value
                    // overwrites the movement added at the end.
                    continue;
                }
                float v[4] = {0, 0, 0, 0};
                curve.Sample(t, v);
                for (int d = 0; d < curve.dims; ++d) layerVal_[p * 4 + d] += pl.weight * v[d];
                layerW_[p] += pl.weight;
                layerHas_[p] = 1;
            }
        }
        for (size_t p = 0; p < n; ++p) {
            if (layerHas_[p]) {
                const Binding& b = bindings_[p];
                // A state without a curve for the property blends towards its rest value.
                float missing = 1.0f - layerW_[p];
                float* acc = &acc_[p * 4];
                // The lowest layer that drives a property starts from the rest value, so an upper
                // layer at half weight with nothing beneath it goes halfway from rest.
                if (!touched_[p]) std::copy(b.rest, b.rest + 4, acc);
                for (int d = 0; d < 4; ++d) {
                    // With a share of 0.75 at value 4 and a rest value of 2, this is 3 + 0.25 * 2
                    // = 3.5.
                    float value = layerVal_[p * 4 + d] + (missing > 0.0f ? missing * b.rest[d] : 0.0f);
                    acc[d] += (value - acc[d]) * layerWeight;
                }
                touched_[p] = 1;
            }
            // A held value cannot be faded in, so an upper layer takes over from those below once
            // its weight reaches one half.
            if (layerDiscrete_[p].clip && (l == 0 || layerWeight >= 0.5f)) discrete_[p] = layerDiscrete_[p];
        }
        // The entry marks last for one sampling, so an event on the start time is not taken again
        // in the next step.
        run.entered = false;
        run.nextEntered = false;
    }

    for (size_t p = 0; p < n; ++p) {
        const Binding& b = bindings_[p];
        if (!b.valid) continue;
        if (touched_[p]) WriteNumbers(b, &acc_[p * 4]);
        if (const Discrete& d = discrete_[p]; d.clip)
            WriteDiscrete(b, *d.clip, d.curve, d.clip->curves()[d.curve].KeyAt(d.time));
    }
    // Added to the position as it stands now, so movement by other code is kept.
    if (rootMoved) transform().SetLocalPosition(transform().localPosition() + rootDelta);
}

}  // namespace host
