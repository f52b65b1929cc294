// The background music. One manager is persistent across scene loads; a scene that wants music
// of its own carries a manager with a start clip, and when that scene loads the persistent
// manager cross-fades to the clip while the scene's own manager removes itself (the hand-off).
//
// Music plays on two looping flat sources, `srcA` and `srcB`, cross-faded against each other;
// `useA` says which one is active. What each source is heard at:
//
//   curtainScale × clamp01(base volume) × masterVolume
//
// written to both after every change and once every frame. The curtain is the music's share of
// the picture's darkness: the scene fader dips it while the screen is dark. Every fade runs on
// unscaled time, so music goes on fading while the game is paused.
//
// Callers reach the manager through `BGMManager::Instance()` and check it first; none of them
// creates one.
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Routine.h"

namespace game {

class BGMManager : public host::Component {
    HOST_COMPONENT(BGMManager, host::Component)

    // The persistent manager, or null.
    static BGMManager* Instance();

    // Set in the scene: used only as a template (its output group) and to take over a clip that
    // already plays on it; it is silenced. Made on creation when missing.
    host::Ref<host::AudioSource> source;
    // Fade used for negative times, the start clip and the hand-off.
    float defaultFade = 1.2f;
    // The music of the scene this manager is placed in.
    std::shared_ptr<host::AudioClip> startClip;
    float masterVolume = 1.0f;
    // The two music sources; made on this object when missing.
    host::Ref<host::AudioSource> srcA;
    host::Ref<host::AudioSource> srcB;

    host::AudioSource* Active() const { return useA ? srcA.Get() : srcB.Get(); }
    host::AudioSource* Inactive() const { return useA ? srcB.Get() : srcA.Get(); }

    void SetCurtainScale(float s);
    // Cross-fades from the active source to the inactive one, which takes `newClip`. Negative
    // times become `defaultFade`. A request for the clip that already plays does not restart it
    // (unless `restartIfSame`): the active source is only faded back to full base volume.
    host::RoutineHandle CrossFade(std::shared_ptr<host::AudioClip> newClip, float fadeOutSec, float fadeInSec,
                                  bool restartIfSame);
    // Nothing without a clip; negative seconds become `defaultFade`.
    void Play(std::shared_ptr<host::AudioClip> clip, float seconds);
    // CrossFade(clip, seconds, seconds, false); callers may wait for the handle.
    host::RoutineHandle PlayWithFadeIn(std::shared_ptr<host::AudioClip> clip, float seconds);
    // Fades the active source to 0 and stops it (its clip cleared).
    host::RoutineHandle FadeOut(float seconds);
    // Fades each playing source to base volume 1, without stopping anything.
    void FadeInCurrent(float seconds);
    // clamp01(v) into the base volume of `s` (srcA or srcB); other sources are ignored.
    void SetBaseVolume(const host::AudioSource* s, float v);
    // The base volume of srcA or srcB; 0 for any other source.
    float GetBaseVolume(const host::AudioSource* s) const;
    void ApplyVolumes();
    // Not playing on creation, looping, fully flat, volume `volBase`.
    static void ConfigureSource(host::AudioSource* s, float volBase);
    // Makes both music sources, and hands them a clip that already plays on `source`.
    void EnsureDualSources();

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void EnsureBothSources();
    host::Routine CoCrossFade(std::shared_ptr<host::AudioClip> newClip, float outT, float inT, bool restartIfSame);
    host::Routine FadeSource(host::Ref<host::AudioSource> s, float fromBase, float toBase, float seconds,
                             bool stopWhenZero);

    // The start clip's fade, decided in the creation step, starts as the manager goes live
    // (routines run only on live components), still within the same activation.
    bool _startClipPending = false;

    bool useA = true;
    float baseVolA = 0.0f;
    float baseVolB = 0.0f;
    float curtainScale = 1.0f;
};

}  // namespace game
