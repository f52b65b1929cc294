// The animator: runs an animator controller's state machine for one scene object and writes
// the clips' values into the components of that object and its descendants.
//
// Animators advance in the late step of the frame, before every other late call (their
// execution priority is -2000), by the frame's game time × `speed` (unscaled time when
// `unscaledTime` is set). Parameter changes, Play and CrossFade requests made during a frame
// take effect at that evaluation; Evaluate(0) applies them at once. Only properties that a
// playing state animates are written, so other code keeps control of everything else.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/AnimatorController.h"
#include "host/core/Component.h"
#include "host/core/Reflection.h"

namespace host {

// A layer's current or next state as the game reads it.
struct StateInfo {
    bool valid = false;
    std::string_view name;
    std::string_view layerName;
    // Time in lengths of the state: 0.5 is half-way, 2.25 a quarter into the third loop. A
    // state that does not loop goes on counting past 1 while it holds its last pose.
    float normalizedTime = 0.0f;
    // Seconds one pass takes at the state's own speed (the animator's speed not included).
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;

    // The state's name, or "Layer.State".
    bool IsName(std::string_view n) const;
};

class Animator : public Component {
    HOST_COMPONENT(Animator, Component)

    static constexpr int kPriority = -2000;

    // ---- settings (fields of the same names) ----
    float speed = 1.0f;
    // Root motion: the animated object's own position curves move it by their change each frame
    // instead of placing it.
    bool applyRootMotion = false;
    // Kept for scenes that set it; the host never skips animators that are out of view.
    bool alwaysAnimate = true;
    bool unscaledTime = false;

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // A new controller starts from its default states and default parameter values.
    void SetController(std::shared_ptr<AnimatorController> controller);

    // ---- parameters (an unknown name logs one warning per animator and name) ----
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    // Every parameter back to its default.
    void ResetParameters();

    // ---- playing states ----
    // Jumps to a state at a normalised time; `layer` -1 takes the first layer that has it. An
    // unknown state logs one warning.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Blends from the current state into another over a fraction of the current state's length,
    // starting the new one at a normalised time.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f);
    // The same with the duration and the start in seconds.
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float offsetSeconds = 0.0f);
    // Advances the machine by `deltaTime` seconds (scaled by `speed`) and writes the pose now.
    void Evaluate(float deltaTime = 0.0f);
    // Finds the animated components again (after the hierarchy changed), takes their current
    // values as the rest pose and returns every layer to its default state.
    void Rebind();

    StateInfo CurrentState(int layer = 0) const;
    // The state being blended into, when a transition runs.
    StateInfo NextState(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    bool HasState(int layer, std::string_view state) const;
    int layerCount() const;
    float LayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // The clips of the controller (empty without one).
    const std::vector<std::shared_ptr<AnimationClip>>& Clips() const;

    void OnLateFrame() override;

    // Operation wrappers for scene events and animation events (one argument).
    void PlayState(std::string state) { Play(state); }
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void ResetTriggerByName(std::string name) { ResetTrigger(name); }

private:
    struct Request {
        bool active = false;
        int state = 0;
        bool crossFade = false;
        bool fixed = false;
        float time = 0.0f;      // Play: normalised time; cross-fade: the offset
        float duration = 0.0f;  // cross-fade
    };
    struct LayerRun {
        int current = -1;
        double time = 0.0, prevTime = 0.0;  // normalised
        bool entered = false;
        int next = -1;
        double nextTime = 0.0, nextPrevTime = 0.0;
        bool nextEntered = false;
        float elapsed = 0.0f, duration = 0.0f;  // seconds
        float weight = 1.0f;
        Request pending;
    };
    struct Binding {
        bool valid = false;
        Ref<Component> target;
        const FieldInfo* field = nullptr;  // nullptr for the transform's own properties
        int transformProperty = -1;        // 0 localPosition, 1 localEulerAngles, 2 localScale
        int part = -1;
        FieldKind kind = FieldKind::Float;
        int fieldDims = 1;
        bool rootPosition = false;
        float rest[4] = {0, 0, 0, 0};
    };
    struct PendingEvent {
        const ClipEvent* event;
        const AnimationClip* clip;
    };

    void EnsureMachine();
    void Bind();
    int ResolveLayer(std::string_view state, int layer, int& stateIndex) const;
    // Whether the layer exists; naming one the controller does not have is a caller's mistake.
    bool CheckLayer(int layer) const;
    const AnimatorState* StateOf(int layer, int state) const;
    double StateSeconds(int layer, int state) const;
    double ClipLength(int layer, int state) const;
    void Step(int layerIndex, LayerRun& run, double dt);
    bool TryTransitions(int layerIndex, LayerRun& run);
    void StartTransition(LayerRun& run, const AnimatorTransition& t, int layerIndex);
    void Sample(bool fireEvents);
    void CollectEvents(int layer, int state, double from, double to, bool inclusive);
    bool ReadNumbers(const Binding& b, float* out) const;
    void WriteNumbers(const Binding& b, const float* v);
    void WriteDiscrete(const Binding& b, const AnimationClip& clip, size_t curve, int key);
    int Parameter(std::string_view name) const;

    std::shared_ptr<AnimatorController> controller_;
    const AnimatorController* built_ = nullptr;  // the controller the run-time state belongs to
    std::vector<float> params_;
    std::vector<LayerRun> layers_;
    bool bound_ = false;
    std::vector<Binding> bindings_;
    // Per-evaluation scratch, sized when bound.
    std::vector<float> acc_, layerVal_, layerW_;
    std::vector<uint8_t> touched_, layerHas_;
    struct Discrete {
        const AnimationClip* clip = nullptr;
        size_t curve = 0;
        float time = 0.0f;
        float weight = -1.0f;
    };
    std::vector<Discrete> discrete_, layerDiscrete_;
    std::vector<PendingEvent> events_;
    bool dispatching_ = false;
    mutable std::vector<std::string> warned_;  // parameter and state names already reported
    std::vector<const ClipEvent*> warnedEvents_;
};

}  // namespace host
