#include "game/audio/BGMManager.h"

#include <algorithm>
#include <cmath>

#include "game/fade/FadeTimes.h"
#include "game/settings/GameSettings.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;

namespace {

// The persistent manager. A manager whose object is being destroyed no longer counts, so that a
// scene loaded in the same frame finds no instance and its own manager takes over.
Ref<BGMManager>& InstanceRef() {
    static Ref<BGMManager> instance;
    return instance;
}

}  // namespace

HOST_REGISTER_COMPONENT(BGMManager, -999) {
    HOST_FIELD(t, source);
    HOST_FIELD(t, defaultFade);
    HOST_FIELD(t, startClip);
    HOST_FIELD(t, masterVolume);
    HOST_FIELD(t, srcA);
    HOST_FIELD(t, srcB);
    HOST_FIELD(t, useA);
    HOST_FIELD(t, baseVolA);
    HOST_FIELD(t, baseVolB);
    HOST_FIELD(t, curtainScale);
    t.Operation("SetCurtainScale", &BGMManager::SetCurtainScale);
    t.Operation("ApplyVolumes", &BGMManager::ApplyVolumes);
    t.Operation("FadeInCurrent", &BGMManager::FadeInCurrent);
    t.Static("Instance", &InstanceRef());
}

BGMManager* BGMManager::Instance() {
    BGMManager* m = InstanceRef().Get();
    return m && !m->object().destroyPending() ? m : nullptr;
}

void BGMManager::OnCreate() {
    // 1. The hand-off: another manager is persistent already. It takes over this scene's music
    //    and this manager goes, start clip or not.
    if (BGMManager* existing = Instance(); existing && existing != this) {
        if (startClip) {
            float f = std::max(existing->defaultFade, fade::kShortestFade);
            existing->CrossFade(startClip, f, f, false);
            Log::Info("[BGM] Handoff '" + startClip->name() + "' → persistent");
        }
        Destroy(&object());
        return;
    }
    // 2. Become the persistent manager.
    InstanceRef() = this;
    Engine::Current().MarkPersistent(object());
    // 3. The template source.
    if (!source) {
        source = object().AddComponent<AudioSource>();
        ConfigureSource(source.Get(), 0.0f);
    }
    // 4. The two music sources.
    EnsureDualSources();
    // 5. This scene's music fades in from silence.
    _startClipPending = startClip != nullptr;
}

void BGMManager::OnEnable() {
    if (!_startClipPending) return;
    _startClipPending = false;
    StartRoutine(CoCrossFade(startClip, defaultFade, defaultFade, false));
}

void BGMManager::OnFrame() { ApplyVolumes(); }

void BGMManager::SetCurtainScale(float s) {
    curtainScale = Clamp01(s);
    ApplyVolumes();
}

void BGMManager::EnsureBothSources() {
    if (!srcA || !srcB) EnsureDualSources();
}

RoutineHandle BGMManager::CrossFade(std::shared_ptr<AudioClip> newClip, float fadeOutSec, float fadeInSec,
                                    bool restartIfSame) {
    EnsureBothSources();
    if (fadeOutSec < 0.0f) fadeOutSec = defaultFade;
    if (fadeInSec < 0.0f) fadeInSec = defaultFade;
    return StartRoutine(CoCrossFade(std::move(newClip), fadeOutSec, fadeInSec, restartIfSame));
}

void BGMManager::Play(std::shared_ptr<AudioClip> clip, float seconds) {
    if (!clip) return;
    if (seconds < 0.0f) seconds = defaultFade;
    CrossFade(std::move(clip), seconds, seconds, false);
}

RoutineHandle BGMManager::PlayWithFadeIn(std::shared_ptr<AudioClip> clip, float seconds) {
    return CrossFade(std::move(clip), seconds, seconds, false);
}

RoutineHandle BGMManager::FadeOut(float seconds) {
    EnsureBothSources();
    if (seconds < 0.0f) seconds = defaultFade;
    AudioSource* active = Active();
    return StartRoutine(FadeSource(active, GetBaseVolume(active), 0.0f, seconds, true));
}

void BGMManager::FadeInCurrent(float seconds) {
    EnsureBothSources();
    for (AudioSource* s : {srcA.Get(), srcB.Get()})
        if (s && s->isPlaying()) StartRoutine(FadeSource(s, GetBaseVolume(s), 1.0f, seconds, false));
}

void BGMManager::SetBaseVolume(const AudioSource* s, float v) {
    if (!s) return;
    if (s == srcA.Get())
        baseVolA = Clamp01(v);
    else if (s == srcB.Get())
        baseVolB = Clamp01(v);
}

float BGMManager::GetBaseVolume(const AudioSource* s) const {
    if (!s) return 0.0f;
    if (s == srcA.Get()) return baseVolA;
    if (s == srcB.Get()) return baseVolB;
    return 0.0f;
}

void BGMManager::ApplyVolumes() {
    if (AudioSource* a = srcA.Get()) a->SetVolume(curtainScale * Clamp01(baseVolA) * masterVolume);
    if (AudioSource* b = srcB.Get()) b->SetVolume(curtainScale * Clamp01(baseVolB) * masterVolume);
}

void BGMManager::ConfigureSource(AudioSource* s, float volBase) {
    if (!s) return;
    s->SetPlayOnCreation(false);
    s->SetLoop(true);
    s->SetSpatialBlend(0.0f);
    s->SetVolume(volBase);
}

void BGMManager::EnsureDualSources() {
    // 1. Both sources on this object.
    if (!srcA) srcA = object().AddComponent<AudioSource>();
    if (!srcB) srcB = object().AddComponent<AudioSource>();
    // 2. Silent while they are set up, in the template's group.
    ConfigureSource(srcA.Get(), 0.0f);
    ConfigureSource(srcB.Get(), 0.0f);
    AudioSource* templ = source.Get();
    // Without a group of the template's, the music plays through the settings' music group.
    const auto group = templ && templ->outputGroup() ? templ->outputGroup() : GameSettings::MusicGroup();
    srcA->SetOutputGroup(group);
    srcB->SetOutputGroup(group);
    // 3. Music already playing on the template moves to the active source, at the level it was
    //    heard at.
    if (templ && templ->clip() && templ->isPlaying()) {
        AudioSource* active = Active();
        active->SetClip(templ->clip());
        active->SetTime(templ->time());
        active->SetLoop(templ->loop());
        SetBaseVolume(active,
                      Clamp01(templ->volume() / std::max(masterVolume * curtainScale, fade::kShortestFade)));
        active->Play();
        templ->Stop();
        templ->SetClip(nullptr);
    }
    // 4. The real volumes again.
    ApplyVolumes();
}

Routine BGMManager::CoCrossFade(std::shared_ptr<AudioClip> newClip, float outT, float inT, bool restartIfSame) {
    // 1. Nothing to play.
    if (!newClip) co_return;
    // 2. The sources as they are now.
    Ref<AudioSource> from = Active();
    Ref<AudioSource> to = Inactive();
    // 3. The same clip goes on playing: only its level comes back.
    if (from && from->clip() == newClip && !restartIfSame) {
        co_await FadeSource(from, GetBaseVolume(from.Get()), 1.0f, std::max(inT, fade::kShortestFade), false);
        co_return;
    }
    // 4. The incoming source starts the clip from silence.
    if (AudioSource* t = to.Get()) {
        t->Stop();
        t->SetClip(newClip);
        t->SetTime(0.0f);
        t->SetLoop(true);
        SetBaseVolume(t, 0.0f);
        ApplyVolumes();
        t->Play();
    }
    // 5.-6. Both linear fades on one timer.
    inT = std::max(inT, fade::kShortestFade);
    outT = std::max(outT, fade::kShortestFade);
    const float b0 = GetBaseVolume(from.Get());
    float t = 0.0f;
    while (t < std::max(inT, outT)) {
        t += Time::UnscaledFrameTime();
        float a = Clamp01(t / outT);
        float c = Clamp01(t / inT);
        if (from) SetBaseVolume(from.Get(), b0 * (1.0f - a));
        SetBaseVolume(to.Get(), c);
        ApplyVolumes();
        co_await NextFrame();
    }
    // 7. The outgoing source is done; the incoming one becomes the active source.
    if (AudioSource* f = from.Get()) {
        SetBaseVolume(f, 0.0f);
        f->Stop();
        f->SetClip(nullptr);
    }
    SetBaseVolume(to.Get(), 1.0f);
    ApplyVolumes();
    useA = !useA;
}

Routine BGMManager::FadeSource(Ref<AudioSource> s, float fromBase, float toBase, float seconds, bool stopWhenZero) {
    if (!s) co_return;
    seconds = std::max(seconds, fade::kShortestFade);
    float t = 0.0f;
    while (t < seconds) {
        t += Time::UnscaledFrameTime();
        SetBaseVolume(s.Get(), fromBase + (toBase - fromBase) * Clamp01(t / seconds));
        ApplyVolumes();
        co_await NextFrame();
    }
    SetBaseVolume(s.Get(), toBase);
    ApplyVolumes();
    if (AudioSource* src = s.Get(); src && stopWhenZero && Approximately(toBase, 0.0f)) {
        src->Stop();
        src->SetClip(nullptr);
    }
}

}  // namespace game
