/*
 * Keeps the settings and playback state of one sound source and passes the actual playing to
 * AudioSystem. Play and PlayOneShot first check that the source may sound, while Stop, OnDisable
 * and the destructor end its voices through the system. mainVoice_ tells whether the clip itself
 * plays, and stoppedTime_ holds the position for the next start while it does not.
 */
#include "host/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "host/audio/AudioSystem.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace host {

// Fields bind to the members and not to the setters, so a volume of 3 from a scene file is stored
// as 3; the getter clamps it to 1 on reading.
HOST_REGISTER_COMPONENT(AudioSource, 0) {
    t.Field("clip", &AudioSource::clip_);
    t.Field("volume", &AudioSource::volume_);
    t.Field("pitch", &AudioSource::pitch_);
    t.Field("loop", &AudioSource::loop_);
    t.Field("playOnCreation", &AudioSource::playOnCreation_);
    t.Field("spatialBlend", &AudioSource::spatialBlend_);
    t.Field("minDistance", &AudioSource::minDistance_);
    t.Field("maxDistance", &AudioSource::maxDistance_);
    t.Field("rollOff", &AudioSource::rollOff_);
    t.Field("priority", &AudioSource::priority_);
    t.Field("outputGroup", &AudioSource::outputGroup_);
    t.Operation("Play", &AudioSource::Play);
    t.Operation("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() { voices_.reserve(4); }

AudioSource::~AudioSource() {
    if (system_ && !voices_.empty()) system_->StopAll(*this);
}

AudioSystem& AudioSource::System() {
    if (!system_) system_ = &Engine::Current().Service<AudioSystem>();
    return *system_;
}

// The old clip is stopped before it is replaced, and its saved position is dropped because it has
// no meaning in the new clip.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (isPlaying()) system_->StopMain(*this);
    stoppedTime_ = 0.0;
    clip_ = std::move(clip);
}

// A source plays while it is enabled on an active object; this holds from the moment its object
// is activated, also for code whose creation step runs before the source's own enable step.
bool AudioSource::CanPlay() const { return enabled() && object().activeInHierarchy(); }

void AudioSource::Play() {
    if (!CanPlay()) {
        if (!warnedDisabled_) {
            warnedDisabled_ = true;
            Log::Warning("[AudioSource] " + Log::Quote(object().name()) + " cannot play while it is disabled or its object is inactive.");
        }
        return;
    }
    if (!clip_) return;
    // A restart of a playing clip begins at 0; otherwise a position set while stopped is used once
    // and then cleared.
    double from = isPlaying() ? 0.0 : stoppedTime_;
    stoppedTime_ = 0.0;
    System().PlayMain(*this, from);
}

void AudioSource::Stop() {
    if (system_ && !voices_.empty()) system_->StopAll(*this);
    stoppedTime_ = 0.0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!CanPlay()) {
        if (!warnedDisabled_) {
            warnedDisabled_ = true;
            Log::Warning("[AudioSource] " + Log::Quote(object().name()) + " cannot play while it is disabled or its object is inactive.");
        }
        return;
    }
    if (!clip) return;
    System().PlayOneShot(*this, std::move(clip), Clamp01(volumeScale));
}

int AudioSource::oneShotsPlaying() const {
    return static_cast<int>(voices_.size()) - (isPlaying() ? 1 : 0);
}

float AudioSource::time() const {
    return static_cast<float>(isPlaying() ? system_->VoiceTime(mainVoice_) : stoppedTime_);
}

void AudioSource::SetTime(float seconds) {
    double length = clip_ ? clip_->length() : 0.0;
    // NaN and infinity become 0 before the clamp. With a 2-second clip, 5 becomes 2; without a
    // clip only 0 is left.
    double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
    if (isPlaying())
        system_->SetVoiceTime(mainVoice_, t);
    else
        stoppedTime_ = t;
}

// With distances 1 and 5, Linear at 3 gives 1 - 2/4 = 0.5. InverseDistance at 4 gives 1/4, and
// past the maximum the distance is held, so the gain stays at 1/5.
float AudioSource::DistanceGain(RollOff rollOff, float minDistance, float maxDistance, float distance) {
    float lo = minDistance > 0.0f ? minDistance : 0.0f;
    float hi = maxDistance > 0.0f ? maxDistance : 0.0f;
    float d = distance > 0.0f ? distance : 0.0f;
    if (rollOff == RollOff::Linear) {
        if (d <= lo) return 1.0f;
        if (hi <= lo || d >= hi) return 0.0f;
        return 1.0f - (d - lo) / (hi - lo);
    }
    // Without this test, a maximum of 1 under a minimum of 5 would pull a distance of 10 down to 1
    // and return full gain instead of 5/10.
    if (hi > lo) d = std::min(d, hi);
    if (d <= lo) return 1.0f;
    return lo / d;
}

namespace {
std::shared_ptr<MixerGroup>& DefaultGroupSlot() {
    static std::shared_ptr<MixerGroup> group;
    return group;
}
}  // namespace

void AudioSource::SetDefaultGroup(std::shared_ptr<MixerGroup> g) { DefaultGroupSlot() = std::move(g); }
const std::shared_ptr<MixerGroup>& AudioSource::DefaultGroup() { return DefaultGroupSlot(); }

// A source's own group wins over the default one, and with neither the factor is 1. For volume
// 0.5, no group, blend 0.5 and distance gain 0.2 the result is 0.5 × (0.5 + 0.1) = 0.3.
float AudioSource::GainAt(Vector3 listener) const {
    const MixerGroup* own = outputGroup_ ? outputGroup_.get() : DefaultGroupSlot().get();
    float group = own ? own->EffectiveVolume() : 1.0f;
    float blend = spatialBlend();
    float distanceGain = 1.0f;
    if (blend > 0.0f)
        distanceGain = DistanceGain(rollOff_, minDistance(), maxDistance(),
                                    Vector3::Distance(transform().position(), listener));
    return volume() * group * SpatialGain(blend, distanceGain);
}

void AudioSource::OnEnable() {
    if (playOnCreation_ && clip_) Play();
}

void AudioSource::OnDisable() {
    if (system_ && !voices_.empty()) system_->StopAll(*this);
    // Cleared even when nothing was playing, so enabling again starts the clip at 0.
    stoppedTime_ = 0.0;
}

}  // namespace host
