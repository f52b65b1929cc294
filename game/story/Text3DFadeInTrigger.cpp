/*
 * Hides a world-space text before its first frame and brings it back when a collider tagged Player
 * enters the volume. The alpha read at the start is the fade's target, so that step has to come
 * before an entry.
 */
#include "game/story/Text3DFadeInTrigger.h"

#include "host/core/Tween.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(Text3DFadeInTrigger, 0) {
    HOST_FIELD(t, text3D);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, triggerOnce);
    HOST_FIELD(t, _done);
    HOST_FIELD(t, originalAlpha);
}

void Text3DFadeInTrigger::OnBeforeFirstFrame() {
    WorldText* text = text3D.Get();
    if (!text) return;
    originalAlpha = text->color.a;
    text->color.a = 0.0f;
}

void Text3DFadeInTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (triggerOnce && _done) return;
    StartRoutine(FadeIn());
    // Set as the fade starts, not when it ends, so a second entry during the fade is already
    // refused when triggerOnce is on.
    _done = true;
}

Routine Text3DFadeInTrigger::FadeIn() {
    WorldText* text = text3D.Get();
    if (!text) co_return;
    const Color c = text->color;
    const float target = originalAlpha;
    Tween fade;
    fade.duration = fadeDuration;
    fade.write = [t = Ref<WorldText>(text), c, target](float k, bool atEnd) {
        WorldText* w = t.Get();
        if (!w) return false;
        // From 0 each time, keeping the colour the text had when the fade began.
        w->color = atEnd ? c.WithAlpha(target) : Color{w->color.r, w->color.g, w->color.b, k * target};
        return true;
    };
    co_await RunTween(std::move(fade));
}

}  // namespace game
