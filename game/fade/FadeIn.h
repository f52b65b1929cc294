// A reusable fader that other components call: it fades its own object and a list of extra
// objects in (from transparent) or out, or fades any other object given to it, and can play a
// sound when it fades in. Every fade runs on game time with smoothstep easing and works on the
// sprite renderers, UI images and texts and canvas groups of the objects (inactive ones included).
//
// The routines are started by the caller on its own component and may outlive this one: they
// end early once this component is gone.
#pragma once

#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class FadeIn : public host::Component {
    HOST_COMPONENT(FadeIn, host::Component)

    float fadeTime = 1.5f;
    bool includeChildren = true;
    bool autoActivateOnFadeIn = true;
    std::vector<host::Ref<host::SceneObject>> extraTexts;
    bool autoActivateExtra = true;
    bool autoActivateExternalOnFadeIn = true;
    host::Ref<host::AudioSource> fadeInSFXSource;
    std::shared_ptr<host::AudioClip> fadeInSFX;
    float fadeInSFXVolume = 1.0f;
    bool playSFXOnFadeIn = true;

    // Own object and extras from 0 to 1 (activating them first), then the own MoveAndScale.
    host::Routine FadeInCoroutine();
    // Own object and extras to 0; nothing is deactivated.
    host::Routine FadeOutCoroutine();
    // Another object from 0 to 1 (activating it first).
    host::Routine FadeInCoroutine(host::SceneObject* target);
    // Another object to 0; nothing is deactivated.
    host::Routine FadeOutCoroutine(host::SceneObject* target);
    // Every element under the objects from its own alpha to targetA.
    host::Routine FadeGroupTo(std::vector<host::Ref<host::SceneObject>> group, float targetA, float duration);
    // The elements of root (and its descendants with includeChildren) to targetA; with none it
    // just waits the duration.
    host::Routine FadeTo(host::SceneObject* root, float targetA, float duration);

    // The own object followed by every set entry of extraTexts.
    std::vector<host::Ref<host::SceneObject>> CollectTargets() const;
    // Alpha a on every sprite, UI graphic and canvas group of root and all its descendants.
    static void SetAlphaAll(host::SceneObject* root, float a);
    void TryPlayFadeInSFX();

    void OnCreate() override;

private:
    static host::Routine CoFadeInOwn(host::Ref<FadeIn> self);
    static host::Routine CoFadeInTarget(host::Ref<FadeIn> self, host::Ref<host::SceneObject> target);
};

}  // namespace game
