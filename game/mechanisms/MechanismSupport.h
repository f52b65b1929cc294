// Pieces shared by the button mechanisms (doors, cages, cars, blowers):
//   - the thread look-up by name: is any object with one of the given names active?
//   - a linear move of a local position, and a linear volume fade, both frame by frame on
//     game time, ending exactly on their target.
//   - the presence rule that a door or cage applies to the name look-up.
//   - the press of a button: the click, and the button sinking.
//   - the button click and looping move sound of a door or cage: readied silent at creation,
//     started from silence and faded in, faded out and stopped on arrival, silenced on a reset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Object.h"
#include "host/core/Reflection.h"
#include "host/core/Routine.h"
#include "host/core/Transform.h"

namespace game {

// What a door or cage asks of the named thread objects before it moves.
enum class PresenceRequirement : int {
    Ignore = 0,         // names are not looked at
    MustBeAbsent = 1,   // no active object with one of the names may exist (the thread was cut)
    MustBePresent = 2,  // at least one active object with one of the names exists (connected)
};

// The entry without surrounding white space.
std::string_view TrimName(std::string_view name);

// True when an object named like one of the (trimmed, non-blank) entries is active in the
// hierarchy. Without a root the whole scene is searched (active objects only, by the name
// index); with a root only the root and its descendants count. An empty list finds nothing.
bool AnyByNameActiveInHierarchy(const std::vector<std::string>& names, const host::Transform* root);

// Ignore passes; MustBeAbsent passes when nothing is found; MustBePresent when something is.
bool NamePresencePasses(PresenceRequirement rule, const std::vector<std::string>& names,
                        const host::Transform* root);

// Moves `target`'s local position from `from` to `to` over `duration` seconds of game time
// (callers apply their own shortest duration), on the core's tween loop: each frame adds the
// frame time to the elapsed time and places the target at from + (to - from) *
// clamp01(elapsed / duration); the step whose elapsed time reaches the duration sets the target
// exactly and ends. A duration of 0 or less sets the target at once. Ends early when the target
// is gone.
host::Routine LerpLocalPosition(host::Ref<host::Transform> target, host::Vector3 from, host::Vector3 to,
                                float duration);

// Fades `source`'s volume linearly from its current value to `to` over `seconds`, the same way.
host::Routine FadeVolume(host::Ref<host::AudioSource> source, float to, float seconds);

// Readies a mechanism's sound sources at creation: neither plays on creation nor holds a clip
// until the mechanism uses it; the loop source loops at `spatialBlend`. Either may be null.
void PrepareMechanismSounds(host::AudioSource* click, host::AudioSource* loop, float spatialBlend);

// Starts `loop` playing `clip` from silence, looping at `spatialBlend`, for the caller to fade
// in. False, and nothing changes, without a source or a clip or while it already plays.
bool StartLoopSilent(host::AudioSource* loop, const std::shared_ptr<host::AudioClip>& clip,
                     float spatialBlend);

// Fades `loop` out over `seconds`, then stops it and clears its clip.
host::Routine FadeOutAndStop(host::Ref<host::AudioSource> loop, float seconds);

// The press of a mechanism's button: `click` plays `clip` once at `volume` (when both are set),
// and `button`, when set, sinks linearly from `from` to `to` over max(`seconds`, the shortest
// fade), in a routine of `owner`.
void PressButton(host::Component& owner, host::AudioSource* click, const std::shared_ptr<host::AudioClip>& clip,
                 float volume, host::Transform* button, host::Vector3 from, host::Vector3 to, float seconds);

// The move loop starts: `loop` plays `clip` from silence (StartLoopSilent) and fades in to
// clamp(`volume`, 0, 5) over max(`fadeIn`, the shortest fade), in a routine of `owner` kept in
// `fadeCo` (a fade still running there is stopped first). Nothing happens when StartLoopSilent
// refuses.
void StartMoveLoop(host::Component& owner, host::AudioSource* loop, const std::shared_ptr<host::AudioClip>& clip,
                   float volume, float fadeIn, float spatialBlend, host::RoutineHandle& fadeCo);

// The move loop ends on arrival, for the move routine to await: a playing `loop` has its fade-in
// `fadeCo` stopped, fades out over max(`fadeOut`, the shortest fade), stops and loses its clip. A
// loop that does not play ends the routine at once.
host::Routine EndMoveLoop(host::Ref<host::AudioSource> loop, float fadeOut, host::RoutineHandle fadeCo);

// Stops `loop` at once, silent and without a clip (a reset). It may be null.
void SilenceLoop(host::AudioSource* loop);

// Registers the button click's settings a mechanism has under these names, in this order: its
// source, clip and volume.
template <typename T>
void DescribeButtonClick(host::TypeBuilder<T>& t) {
    HOST_FIELD(t, buttonSFXSource);
    HOST_FIELD(t, buttonSFXClip);
    HOST_FIELD(t, buttonSFXVolume);
}

// Registers the move loop's settings a mechanism has under these names, in this order: its
// source, clip, volume, fades and spatial blend.
template <typename T>
void DescribeMoveLoop(host::TypeBuilder<T>& t) {
    HOST_FIELD(t, moveLoopSource);
    HOST_FIELD(t, moveLoopClip);
    HOST_FIELD(t, moveLoopVolume);
    HOST_FIELD(t, moveFadeIn);
    HOST_FIELD(t, moveFadeOut);
    HOST_FIELD(t, moveSpatialBlend);
}

}  // namespace game

HOST_ENUM(game::PresenceRequirement, "PresenceRequirement", {"Ignore", 0}, {"MustBeAbsent", 1}, {"MustBePresent", 2})
