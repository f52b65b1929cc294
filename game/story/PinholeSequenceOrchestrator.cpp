/*
 * Runs a staged sequence as one main routine that polls two pinholes and then awaits its stages in
 * order, with a separate routine pulsing a hint until the pinholes are connected. Within a stage
 * the fades run as parallel routines sharing a heap-allocated count; each lowers it when done, and
 * the stage goes on at zero. The count has to be raised before the routine it stands for is
 * started, because a fade without duration can finish at once. Targets are held as Refs and looked
 * up again at each step, so one that disappears midway is skipped.
 */
#include "game/story/PinholeSequenceOrchestrator.h"

#include <cmath>

#include "game/fade/FadeIn.h"
#include "game/fade/FadeToolkit.h"
#include "game/threads/Pinhole.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Tween.h"
#include "host/ui/Canvas.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PinholeSequenceOrchestrator, 0) {
    using C = PinholeSequenceOrchestrator;
    HOST_FIELD(t, autoStartOnAwake);
    HOST_FIELD(t, onPrevSequenceDone);
    HOST_FIELD(t, pulsingTarget);
    HOST_FIELD(t, pulseScaleMin);
    HOST_FIELD(t, pulseScaleMax);
    HOST_FIELD(t, pulseSpeed);
    HOST_FIELD(t, scenePinhole);
    HOST_FIELD(t, uiPinhole);
    HOST_FIELD(t, fadeOutSceneObjects);
    HOST_FIELD(t, fadeOutUIObjects);
    HOST_FIELD(t, fadeOutDuration);
    HOST_FIELD(t, uiToFadeInAndMove);
    HOST_FIELD(t, fadeInDuration);
    HOST_FIELD(t, moveBy);
    HOST_FIELD(t, moveDuration);
    HOST_FIELD(t, moveEase);
    HOST_FIELD(t, fadeOutUIAfterMove);
    HOST_FIELD(t, finalFadeOutDuration);
    HOST_FIELD(t, onSequenceCompleted);
    HOST_FIELD(t, started);
    t.Operation("StartSequence", &C::StartSequence);
    t.Operation("OnPrevSequenceDone", &C::OnPrevSequenceDone);
}

// ---- starting -------------------------------------------------------------------------------------

void PinholeSequenceOrchestrator::OnCreate() {
    // Routines start only once the component is enabled, which follows creation at once.
    startWhenEnabled_ = autoStartOnAwake;
    // The second argument is the owner key by which OnDestroy removes this listener again.
    onPrevSequenceDone.AddListener([this] { OnPrevSequenceDone(); }, this);
}

void PinholeSequenceOrchestrator::OnEnable() {
    if (!startWhenEnabled_) return;
    // Cleared before starting, so enabling the component again later does not start a second run.
    startWhenEnabled_ = false;
    StartSequence();
}

void PinholeSequenceOrchestrator::OnDestroy() { onPrevSequenceDone.RemoveListeners(this); }

void PinholeSequenceOrchestrator::StartSequence() {
    // Set before any routine runs, so that an onPrevSequenceDone raised from now on is ignored.
    started = true;
    if (pulsingTarget) pulseCo = StartRoutine(PulseScale(pulsingTarget, pulseScaleMin, pulseScaleMax, pulseSpeed));
    StartRoutine(WaitForThreadConnectThenRun());
}

void PinholeSequenceOrchestrator::OnPrevSequenceDone() {
    if (!started) StartSequence();
}

// ---- the sequence ---------------------------------------------------------------------------------

Routine PinholeSequenceOrchestrator::WaitForThreadConnectThenRun() {
    // 1. Both pinholes are needed.
    if (!scenePinhole || !uiPinhole) {
        // This path ends the routine before any stage, so onSequenceCompleted is not raised.
        Log::Warning("[PinholeSequence] 缺少 Pinhole 引用。直接结束。");
        co_return;
    }
    // 2. Polled at once and then once per frame (a pinhole that is gone counts as unthreaded).
    auto bothConnected = [this] {
        // Looked up on each poll, so no plain pointer is kept from one frame to the next.
        Pinhole* s = scenePinhole.Get();
        Pinhole* u = uiPinhole.Get();
        return s && u && s->isConnected && u->isConnected;
    };
    while (!bothConnected()) co_await NextFrame();

    // 3. The hint stops and disappears.
    if (pulseCo.IsRunning()) StopRoutine(pulseCo);
    // The pulse is stopped before the hint is switched off, and the handle is emptied because it
    // no longer stands for a running routine.
    pulseCo = {};
    if (Transform* hint = pulsingTarget.Get()) hint->object().SetActive(false);

    // 4-5. Scene objects, then UI objects.
    co_await BatchFadeOut(fadeOutSceneObjects, fadeOutDuration);
    // Starts when the scene objects have faded and been switched off; the two batches never
    // overlap.
    co_await BatchFadeOut(fadeOutUIObjects, fadeOutDuration);

    // 6. The panel fades in while it slides; both joined by a pending counter.
    if (UiRect* panel = uiToFadeInAndMove.Get()) {
        CanvasGroup* group = EnsureCanvasGroup(&panel->object());
        // Made transparent before it is activated, so the panel is not shown at its old opacity.
        group->alpha = 0.0f;
        panel->object().SetActive(true);
        // The slide is relative to where the panel stands now. With the default moveBy of (0,
        // -120), a panel at (0, 200) ends at (0, 80).
        const Vector2 start = panel->anchoredPosition;
        // Starts at 1 for the fade and is raised to 2 for the slide. With the default 0.4 s fade
        // and 0.5 s slide, the stage ends after the slide. Both callbacks share ownership of the
        // count, so it lives as long as either needs it.
        auto pending = std::make_shared<int>(1);
        StartRoutine(fade::Wrap(CoFadeCanvasGroup(group, 0.0f, 1.0f, fadeInDuration), [pending] { --*pending; }));
        ++*pending;
        StartRoutine(fade::Wrap(CoMoveRect(uiToFadeInAndMove, start, start + moveBy, moveDuration, moveEase),
                                [pending] { --*pending; }));
        while (*pending > 0) co_await NextFrame();
    }

    // 7. The last UI objects.
    co_await BatchFadeOut(fadeOutUIAfterMove, finalFadeOutDuration);

    // 8. Done.
    onSequenceCompleted.Invoke();
}

// Range and speed are parameters copied at the start, so changing the component's fields later
// does not affect a running pulse.
Routine PinholeSequenceOrchestrator::PulseScale(Ref<Transform> target, float sMin, float sMax, float speed) {
    Transform* t = target.Get();
    if (!t) co_return;
    // Read once before the first write; later frames scale this value, not the already pulsed one.
    const Vector3 base = t->localScale();
    float u = 0.0f;
    for (;;) {
        u += FrameTimeOf(TimeBase::Game) * speed;
        // The factor swings between sMin and sMax and begins midway. At a speed of 2 a full swing
        // takes 2 * pi / 2, about 3.14 seconds.
        const float factor = sMin + (sMax - sMin) * Clamp01((std::sin(u) + 1.0f) / 2.0f);
        if (Transform* live = target.Get()) live->SetLocalScale(base * factor);
        co_await NextFrame();
    }
}

Routine PinholeSequenceOrchestrator::BatchFadeOut(std::vector<Ref<SceneObject>> targets, float duration) {
    if (targets.empty()) co_return;
    // Stays 0 when none of the refs resolves, and then the wait below ends at once.
    auto pending = std::make_shared<int>(0);
    for (const Ref<SceneObject>& ref : targets) {
        SceneObject* target = ref.Get();
        if (!target) continue;
        if (FadeIn* fader = target->GetComponent<FadeIn>()) {
            // Its own fader's fade-out, not the generic one.
            ++*pending;
            // The batch duration is not passed on: the object's own fader sets the time, so the
            // batch can last longer than `duration`.
            StartRoutine(CoFadeOutWithFadeIn(ref, fader, pending));
        } else {
            FadeChannel channel = EnsureBestFadeChannel(target);
            ++*pending;
            StartRoutine(fade::Wrap(CoGenericFadeOut(std::move(channel), duration), [pending] { --*pending; }));
        }
    }
    while (*pending > 0) co_await NextFrame();
    // Switched off together after the slowest fade, so an object that finishes early stays active,
    // though faded, until then. The refs are resolved again because a target may have gone
    // meanwhile.
    for (const Ref<SceneObject>& ref : targets)
        if (SceneObject* target = ref.Get()) target->SetActive(false);
}

Routine PinholeSequenceOrchestrator::CoFadeOutWithFadeIn(Ref<SceneObject> target, Ref<FadeIn> fader,
                                                        std::shared_ptr<int> pending) {
    if (FadeIn* f = fader.Get()) co_await f->FadeOutCoroutine(target.Get());
    // Lowered even when the fader is gone, or BatchFadeOut would wait forever.
    --*pending;
}

PinholeSequenceOrchestrator::FadeChannel PinholeSequenceOrchestrator::EnsureBestFadeChannel(SceneObject* target) {
    FadeChannel channel;
    if (!target) return channel;
    CanvasGroup* group = target->GetComponent<CanvasGroup>();
    // A group is added just for objects under a canvas; elsewhere an existing one is used, or the
    // sprites and graphics carry the fade alone.
    if (!group && target->GetComponentInParent<Canvas>(true)) group = target->AddComponent<CanvasGroup>();
    channel.group = group;
    for (SpriteRenderer* s : target->GetComponentsInChildren<SpriteRenderer>(true)) channel.sprites.emplace_back(s);
    for (UiGraphic* g : target->GetComponentsInChildren<UiGraphic>(true)) channel.graphics.emplace_back(g);
    return channel;
}

CanvasGroup* PinholeSequenceOrchestrator::EnsureCanvasGroup(SceneObject* obj) {
    if (!obj) return nullptr;
    CanvasGroup* group = obj->GetComponent<CanvasGroup>();
    return group ? group : obj->AddComponent<CanvasGroup>();
}

Routine PinholeSequenceOrchestrator::CoGenericFadeOut(FadeChannel channel, float duration) {
    // The group and the graphics under it fade together, so what is seen falls faster than
    // linear.
    const float groupStart = channel.group ? channel.group->alpha : 1.0f;
    std::vector<Color> spriteColors, graphicColors;
    spriteColors.reserve(channel.sprites.size());
    graphicColors.reserve(channel.graphics.size());
    // A missing entry gets white as a filler, which keeps colour i matched to sprite i; the same
    // holds for the graphics.
    for (const auto& s : channel.sprites) spriteColors.push_back(s ? s->color : Color::White());
    for (const auto& g : channel.graphics) graphicColors.push_back(g ? g->color : Color::White());
    Tween tween;
    tween.duration = duration;  // no shortest fade: 0 or less finishes in this step
    tween.timeBase = TimeBase::Game;
    // The start alpha and colours have to be read before this point, because the channel is moved
    // into the closure here.
    tween.write = [channel = std::move(channel), groupStart, spriteColors = std::move(spriteColors),
                   graphicColors = std::move(graphicColors)](float k, bool atEnd) {
        // Everything is scaled by the same share of its own start alpha. At k = 0.5, a group at 1
        // goes to 0.5 and a graphic at 0.8 to 0.4, so the graphic is seen at 0.5 * 0.4 = 0.2.
        const float keep = atEnd ? 0.0f : 1.0f - k;
        if (CanvasGroup* g = channel.group.Get()) g->alpha = groupStart * keep;
        for (size_t i = 0; i < channel.sprites.size(); ++i)
            if (SpriteRenderer* s = channel.sprites[i].Get()) s->color = spriteColors[i].WithAlpha(spriteColors[i].a * keep);
        for (size_t i = 0; i < channel.graphics.size(); ++i)
            if (UiGraphic* g = channel.graphics[i].Get()) g->color = graphicColors[i].WithAlpha(graphicColors[i].a * keep);
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine PinholeSequenceOrchestrator::CoFadeCanvasGroup(Ref<CanvasGroup> group, float from, float to, float duration) {
    if (CanvasGroup* g = group.Get()) g->alpha = from;
    Tween tween;
    tween.duration = duration;
    tween.timeBase = TimeBase::Game;
    tween.write = [group, from, to](float k, bool atEnd) {
        if (CanvasGroup* g = group.Get()) g->alpha = TweenValue(from, to, k, atEnd);
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine PinholeSequenceOrchestrator::CoMoveRect(Ref<UiRect> rect, Vector2 from, Vector2 to, float duration,
                                               Curve ease) {
    Tween tween;
    tween.duration = duration;
    tween.timeBase = TimeBase::Game;
    // The curve's value is used as it is (an overshooting curve overshoots); no curve: linear.
    if (!ease.keys.empty()) tween.ease = [ease = std::move(ease)](float k) { return ease.Evaluate(k); };
    tween.write = [rect, from, to](float k, bool atEnd) {
        // The last step writes `to` itself, so the panel lands there whatever the curve's final
        // value is. Before that, a curve value of 1.1 on a slide from y = 200 to 80 gives 68, past
        // the goal.
        if (UiRect* r = rect.Get()) r->anchoredPosition = atEnd ? to : from + (to - from) * k;
        return true;
    };
    co_await RunTween(std::move(tween));
}

}  // namespace game
