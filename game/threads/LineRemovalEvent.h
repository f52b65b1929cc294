// Line removal events: a list of lines (breakable bodies) that the scissors cut, and one thing
// that happens once every one of them is demolished: an invisible wall is deactivated, a cage
// drops 3 units in 2 s, or animators play a state (with a sound at a named state, and their
// sprites fading out over the last 15 % of it before they are removed).
//
// The breakable bodies raise a global demolition notification; each event component listens to
// it (from enable to disable) with the one handler its `eventType` picks, tests its list on every
// demolition anywhere in the scene, and removes the handler once it has acted. A line that no
// longer exists counts as gone.
//
// The full component also keeps an ambient loop that plays silently from the start and is heard
// only while the player stands in `loopArea`, through the LoopTrigger it puts there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/SceneObject.h"
#include "host/packages/BreakableBody.h"

namespace game {

enum class LineRemovalEventType : int32_t { DestroyInvisibleWall = 0, DropCage = 1, StartAnimation = 2 };
// A twin with the same names and values that scenes may name; no component uses it.
enum class LineRemovalEventType1 : int32_t { DestroyInvisibleWall = 0, DropCage = 1, StartAnimation = 2 };

class LineRemovalEvent : public host::Component {
    HOST_COMPONENT(LineRemovalEvent, host::Component)

    LineRemovalEventType eventType = LineRemovalEventType::DestroyInvisibleWall;
    std::vector<host::Ref<host::BreakableBody>> rigidList;
    host::Ref<host::SceneObject> invisibleWall;
    host::Ref<host::Transform> cage;
    std::vector<host::Ref<host::Animator>> objectsWithAnimator;
    std::string animationName;
    host::Ref<host::AudioSource> sfxSource;
    std::shared_ptr<host::AudioClip> animationSFX;
    std::string sfxOnState = "bird fly";
    float sfxDelay = 0.0f;
    float animationSFXVolume = 1.0f;
    host::Ref<host::SceneObject> loopArea;
    host::Ref<host::AudioSource> loopSource;
    std::shared_ptr<host::AudioClip> loopClip;
    float fadeInTime = 1.0f;
    float fadeOutTime = 1.0f;
    std::string playerTag = "Player";
    float loopMaxVolume = 1.0f;
    host::Ref<host::AudioSource> cageMoveSFXSource;
    std::shared_ptr<host::AudioClip> cageMoveClip;
    float cageMoveVolume = 1.0f;
    float cageMoveFadeIn = 0.1f;
    float cageMoveFadeOut = 0.3f;

    // Every body of rigidList is demolished (true for an empty list).
    bool AllDemolished() const;
    // The handlers, one of which listens to the global demolition notification.
    void DestroyInvisibleWall(host::BreakableBody& body);
    void DropCage(host::BreakableBody& body);
    void PlayAnimation(host::BreakableBody& body);
    // Called by the LoopTrigger on loopArea.
    void OnPlayerEnterArea();
    void OnPlayerExitArea();
    // Whether a handler is listening.
    bool listening() const { return _handler != 0; }

    void OnEnable() override;
    void OnDisable() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;

private:
    void AddHandler();
    void RemoveHandler();
    void StartLoopFade(float to, float duration);
    host::Routine CoDropCage();
    host::Routine PlaySfxWhenState(host::Ref<host::Animator> animator, std::string stateName, float delay);

    bool _playerInside = false;
    host::RoutineHandle _loopFadeCo;
    host::ListenerId _handler = 0;
};

// Put on a LineRemovalEvent's loopArea at run time: tells its event when the player enters and
// leaves the area.
class LoopTrigger : public host::Component {
    HOST_COMPONENT(LoopTrigger, host::Component)

    host::Ref<LineRemovalEvent> owner;
    std::string playerTag;

    // Binds the trigger to its event and makes sure the area is a trigger volume that reports
    // (a box collider when it has none, and a kinematic body without gravity).
    void Init(LineRemovalEvent* ev, const std::string& tag);
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
};

// Shared by both event components.
namespace line_removal {
// Every body of the list is demolished; a body that no longer exists counts as gone.
bool AllDemolished(const std::vector<host::Ref<host::BreakableBody>>& bodies);
// An audio source's volume from where it is to `to`, linear over `duration` (at least the
// shortest fade), frame by frame on game time; the last step writes `to` exactly.
host::Routine CoFade(host::Ref<host::AudioSource> source, float to, float duration);
// The area becomes a trigger volume that reports: a collider (a box when it has none) set as
// trigger, and a rigid body (added when missing) kinematic without gravity.
void EnsureTriggerArea(host::SceneObject& area);
// The sprites under the animator's object (collected once) keep full alpha for the first 85 % of
// the state it has just been told to play and fade out over the last 15 %; then the object is
// destroyed. An object without sprites is left alone.
host::Routine FadeWithCurrentAnimation(host::Ref<host::Animator> animator);
// Subscribes the one handler that `type` picks (wall, cage or animation) of `owner` to the global
// demolition notification; a value outside the three adds nothing and gives 0.
template <typename Owner>
host::ListenerId Subscribe(Owner* owner, LineRemovalEventType type, void (Owner::*wall)(host::BreakableBody&),
                           void (Owner::*cage)(host::BreakableBody&), void (Owner::*animation)(host::BreakableBody&)) {
    void (Owner::*handler)(host::BreakableBody&) = nullptr;
    switch (type) {
        case LineRemovalEventType::DestroyInvisibleWall: handler = wall; break;
        case LineRemovalEventType::DropCage: handler = cage; break;
        case LineRemovalEventType::StartAnimation: handler = animation; break;
        default: return 0;
    }
    return host::BreakableBody::AnyDemolished().Add([owner, handler](host::BreakableBody& b) { (owner->*handler)(b); },
                                                    owner);
}
}  // namespace line_removal

}  // namespace game

HOST_ENUM(game::LineRemovalEventType, "LineRemovalEventType", {"DestroyInvisibleWall", 0}, {"DropCage", 1},
          {"StartAnimation", 2})
HOST_ENUM(game::LineRemovalEventType1, "LineRemovalEventType1", {"DestroyInvisibleWall", 0}, {"DropCage", 1},
          {"StartAnimation", 2})
