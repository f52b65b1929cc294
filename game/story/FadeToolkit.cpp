/*
 * Fades UI graphics, canvas groups, sprites and materials over time. Small setters write one
 * opacity, FadeTargets applies them to a collected set that remembers where each target started,
 * and the routines drive both frame by frame. The routines that fade share one pattern: add the
 * frame's time, ease the elapsed share, write the blend, wait a frame, and at the end write the
 * exact target value. FadeStyle supplies the time base, the easing and the shortest duration, and
 * its stopWhen can end a fade early, which leaves the opacity where it was.
 */
#include "game/story/FadeToolkit.h"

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

bool NameContains(const Material& m, std::string_view part) {
    const std::string& name = m.shader() ? m.shader()->shaderName() : std::string();
    // An empty part must be refused here, since find would report it in every name. A material
    // without a shader has an empty name and matches nothing.
    return !part.empty() && name.find(part) != std::string::npos;
}

float MaterialAlpha(const Material& m, const MaterialFade& how) {
    const char* prop = MaterialAlphaProperty(m, how);
    // A material with no usable colour property counts as opaque; SetMatAlpha later leaves such a
    // material unchanged.
    return prop ? m.GetColor(prop).a : 1.0f;
}
}  // namespace

// ---- style ----------------------------------------------------------------------------------------

float SmoothStep01(float k) {
    k = Clamp01(k);
    // Slow at both ends: 0.25 gives 0.0625 × 2.5 = 0.15625, while 0.5 stays 0.5.
    return k * k * (3.0f - 2.0f * k);
}

float Ease01(const Curve* curve, float k) {
    k = Clamp01(k);
    if (!curve || curve->keys.empty()) return k * k * (3.0f - 2.0f * k);
    // The clamp cuts off a curve that overshoots, so a blend stays between its start and its
    // target. A curve that ends below 1 still reaches the target, through the last write of the
    // fade.
    return Clamp01(curve->Evaluate(k));
}

float FadeStyle::Ease(float k) const {
    switch (easing) {
        // The last step of a fade usually runs past its duration, so the share can exceed 1 and is
        // clamped in each easing.
        case Easing::Linear: return Clamp01(k);
        case Easing::SmoothStep: return SmoothStep01(k);
        case Easing::Curve: return Ease01(&curve, k);
    }
    return Clamp01(k);
}

float Dt(bool unscaled) { return unscaled ? Time::UnscaledFrameTime() : Time::FrameTime(); }

float FadeStyle::Dt() const { return fade::Dt(unscaledTime); }

float FadeStyle::Duration(float seconds) const {
    // With no shortest fade set, 0 or negative seconds pass through unchanged; the fade loops then
    // do not run at all, and their division by the duration is not reached.
    return shortestFade > 0.0f ? std::max(seconds, shortestFade) : seconds;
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

// Picks the colour property that carries the opacity: the first name, then the second, then the
// main colour if allowed. The result may point into the strings of `how`, so it must not be used
// after `how` is changed or destroyed.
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

// Switches a material to alpha blending and tells whether it did; with guard off it does nothing.
// The material itself is changed, and no function here switches it back. An unrecognised shader is
// left as it is and gives false.
bool TrySetTransparent(Material* m, bool guard, bool pipelineBySurfaceProperty) {
    if (!m || !guard) return false;
    if (NameContains(*m, Shader::kClassicLit)) {
        m->SetFloat(Shader::kRenderingMode, static_cast<float>(RenderingMode::Transparent));
        // The material counts by its alpha and what lies behind it by the rest: at 0.25, a quarter
        // of the one and three quarters of the other.
        m->srcBlend = BlendFactor::SrcAlpha;
        m->dstBlend = BlendFactor::OneMinusSrcAlpha;
        // Without this, a nearly invisible surface would still hide whatever is drawn behind it
        // later.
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
        // Each property is tested first, because a material recognised by its shader's name need
        // not have it.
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
    // A group takes input again only if it ends above the threshold, so one that has faded out
    // does not catch clicks.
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

// Moves each target from its own recorded start, with k already eased: from 0.8 towards 0.2, k =
// 0.5 gives 0.5. Targets destroyed in the meantime come back null and the setters pass over them.
void FadeTargets::Blend(float to, float k) const {
    for (const auto& e : groups) SetGroupAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : graphics) SetGraphicAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : sprites) SetSpriteAlpha(e.target.Get(), e.start + (to - e.start) * k);
    for (const auto& e : materials) SetMatAlpha(e.target.get(), e.start + (to - e.start) * k, materialFade);
}

void FadeTargets::Finish(float to, bool groupRule) const {
    for (const auto& e : groups) {
        if (groupRule) {
            // This path also settles whether the group takes input; the other one writes only its
            // opacity.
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
    return includeChildren ? root.GetComponentsInChildren<T>(true) : root.GetComponents<T>();
}
}  // namespace

// Records each target with its present opacity, which Blend later starts from, so it has to run
// before anything changes those values. A null root gives an empty set.
FadeTargets CollectFadeTargets(SceneObject* root, const CollectOptions& o) {
    FadeTargets out;
    out.materialFade = o.materialFade;
    if (!root) return out;
    if (o.groups)
        for (CanvasGroup* g : Under<CanvasGroup>(*root, o.includeChildren)) out.groups.push_back({g, g->alpha});
    if (o.graphics) {
        for (UiGraphic* g : Under<UiGraphic>(*root, o.includeChildren)) {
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
                if (!m) continue;
                if (o.switchMaterials)
                    TrySetTransparent(m.get(), o.materialFade.allowTransparentSwitch,
                                      o.materialFade.pipelineBySurfaceProperty);
                // A material used by two renderers is listed twice with the same start, so the
                // second write just repeats the first.
                out.materials.push_back({m, MaterialAlpha(*m, o.materialFade)});
            }
        }
    }
    return out;
}

// ---- routines -------------------------------------------------------------------------------------

Routine Wait(float seconds, bool unscaled) {
    // Negative seconds become 0, but the wait is still awaited; a caller that wants no wait at all
    // has to test for that itself.
    const double s = std::max(0.0f, seconds);
    if (unscaled) {
        co_await WaitRealSeconds(s);
    } else {
        co_await WaitSeconds(s);
    }
}

Routine Wrap(Routine routine, std::function<void()> onDone) {
    // The image and text fades return an empty routine when their target is missing. It is skipped
    // here and onDone still runs, so a caller waiting for it is not left hanging.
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
    // Without liveColor, a colour change made elsewhere during the fade is overwritten at the next
    // step.
    const Color recorded = g->color;
    const float d = style.Duration(seconds);
    float t = 0.0f;
    while (t < d) {
        if (Stopped(style)) co_return;
        // Time is added before the write, so the first step already shows progress. With 0.05 s,
        // linear easing and frames of 0.02 s, k is 0.4, 0.8 and then 1, and the exact target
        // follows one frame later.
        t += style.Dt();
        const float k = style.Ease(t / d);
        // The graphic may be destroyed between frames, so it is looked up again at each step.
        g = graphic.Get();
        if (!g) co_return;
        g->color = (style.liveColor ? g->color : recorded).WithAlpha(from + (to - from) * k);
        co_await NextFrame();
    }
    // Checked once more, so that a fade stopped during its last frame does not jump to the target.
    if (Stopped(style)) co_return;
    if ((g = graphic.Get())) g->color = (style.liveColor ? g->color : recorded).WithAlpha(to);
}
}  // namespace

// A plain function, not a routine: the starting opacity is read when it is called, not when the
// result is awaited. An override is only the start of the blend and is not written to the image
// beforehand.
Routine FadeImageToAlpha(Ref<UiImage> image, float targetAlpha, float seconds, FadeStyle style,
                         std::optional<float> startOverride) {
    UiImage* img = image.Get();
    if (!img) return {};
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
    // Each text blends from its own opacity. Missing texts are passed over, but a list made up
    // only of them still takes the full time.
    std::vector<float> from(texts.size(), 0.0f);
    for (size_t i = 0; i < texts.size(); ++i)
        if (UiText* t = texts[i].Get()) from[i] = t->color.a;
    const float d = style.Duration(seconds);
    float t = 0.0f;
    while (t < d) {
        if (Stopped(style)) co_return;
        t += style.Dt();
        const float k = style.Ease(t / d);
        for (size_t i = 0; i < texts.size(); ++i)
            if (UiText* text = texts[i].Get()) text->color = text->color.WithAlpha(from[i] + k * (targetAlpha - from[i]));
        co_await NextFrame();
    }
    if (Stopped(style)) co_return;
    for (const Ref<UiText>& ref : texts)
        if (UiText* text = ref.Get()) text->color = text->color.WithAlpha(targetAlpha);
}

Routine FadeCanvasGroups(std::vector<Ref<CanvasGroup>> groups, float from, float to, float seconds,
                         FadeStyle style) {
    for (const Ref<CanvasGroup>& ref : groups) {
        if (CanvasGroup* g = ref.Get()) {
            // The groups jump to `from` and lose input at once. They get it back only through
            // FinishGroup, so a fade ended by stopWhen leaves them without input.
            g->alpha = from;
            SuspendGroup(g);
        }
    }
    // No shortest fade here: a duration of 0 or less finishes in this same step.
    float t = 0.0f;
    while (t < seconds) {
        if (Stopped(style)) co_return;
        t += style.Dt();
        const float k = style.Ease(t / seconds);
        for (const Ref<CanvasGroup>& ref : groups)
            if (CanvasGroup* g = ref.Get()) g->alpha = from + (to - from) * k;
        co_await NextFrame();
    }
    if (Stopped(style)) co_return;
    for (const Ref<CanvasGroup>& ref : groups) FinishGroup(ref.Get(), to);
}

// Owns its targets and relies on their recorded starts, which the caller must have set. An empty
// set ends at once, without waiting out the duration.
Routine FadeTargetsTo(FadeTargets targets, float targetA, float seconds, FadeStyle style, bool groupRule) {
    if (targets.Empty()) co_return;
    const float d = style.Duration(seconds);
    float t = 0.0f;
    while (t < d) {
        if (Stopped(style)) co_return;
        t += style.Dt();
        targets.Blend(targetA, style.Ease(t / d));
        co_await NextFrame();
    }
    if (Stopped(style)) co_return;
    targets.Finish(targetA, groupRule);
}

Routine WaitFrames(float seconds, FadeStyle style) {
    const float d = style.Duration(seconds);
    float t = 0.0f;
    // Ends at the first frame that reaches the duration, so 0.05 s with frames of 0.02 s takes
    // three. Unlike the fades, it does not check stopWhen.
    while (t < d) {
        t += style.Dt();
        co_await NextFrame();
    }
}

Routine FadeObjectGeneric(Ref<SceneObject> obj, float from, float to, float seconds, bool destroyAtEnd,
                          FadeStyle style, MaterialFade materials) {
    SceneObject* o = obj.Get();
    if (!o) co_return;
    CollectOptions options;
    options.materials = true;
    options.materialFade = materials;
    FadeTargets targets = CollectFadeTargets(o, options);
    if (targets.Empty()) {
        CanvasGroup* own = o->GetComponent<CanvasGroup>();
        // With nothing to fade, the object gets a canvas group of its own, which stays on it after
        // the fade.
        if (!own) own = o->AddComponent<CanvasGroup>();
        targets.groups.push_back({own, own->alpha});
    }
    // Start: everything at `from`; groups ignore the pointer until the end.
    targets.SetAll(from);
    for (auto& e : targets.groups) {
        // Blend works from the recorded start, so each one must be moved to `from`. For a child
        // recorded at 0.4 and a fade from 1 to 0, the halfway value is then 0.5 instead of 0.2.
        e.start = from;
        SuspendGroup(e.target.Get());
    }
    for (auto& e : targets.graphics) e.start = from;
    for (auto& e : targets.sprites) e.start = from;
    for (auto& e : targets.materials) e.start = from;

    // The style is copied, not moved, because the stop check below still needs it.
    co_await FadeTargetsTo(std::move(targets), to, seconds, style, true);
    // A stopped fade neither destroys nor deactivates the object.
    if (Stopped(style)) co_return;
    if (destroyAtEnd) {
        co_await NextFrame();
        Destroy(obj.Get());
    } else if (to <= 0.0f) {
        if (SceneObject* live = obj.Get()) live->SetActive(false);
    }
}

}  // namespace game::fade
