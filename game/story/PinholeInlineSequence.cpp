/*
 * After an optional delay, records the resting scales of the listed items and activates them, then
 * starts two routines side by side: a fade of materials and UI graphics that ends by itself, and a
 * scale pulse that loops with no end of its own. The scales have to be recorded before the pulse
 * starts, because it computes each frame's scale from them. The fade works on its own copy of the
 * item list, while the pulse reads the component's list and settings live.
 */
#include "game/story/PinholeInlineSequence.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/fade/FadeToolkit.h"
#include "host/core/Tween.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/ui/UiGraphic.h"

HOST_DEFINE_RECORD(game::PulseItem, "PulseItem") {
    HOST_FIELD(r, target);
    HOST_FIELD(r, affectX);
    HOST_FIELD(r, affectY);
    HOST_FIELD(r, affectZ);
    HOST_FIELD(r, baseScale);
}

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PinholeInlineSequence, 0) {
    HOST_FIELD(t, autoStartOnEnable);
    HOST_FIELD(t, beginDelay);
    HOST_FIELD(t, pulsingItems);
    HOST_FIELD(t, pulseScaleMin);
    HOST_FIELD(t, pulseScaleMax);
    HOST_FIELD(t, pulseSpeed);
    HOST_FIELD(t, fadeInOnStart);
    HOST_FIELD(t, fadeInDuration);
    HOST_FIELD(t, fadeTargetAlpha);
    HOST_FIELD(t, includeChildrenForFade);
    HOST_FIELD(t, pipelineBaseColorProp);
    HOST_FIELD(t, standardColorProp);
    HOST_FIELD(t, forceTransparentBlend);
    HOST_FIELD(t, _running);
    t.Operation("StartSequence", &PinholeInlineSequence::StartSequence);
}

void PinholeInlineSequence::OnEnable() {
    if (autoStartOnEnable) StartSequence();
}

void PinholeInlineSequence::StartSequence() {
    // The flag goes up before CoMain runs, so a second call during the start delay is refused too.
    // So is the call OnEnable makes when the component is enabled again.
    if (_running) return;
    _running = true;
    StartRoutine(CoMain());
}

bool PinholeInlineSequence::TrySetMaterialTransparent(Material* m) { return fade::TrySetTransparent(m, true); }

Routine PinholeInlineSequence::CoMain() {
    // 1. The delay before the start, in game time.
    if (beginDelay > 0.0f) co_await WaitSeconds(beginDelay);

    // 2. Every item's base scale, and its object shown.
    for (PulseItem& item : pulsingItems) {
        Transform* target = item.target.Get();
        if (!target) continue;
        // Read after the delay, so a scale changed during the delay counts as the resting one.
        item.baseScale = target->localScale();
        if (!target->object().activeSelf()) target->object().SetActive(true);
    }

    // 3. The fade beside the pulse.
    if (pulsingItems.empty()) co_return;
    if (fadeInOnStart) StartRoutine(FadeInVisibleParts(pulsingItems, fadeInDuration, fadeTargetAlpha));
    _pulseCo = StartRoutine(PulseScalePerItem());
}

Routine PinholeInlineSequence::PulseScalePerItem() {
    float u = 0.0f;
    for (;;) {
        // The phase is accumulated instead of computed from total time, so a new pulseSpeed
        // changes the pace from here on without a jump in scale.
        u += FrameTimeOf(TimeBase::Game) * pulseSpeed;
        // Maps the sine's -1..1 onto min..max. With 0.95 and 1.08, phase 0 gives 0.95 + 0.13 * 0.5
        // = 1.015; the peak is 1.08 and the trough 0.95.
        const float factor = pulseScaleMin + (pulseScaleMax - pulseScaleMin) * Clamp01((std::sin(u) + 1.0f) / 2.0f);
        for (const PulseItem& item : pulsingItems) {
            Transform* target = item.target.Get();
            if (!target) continue;
            // Built from the recorded scale, since multiplying the current one would compound
            // frame after frame. An axis that is not affected is still written, with its base
            // value.
            Vector3 s = item.baseScale;
            if (item.affectX) s.x *= factor;
            if (item.affectY) s.y *= factor;
            if (item.affectZ) s.z *= factor;
            target->SetLocalScale(s);
        }
        co_await NextFrame();
    }
}

Routine PinholeInlineSequence::FadeInVisibleParts(std::vector<PulseItem> items, float duration, float targetAlpha) {
    // 1. No duration: the parts keep their authored opacity.
    if (duration <= 0.0f) co_return;

    // 2. The renderers and UI graphics to fade, each once.
    std::vector<Renderer*> renderers;
    std::vector<UiGraphic*> graphics;
    // Drops nulls and repeats: with children included, an item nested under another would deliver
    // the same renderer twice.
    auto addOnce = [](auto& list, auto* item) {
        if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    for (const PulseItem& item : items) {
        Transform* target = item.target.Get();
        if (!target) continue;
        SceneObject& obj = target->object();
        if (includeChildrenForFade) {
            for (Renderer* r : obj.GetComponentsInChildren<Renderer>(true)) addOnce(renderers, r);
            for (UiGraphic* g : obj.GetComponentsInChildren<UiGraphic>(true)) addOnce(graphics, g);
        } else {
            addOnce(renderers, obj.GetComponent<Renderer>());
            addOnce(graphics, obj.GetComponent<UiGraphic>());
        }
    }

    // 3. Materials with one of the two colour properties, switched and made transparent.
    struct MaterialEntry {
        // Shared ownership keeps the material alive until the fade is over. Graphics are held by
        // Ref instead and looked up at each step.
        std::shared_ptr<Material> material;
        std::string property;
        Color color;
    };
    struct GraphicEntry {
        Ref<UiGraphic> graphic;
        Color color;
    };
    std::vector<MaterialEntry> materials;
    std::vector<GraphicEntry> recorded;
    fade::MaterialFade how;
    how.firstColorProp = pipelineBaseColorProp;
    how.secondColorProp = standardColorProp;
    how.tryMainColor = false;
    for (Renderer* r : renderers) {
        for (const std::shared_ptr<Material>& m : r->materials()) {
            if (!m) continue;
            const char* prop = fade::MaterialAlphaProperty(*m, how);
            // With no property found the material is left as it is, blending included.
            if (!prop) continue;
            if (forceTransparentBlend) TrySetMaterialTransparent(m.get());
            const Color c = m->GetColor(prop);
            // Recorded before the alpha is zeroed. The fade later uses the red, green and blue and
            // replaces the alpha.
            materials.push_back({m, prop, c});
            m->SetColor(prop, c.WithAlpha(0.0f));
        }
    }
    // 4. UI graphics.
    for (UiGraphic* g : graphics) {
        recorded.push_back({g, g->color});
        g->color = g->color.WithAlpha(0.0f);
    }

    // 5-6. Linear from 0 to the target alpha in game time.
    Tween tween;
    tween.duration = duration;
    tween.timeBase = TimeBase::Game;
    tween.write = [materials = std::move(materials), recorded = std::move(recorded), targetAlpha](float k, bool atEnd) {
        // With a target of 0.8, k = 0.5 gives 0.4, and the last step writes exactly 0.8. The
        // authored alpha plays no part: a graphic authored at 0.3 ends at 0.8 as well.
        const float a = atEnd ? targetAlpha : k * targetAlpha;
        for (const MaterialEntry& e : materials) e.material->SetColor(e.property, e.color.WithAlpha(a));
        for (const GraphicEntry& e : recorded)
            if (UiGraphic* g = e.graphic.Get()) g->color = e.color.WithAlpha(a);
        return true;
    };
    co_await RunTween(std::move(tween));
}

}  // namespace game
