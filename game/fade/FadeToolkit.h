// The fade and transparency toolkit shared by every story sequence, the fade-in component and
// the pinholes: timed opacity changes of UI images, UI texts, canvas groups, sprites and 3D
// materials, and the one-way switch of 3D materials to alpha-blended drawing.
//
// The sequences differ only in a few choices (time base, easing, the shortest fade, whether the
// transparency switch is allowed, which material colour properties are tried). Each caller
// describes its choices in a `FadeStyle` / `MaterialFade` built from its own fields and passes
// them in; the routines themselves keep no state beyond the running routine.
//
// Every fade routine is a `host::Tween` (host/core/Tween.h): its first step (in the frame it is
// started) records the start values and sets the timer to 0; while the timer is below the
// duration it adds the frame time of its time base, writes from + (to - from) * ease(t / duration)
// and waits a frame; the first step at which the timer has reached the duration writes the exact
// target and ends. A fade of duration 0 (raised to the shortest fade) therefore shows its target
// at once and ends one frame later; on game time with a time scale of 0 it does not advance.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/fade/FadeTimes.h"
#include "host/core/Curve.h"
#include "host/core/Object.h"
#include "host/core/Routine.h"
#include "host/core/Tween.h"

namespace host {
class SceneObject;
class Material;
class UiImage;
class UiText;
class UiGraphic;
class CanvasGroup;
class SpriteRenderer;
}  // namespace host

namespace game::fade {

// A canvas group takes pointer input after a fade only when its final alpha is above this.
inline constexpr float kGroupInputAlpha = 0.001f;

enum class Easing {
    Linear,
    SmoothStep,  // host::SmoothStep01
    Curve,       // Ease01: the style's curve, clamped to 0..1; smoothstep when it has no keys
};

struct FadeStyle {
    bool unscaledTime = true;          // real time when true, game time when false
    Easing easing = Easing::SmoothStep;
    host::Curve curve;                 // for Easing::Curve
    float shortestFade = kShortestFade;  // durations are raised to this; 0 or less: no minimum
    // Read the target's red, green and blue at every step instead of recording them at the start.
    bool liveColor = false;
    // Checked at every step: when it answers true the routine ends without its final write
    // (an owner that was shut down).
    std::function<bool()> stopWhen;

    float Ease(float k) const;  // eased progress in 0..1 for a progress k (clamped first)
    float Dt() const;           // this frame's duration in the style's time base
    float Duration(float seconds) const;
    // A tween of `seconds` with this style's time base, easing, shortest fade and stop predicate.
    host::Tween TweenOf(float seconds) const;
};

// How 3D materials take part in a fade.
struct MaterialFade {
    bool allowTransparentSwitch = true;    // the component's guard flag
    std::string firstColorProp = "baseColor";   // tried first (the pipeline's base colour)
    std::string secondColorProp = "mainColor";  // tried second (the classic main colour)
    bool tryMainColor = true;              // then the built-in main colour property
    // Recognise the pipeline family by the surface-type property instead of the shader's name.
    bool pipelineBySurfaceProperty = false;
};

// ---- functions (immediate) ----------------------------------------------------------------------

// Ease01: clamp k to 0..1; without a curve (or one without keys) smoothstep, else the curve's
// value at k clamped to 0..1.
float Ease01(const host::Curve* curve, float k);
// This frame's duration: real time when `unscaled`, else game time.
float Dt(bool unscaled);
// Activates obj when it exists, `allowed` is set and it is inactive.
void ActivateIfNeeded(host::SceneObject* obj, bool allowed);
// Keep red, green and blue; alpha = a clamped to 0..1. Missing targets are ignored.
void SetGraphicAlpha(host::UiGraphic* g, float a);
void SetImageAlpha(host::UiImage* image, float a);
void SetTextAlpha(host::UiText* text, float a);
void SetSpriteAlpha(host::SpriteRenderer* sprite, float a);
void SetGroupAlpha(host::CanvasGroup* group, float a);
// Alpha of the first colour property the material has among the ones `how` names; nothing
// when it has none of them. a is clamped to 0..1.
void SetMatAlpha(host::Material* m, float a, const MaterialFade& how = {});
// The name of the colour property SetMatAlpha would use, or nullptr.
const char* MaterialAlphaProperty(const host::Material& m, const MaterialFade& how = {});
// The one-way switch to alpha-blended drawing (classic lit and pipeline lit families; other
// shaders are left alone). Skipped for a missing material or when the guard is off. Returns
// whether the material was switched.
bool TrySetTransparent(host::Material* m, bool guard = true, bool pipelineBySurfaceProperty = false);
// A group ends a fade taking input exactly when its alpha is above kGroupInputAlpha.
void FinishGroup(host::CanvasGroup* group, float alpha);
// During a fade a group ignores pointer input.
void SuspendGroup(host::CanvasGroup* group);

// ---- collected targets ---------------------------------------------------------------------------

// Everything a fade writes under an object, collected once at its start. Each entry carries the
// alpha it had when collected.
struct FadeTargets {
    template <typename T>
    struct Entry {
        host::Ref<T> target;
        float start = 1.0f;
    };
    std::vector<Entry<host::CanvasGroup>> groups;
    std::vector<Entry<host::UiGraphic>> graphics;  // UI images and texts
    std::vector<Entry<host::SpriteRenderer>> sprites;
    struct MaterialEntry {
        std::shared_ptr<host::Material> target;  // a renderer's own instance
        float start = 1.0f;
    };
    std::vector<MaterialEntry> materials;
    MaterialFade materialFade;

    bool Empty() const { return groups.empty() && graphics.empty() && sprites.empty() && materials.empty(); }
    // Writes alpha a to every entry that still exists (groups: alpha only).
    void SetAll(float a) const;
    // Writes start + (to - start) * k to every entry.
    void Blend(float to, float k) const;
    // Final write: alpha `to`; groups take input by the canvas-group rule when `groupRule`.
    void Finish(float to, bool groupRule) const;
};

struct CollectOptions {
    bool includeChildren = true;  // the object's descendants (inactive ones included)
    bool groups = true;
    bool graphics = true;         // UI images and texts
    bool onlyImagesAndTexts = true;  // else every UI graphic
    bool sprites = true;
    bool materials = false;       // the renderers' own material instances
    bool switchMaterials = true;  // apply the transparency switch to each collected material
    MaterialFade materialFade;
};

FadeTargets CollectFadeTargets(host::SceneObject* root, const CollectOptions& options);

// ---- routines (started by the owning component) ---------------------------------------------------

// Waits seconds (negative counts as 0) of real time when `unscaled`, else of game time.
host::Routine Wait(float seconds, bool unscaled);
// Runs the routine to its end as a nested routine, then calls onDone; with no routine it calls
// onDone at once.
host::Routine Wrap(host::Routine routine, std::function<void()> onDone);
// Alpha of a UI image to targetAlpha; starts from its current alpha or the override (clamped).
host::Routine FadeImageToAlpha(host::Ref<host::UiImage> image, float targetAlpha, float seconds, FadeStyle style,
                               std::optional<float> startOverride = std::nullopt);
host::Routine FadeTextToAlpha(host::Ref<host::UiText> text, float targetAlpha, float seconds, FadeStyle style);
// All texts together, each from its own start alpha (0 for a missing entry).
host::Routine FadeTextGroup(std::vector<host::Ref<host::UiText>> texts, float targetAlpha, float seconds,
                            FadeStyle style);
// Groups from `from` to `to`, ignoring input meanwhile; no shortest fade: a duration of 0 or
// less finishes in the first step. Ends by the canvas-group rule.
host::Routine FadeCanvasGroups(std::vector<host::Ref<host::CanvasGroup>> groups, float from, float to,
                               float seconds, FadeStyle style);
// Everything visible under obj (groups, images, texts, sprites and, switched to transparent,
// the renderers' own materials) from `from` to `to`. With nothing to fade, the canvas group on
// obj (added when missing) is faded. At the end: destroyAtEnd waits one frame and destroys obj;
// otherwise a final alpha of 0 or less deactivates it.
host::Routine FadeObjectGeneric(host::Ref<host::SceneObject> obj, float from, float to, float seconds,
                                bool destroyAtEnd, FadeStyle style, MaterialFade materials = {});
// Collected targets from each one's own start alpha to targetA.
host::Routine FadeTargetsTo(FadeTargets targets, float targetA, float seconds, FadeStyle style,
                            bool groupRule = false);
// Waits `seconds` (raised to the style's shortest fade) one frame at a time in the style's time base.
host::Routine WaitFrames(float seconds, FadeStyle style);

}  // namespace game::fade
