// At the start of a level, holds the player character in the first frame of an intro animation
// with its movement components switched off, until a stand-up command (the jump button) plays
// the animation; at its end (a timer of the clip's length, or an animation event) control comes
// back and the character cross-fades to idle.
#pragma once

#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/SceneObject.h"

namespace game {

class MobileInputUI;

class LevelIntroPlay : public host::Component {
    HOST_COMPONENT(LevelIntroPlay, host::Component)

    host::Ref<host::Animator> anim;  // the first animator on the object or below when empty
    std::string introState = "Player_up";
    std::string idleState = "Idle";
    int idleLayer = 0;
    float idleCrossFade = 0.1f;
    bool applyRootMotion = false;
    std::vector<host::Ref<host::Component>> movementScripts;  // switched off during the intro
    host::Ref<host::SceneObject> pressEUI;                    // the prompt shown until the stand-up
    bool useAnimationEvent = false;  // the animation calls OnIntroDone instead of a timer
    float fallbackSeconds = 0.8f;    // intro length when the clip is not found

    void StandUp();
    void OnIntroDone();
    void SetMovement(bool enable);
    void TryGoIdle();
    // Length of the first clip of the animator's controller named exactly stateName; 0 when none.
    static float GetClipLength(host::Animator* animator, const std::string& stateName);
    static bool HasClip(host::Animator* animator, const std::string& clipName);
    host::Routine WaitThenEnable();

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void GiveBack();

    bool introPlaying = false;
    bool done = false;
    host::Ref<MobileInputUI> mobileInputUI;
    host::ListenerId standUpListener_ = 0;
};

}  // namespace game
