// One-shot sounds at a point in the world, played from a pool of sources of the hub's own, so a
// sound outlives the object that asked for it (a demolished body, for example). The hub is one
// persistent object, "SFX_Hub", made by a start-up hook before the first scene loads (and by
// `PlayAt` if it is missing).
//
// Each pooled source sits on a child object of the hub, so that it has a position of its own.
// Sources are made on demand and never destroyed: the pool grows to the largest number of sounds
// that have played at once. A source goes back to the pool once its clip has had time to end,
// counted in game time, so while the game is paused new sounds take new sources.
#pragma once

#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Routine.h"

namespace game {

class SfxHub : public host::Component {
    HOST_COMPONENT(SfxHub, host::Component)

    // The hub, or null before it is installed.
    static SfxHub* Instance();
    // Makes the hub once: a persistent "SFX_Hub" object carrying it. Nothing when it exists.
    static void Install();
    // The group used when a call names none.
    static void SetDefaultGroup(std::shared_ptr<host::MixerGroup> grp);
    // Plays `clip` once at `pos`: volume01 and pitch are clamped (0..1, 0.25..3) and the sound is
    // heard at volume01 × volume01. spatial3D: fully positioned with a linear roll-off from 0.5
    // to maxDistance; otherwise flat. Installs the hub when it is missing; no clip, no sound.
    static void PlayAt(std::shared_ptr<host::AudioClip> clip, host::Vector3 pos, float volume01, bool spatial3D,
                       float maxDistance, std::shared_ptr<host::MixerGroup> group, float pitch);

    // Idle sources by age (the oldest first).
    const std::vector<host::Ref<host::AudioSource>>& pool() const { return _pool; }
    // Every source the hub has made.
    int sourceCount() const { return _made; }

private:
    void PlayInternal(std::shared_ptr<host::AudioClip> clip, host::Vector3 pos, float volume01, bool spatial3D,
                      float maxDistance, std::shared_ptr<host::MixerGroup> group, float pitch);
    host::AudioSource* TakeSource();
    host::Routine ReturnToPool(host::Ref<host::AudioSource> src, float t);

    std::vector<host::Ref<host::AudioSource>> _pool;
    std::shared_ptr<host::MixerGroup> _defaultGroup;
    int _made = 0;

};

}  // namespace game
