/*
 * Changes opacity over time for UI graphics, canvas groups, sprites and materials. A fade first
 * records start alphas, then builds a Tween from its FadeStyle and gives it a write callback,
 * which blends at each step and writes the target itself at the end. FadeTargets carries the mixed
 * kinds of element through one such tween, and FadeObjectGeneric adds the preparation before it
 * and the clean-up after it. Callbacks own their data by value and look objects up through Refs at
 * each step, so a target that disappears in mid-fade is skipped. Canvas groups also carry input
 * flags, which some fades suspend at the start and settle at the end.
 */
#include "game/fade/FadeToolkit.h"

#include <algorithm>

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/render/Shader.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"

namespace game::fade {

using namespace host;

namespace {
// Keywords of the classic lit family's blending variants.
constexpr const char* kKeywordAlphaTest = "alphaTest";
constexpr const char* kKeywordAlphaBlend = "alphaBlend";
constexpr const char* kKeywordAlphaPremultiply = "alphaPremultiply";

// An empty part matches nothing here, although std::string::find would report it at position 0. A
// material without a shader has an empty name and does not match either.
bool NameContains(const Material& m, std::string_view part) {
    const std::string& name = m.shader() ? m.shader()->shaderName() : std::string();
    return !part.empty() && name.find(part) != std::string::npos;
}

// A material with none of the named colour properties counts as opaque; SetMatAlpha then leaves it
// untouched, so the 1 is only a placeholder start.
float MaterialAlpha(const Material& m, const MaterialFade& how) {
    const char* prop = MaterialAlphaProperty(m, how);
    return prop ? m.GetColor(prop).a : 1.0f;
}
}  // namespace

// ---- style ----------------------------------------------------------------------------------------

float Ease01(const Curve* curve, float k) {
    k = Clamp01(k);
    // A curve without keys has no shape to follow, so it falls back to smoothstep. The curve's
    // result is clamped as well as its input: a curve that overshoots to 1.2 yields 1.
    if (!curve || curve->keys.empty()) return SmoothStep01(k);
    return Clamp01(curve->Evaluate(k));
}

float FadeStyle::Ease(float k) const {
    switch (easing) {
        case Easing::Linear: return Clamp01(k);
        case Easing::SmoothStep: return SmoothStep01(k);
        case Easing::Curve: return Ease01(&curve, k);
    }
    return Clamp01(k);
}

float Dt(bool unscaled) { return FrameTimeOf(unscaled ? TimeBase::Real : TimeBase::Game); }

float FadeStyle::Dt() const { return fade::Dt(unscaledTime); }

float FadeStyle::Duration(float seconds) const {
    // With the default minimum, 0 or -1 second becomes 0.0001, while 2 seconds stays 2. With the
    // minimum at 0 or below, the value passes through unchanged, even when negative.
    return shortestFade > 0.0f ? std::max(seconds, shortestFade) : seconds;
}

Tween FadeStyle::TweenOf(float seconds) const {
    Tween tween;
    tween.duration = seconds;
    tween.shortest = shortestFade;
    tween.timeBase = unscaledTime ? TimeBase::Real : TimeBase::Game;
    switch (easing) {
        case Easing::Linear: break;  // the tween's own clamped progress
        case Easing::SmoothStep: tween.ease = SmoothStep01; break;
        // The curve is copied into the callback because the tween can outlive the style it was
        // built from.
        case Easing::Curve: tween.ease = [c = curve](float k) { return Ease01(&c, k); }; break;
    }
    tween.stopWhen = stopWhen;
    return tween;
}

// ---- functions ------------------------------------------------------------------------------------

void ActivateIfNeeded(SceneObject* obj, bool allowed) {
    if (obj && allowed && !obj->activeSelf()) obj->SetActive(true);
}

void SetGraphicAlpha(UiGraphic* g, float a) {
    if (g) g->color = g->color.WithAlpha(Clamp01(a));
}
void SetImageAlpha(UiImage* image, float a) { SetGraphicAlpha(image, a); }
void SetTextAlpha(UiText* text, float a) { SetGraphicAlpha(text, a); }
void SetSpriteAlpha(SpriteRenderer* sprite, float a) {
    if (sprite) sprite->color = sprite->color.WithAlpha(Clamp01(a));
}
void SetGroupAlpha(CanvasGroup* group, float a) {
    if (group) group->alpha = Clamp01(a);
}

// The order decides when a material has several of these properties: the first match wins and the
// others keep their alpha. The result may point into a string held by `how`, so it must not be
// used after `how` is gone.
const char* MaterialAlphaProperty(const Material& m, const MaterialFade& how) {
    if (!how.firstColorProp.empty() && m.HasColor(how.firstColorProp)) return how.firstColorProp.c_str();
    if (!how.secondColorProp.empty() && m.HasColor(how.secondColorProp)) return how.secondColorProp.c_str();
    if (how.tryMainColor && m.HasColor(Shader::kMainColor)) return Shader::kMainColor;
    return nullptr;
}

void SetMatAlpha(Material* m, float a, const MaterialFade& how) {
    if (!m) return;
    const char* prop = MaterialAlphaProperty(*m, how);
    if (!prop) return;
    m->SetColor(prop, m->GetColor(prop).WithAlpha(Clamp01(a)));
}

bool TrySetTransparent(Material* m, bool guard, bool pipelineBySurfaceProperty) {
    if (!m || !guard) return false;
    // Setting the mode property alone is not enough for this family: blend factors, depth writes,
    // keywords and queue are separate state and have to change together. Depth writes go off so
    // that a half-faded surface does not hide what is drawn behind it later.
    if (NameContains(*m, Shader::kClassicLit)) {
        m->SetFloat(Shader::kRenderingMode, static_cast<float>(RenderingMode::Transparent));
        m->srcBlend = BlendFactor::SrcAlpha;
        m->dstBlend = BlendFactor::OneMinusSrcAlpha;
        m->depthWrite = false;
        m->DisableKeyword(kKeywordAlphaTest);
        m->EnableKeyword(kKeywordAlphaBlend);
        m->DisableKeyword(kKeywordAlphaPremultiply);
        m->SetRenderQueue(RenderQueue::Transparent);
        return true;
    }
    const bool pipeline = pipelineBySurfaceProperty ? m->HasFloat(Shader::kSurfaceType)
                                                    : NameContains(*m, Shader::kPipelineFamilyName);
    if (pipeline) {
        // A material recognised by its shader name may still lack these properties, so each is
        // checked before it is written.
        if (m->HasFloat(Shader::kSurfaceType))
            m->SetFloat(Shader::kSurfaceType, static_cast<float>(SurfaceType::Transparent));
        if (m->HasFloat(Shader::kDepthWrite)) m->SetFloat(Shader::kDepthWrite, 0.0f);
        m->SetRenderQueue(RenderQueue::Transparent);
        return true;
    }
    return false;
}

void SuspendGroup(CanvasGroup* group) {
    if (!group) return;
    group->interactable = false;
    group->blocksPointer = false;
}

void FinishGroup(CanvasGroup* group, float alpha) {
    if (!group) return;
    group->alpha = alpha;
    // The comparison is strict: a final alpha of exactly 0.001 leaves the group without input, and
    // 0.002 gives it back.
    const bool takesInput = alpha > kGroupInputAlpha;
    group->interactable = takesInput;
    group->blocksPointer = takesInput;
}

// ---- collected targets ------------------------------------------------------------------------------

void FadeTargets::SetAll(float a) const {
    for (const auto& e : groups) SetGroupAlpha(e.target.Get(), a);
    for (const auto& e : graphics) SetGraphicAlpha(e.target.Get(), a);
    for (const auto& e : sprites) SetSpriteAlpha(e.target.Get(), a);
    for (const auto& e : materials) SetMatAlpha(e.target.get(), a, materialFade);
}

void FadeTargets::Blend(float to, float k) const {
    // Each step starts from the recorded alpha, not the current one, so steps do not compound.
    // From a start of 0.2 to 1 at k = 0.5 the result is 0.2 + 0.8 * 0.5 = 0.6.
    for (const auto& e : groups) SetGroupAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : graphics) SetGraphicAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : sprites) SetSpriteAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : materials) SetMatAlpha(e.target.get(), e.start + (to - e.start) * k, materialFade);
}

void FadeTargets::Finish(float to, bool groupRule) const {
    // Without groupRule the input flags stay as they are, which suits fades that never suspended
    // the groups.
    for (const auto& e : groups) {
        if (groupRule) {
            FinishGroup(e.target.Get(), to);
        } else {
            SetGroupAlpha(e.target.Get(), to);
        }
    }
    for (const auto& e : graphics) SetGraphicAlpha(e.target.Get(), to);
    for (const auto& e : sprites) SetSpriteAlpha(e.target.Get(), to);
    for (const auto& e : materials) SetMatAlpha(e.target.get(), to, materialFade);
}

namespace {
template <typename T>
std::vector<T*> Under(SceneObject& root, bool includeChildren) {
    // The true argument includes inactive descendants; without includeChildren only components on
    // the root itself are returned.
    return includeChildren ? root.GetComponentsInChildren<T>(true) : root.GetComponents<T>();
}
}  // namespace

FadeTargets CollectFadeTargets(SceneObject* root, const CollectOptions& o) {
    FadeTargets out;
    out.materialFade = o.materialFade;
    if (!root) return out;
    if (o.groups)
        for (CanvasGroup* g : Under<CanvasGroup>(*root, o.includeChildren)) out.groups.push_back({g, g->alpha});
    if (o.graphics) {
        for (UiGraphic* g : Under<UiGraphic>(*root, o.includeChildren)) {
            // IsA also accepts types derived from image or text; other graphics are left out of
            // the fade entirely.
            if (o.onlyImagesAndTexts && !g->Type().IsA(UiImage::StaticType()) && !g->Type().IsA(UiText::StaticType()))
                continue;
            out.graphics.push_back({g, g->color.a});
        }
    }
    if (o.sprites)
        for (SpriteRenderer* s : Under<SpriteRenderer>(*root, o.includeChildren))
            out.sprites.push_back({s, s->color.a});
    if (o.materials) {
        for (Renderer* r : Under<Renderer>(*root, o.includeChildren)) {
            for (const std::shared_ptr<Material>& m : r->materials()) {
                // Empty material slots are skipped, so the entries need not line up with the
                // renderer's slots.
                if (!m) continue;
                if (o.switchMaterials)
                    TrySetTransparent(m.get(), o.materialFade.allowTransparentSwitch,
                                      o.materialFade.pipelineBySurfaceProperty);
                out.materials.push_back({m, MaterialAlpha(*m, o.materialFade)});
            }
        }
    }
    return out;
}

// ---- routines -------------------------------------------------------------------------------------

Routine Wait(float seconds, bool unscaled) {
    // A negative time becomes 0, so -2 waits like 0.
    const double s = std::max(0.0f, seconds);
    if (unscaled) {
        co_await WaitRealSeconds(s);
    } else {
        co_await WaitSeconds(s);
    }
}

Routine Wrap(Routine routine, std::function<void()> onDone) {
    // An empty routine cannot be awaited, hence the check; onDone still runs, so callers can chain
    // on it whether or not there was something to play.
    if (routine.Valid()) co_await std::move(routine);
    if (onDone) onDone();
}

namespace {
bool Stopped(const FadeStyle& style) { return style.stopWhen && style.stopWhen(); }

// One UI graphic from `from` to `to`, keeping the red, green and blue recorded at the start
// (or read at each step with liveColor).
Routine FadeGraphic(Ref<UiGraphic> graphic, float from, float to, float seconds, FadeStyle style) {
    UiGraphic* g = graphic.Get();
    if (!g) co_return;
    Tween tween = style.TweenOf(seconds);
    // With live colour, a tint changed by other code during the fade survives; otherwise each step
    // puts the recorded tint back. Returning false reports that the graphic is gone and there is
    // nothing left to write.
    tween.write = [graphic, recorded = g->color, live = style.liveColor, from, to](float k, bool atEnd) {
        UiGraphic* g = graphic.Get();
        if (!g) return false;
        g->color = (live ? g->color : recorded).WithAlpha(TweenValue(from, to, k, atEnd));
        return true;
    };
    co_await RunTween(std::move(tween));
}
}  // namespace

Routine FadeImageToAlpha(Ref<UiImage> image, float targetAlpha, float seconds, FadeStyle style,
                         std::optional<float> startOverride) {
    UiImage* img = image.Get();
    if (!img) return {};
    // The start alpha is read when the function is called. An override of 1.5 is clamped to 1 and
    // replaces the current alpha as the start.
    const float from = startOverride ? Clamp01(*startOverride) : img->color.a;
    return FadeGraphic(Ref<UiGraphic>(img), from, targetAlpha, seconds, std::move(style));
}

Routine FadeTextToAlpha(Ref<UiText> text, float targetAlpha, float seconds, FadeStyle style) {
    UiText* t = text.Get();
    if (!t) return {};
    return FadeGraphic(Ref<UiGraphic>(t), t->color.a, targetAlpha, seconds, std::move(style));
}

Routine FadeTextGroup(std::vector<Ref<UiText>> texts, float targetAlpha, float seconds, FadeStyle style) {
    if (texts.empty()) co_return;
    // This list stays parallel to texts, one start per index, so a missing text keeps its slot and
    // the others still find their own value.
    std::vector<float> from(texts.size(), 0.0f);
    for (size_t i = 0; i < texts.size(); ++i)
        if (UiText* t = texts[i].Get()) from[i] = t->color.a;
    Tween tween = style.TweenOf(seconds);
    tween.write = [texts = std::move(texts), from = std::move(from), targetAlpha](float k, bool atEnd) {
        for (size_t i = 0; i < texts.size(); ++i)
            if (UiText* text = texts[i].Get())
                text->color = text->color.WithAlpha(TweenValue(from[i], targetAlpha, k, atEnd));
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine FadeCanvasGroups(std::vector<Ref<CanvasGroup>> groups, float from, float to, float seconds,
                         FadeStyle style) {
    // The start alpha and the blocked input apply before the tween runs, so the groups do not
    // react to the pointer during the fade.
    for (const Ref<CanvasGroup>& ref : groups) {
        if (CanvasGroup* g = ref.Get()) {
            g->alpha = from;
            SuspendGroup(g);
        }
    }
    // No shortest fade here: a duration of 0 or less finishes in this same step.
    Tween tween = style.TweenOf(seconds);
    // This overrides the minimum that TweenOf took from the style.
    tween.shortest = 0.0f;
    tween.write = [groups = std::move(groups), from, to](float k, bool atEnd) {
        for (const Ref<CanvasGroup>& ref : groups) {
            if (atEnd) {
                FinishGroup(ref.Get(), to);
            } else if (CanvasGroup* g = ref.Get()) {
                g->alpha = from + (to - from) * k;
            }
        }
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine FadeTargetsTo(FadeTargets targets, float targetA, float seconds, FadeStyle style, bool groupRule) {
    // Nothing to fade ends at once without using up the time; a caller that needs the delay has to
    // use WaitFrames instead.
    if (targets.Empty()) co_return;
    Tween tween = style.TweenOf(seconds);
    tween.write = [targets = std::move(targets), targetA, groupRule](float k, bool atEnd) {
        if (atEnd) {
            targets.Finish(targetA, groupRule);
        } else {
            targets.Blend(targetA, k);
        }
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine WaitFrames(float seconds, FadeStyle style) {
    // A plain timed wait: no writes, and it runs its time out even when the owner stops.
    Tween tween = style.TweenOf(seconds);
    tween.stopWhen = nullptr;
    co_await RunTween(std::move(tween));
}

Routine FadeObjectGeneric(Ref<SceneObject> obj, float from, float to, float seconds, bool destroyAtEnd,
                          FadeStyle style, MaterialFade materials) {
    SceneObject* o = obj.Get();
    if (!o) co_return;
    CollectOptions options;
    options.materials = true;
    options.materialFade = materials;
    // Collecting may also switch the materials to transparent, as switchMaterials is on by default
    // and materialFade holds the guard.
    FadeTargets targets = CollectFadeTargets(o, options);
    // An object with nothing to fade gets a canvas group, so the fade still has a target and runs
    // its full time.
    if (targets.Empty()) {
        CanvasGroup* own = o->GetComponent<CanvasGroup>();
        if (!own) own = o->AddComponent<CanvasGroup>();
        targets.groups.push_back({own, own->alpha});
    }
    // Start: everything at `from`; groups ignore the pointer until the end.
    targets.SetAll(from);
    // The recorded starts must be replaced too. An element collected at 0.3 and just set to a
    // `from` of 1 would otherwise drop back to 0.3 at the first blend.
    for (auto& e : targets.groups) {
        e.start = from;
        SuspendGroup(e.target.Get());
    }
    for (auto& e : targets.graphics) e.start = from;
    for (auto& e : targets.sprites) e.start = from;
    for (auto& e : targets.materials) e.start = from;

    co_await FadeTargetsTo(std::move(targets), to, seconds, style, true);
    // A stopped fade made no final write, so the object is neither destroyed nor deactivated.
    if (Stopped(style)) co_return;
    if (destroyAtEnd) {
        // The extra frame lets the final alpha be shown before the object goes.
        co_await NextFrame();
        Destroy(obj.Get());
    } else if (to <= 0.0f) {
        // The object is looked up again because it may have been destroyed during the fade.
        if (SceneObject* live = obj.Get()) live->SetActive(false);
    }
}

}  // namespace game::fade
