// Audio sources: a clip played at the position of the source's scene object, flat or positioned
// (spatial blend), through an optional mixer group, plus one-shot voices that overlap freely.
//
// The host keeps the state the game reads: `isPlaying` and `time` follow the clip in step with
// the unscaled game clock (a non-looping clip stops after its length divided by the pitch), and
// the mixing device follows that state. A source sounds only while it is enabled on an active
// object; disabling it stops its voices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

class AudioSystem;

// How a positioned source fades with distance. `InverseDistance`: min / distance beyond the
// minimum distance, held from the maximum distance on. `Linear`: 1 up to the minimum distance,
// falling in a straight line to 0 at the maximum distance.
enum class RollOff { InverseDistance = 0, Linear = 1 };

class AudioSource : public Component {
    HOST_COMPONENT(AudioSource, Component)

    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;
    static constexpr int kLowestPriority = 256;

    AudioSource();
    ~AudioSource() override;

    // ---- settings (each also a field of the same name in scene files) ----
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops the clip that is playing (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    // 0..1.
    float volume() const { return Clamp01(volume_); }
    void SetVolume(float v) { volume_ = Clamp01(v); }
    // Playback rate: 2 plays twice as fast and an octave higher. Kept within kMinPitch..kMaxPitch.
    float pitch() const { return Clamp(pitch_, kMinPitch, kMaxPitch); }
    void SetPitch(float p) { pitch_ = Clamp(p, kMinPitch, kMaxPitch); }
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    // Plays the clip whenever the source becomes enabled on an active object.
    bool playOnCreation() const { return playOnCreation_; }
    void SetPlayOnCreation(bool on) { playOnCreation_ = on; }
    // 0: flat (no distance fading or panning); 1: fully positioned.
    float spatialBlend() const { return Clamp01(spatialBlend_); }
    void SetSpatialBlend(float b) { spatialBlend_ = Clamp01(b); }
    float minDistance() const { return minDistance_ > 0.0f ? minDistance_ : 0.0f; }
    void SetMinDistance(float d) { minDistance_ = d > 0.0f ? d : 0.0f; }
    float maxDistance() const { return maxDistance_ > 0.0f ? maxDistance_ : 0.0f; }
    void SetMaxDistance(float d) { maxDistance_ = d > 0.0f ? d : 0.0f; }
    RollOff rollOff() const { return rollOff_; }
    void SetRollOff(RollOff r) { rollOff_ = r; }
    // 0 is the most important, 256 the least: when the device runs out of voices, the least
    // important sound goes silent first.
    int priority() const { return Clamp(priority_, 0, kLowestPriority); }
    void SetPriority(int p) { priority_ = Clamp(p, 0, kLowestPriority); }
    const std::shared_ptr<MixerGroup>& outputGroup() const { return outputGroup_; }
    void SetOutputGroup(std::shared_ptr<MixerGroup> g) { outputGroup_ = std::move(g); }
    // The group every source without one of its own plays through, process-wide (none: such
    // sources play at their own volume).
    static void SetDefaultGroup(std::shared_ptr<MixerGroup> g);
    static const std::shared_ptr<MixerGroup>& DefaultGroup();

    // ---- playback ----
    // Plays the clip from the playback time set while stopped (0 after Stop or the end); a
    // playing clip restarts from its start. Nothing happens without a clip; a disabled source
    // logs one warning.
    void Play();
    // Stops the clip and every one-shot; the playback time returns to 0.
    void Stop();
    // Plays `clip` once on a voice of its own at volume × volumeScale (0..1), overlapping
    // anything else the source plays. It follows the source's position, pitch and group.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // The source's own clip is playing (one-shots do not count).
    bool isPlaying() const { return mainVoice_ >= 0; }
    // One-shot voices that are still sounding.
    int oneShotsPlaying() const;
    // Seconds into the clip.
    float time() const;
    // Moves the playback position (0..length of the clip); while stopped it is where the next
    // Play starts.
    void SetTime(float seconds);

    // The gain this source is heard at by a listener at `listener`: volume, group, spatial
    // blend and roll-off (the global listener volume comes on top).
    float GainAt(Vector3 listener) const;
    static float DistanceGain(RollOff rollOff, float minDistance, float maxDistance, float distance);
    // Flat part plus positioned part: (1 - blend) + blend × distanceGain.
    static float SpatialGain(float blend, float distanceGain) {
        float b = Clamp01(blend);
        return (1.0f - b) + b * distanceGain;
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem& System();
    bool CanPlay() const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnCreation_ = true;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    RollOff rollOff_ = RollOff::InverseDistance;
    int priority_ = 128;
    std::shared_ptr<MixerGroup> outputGroup_;

    // Run-time state, kept by the audio system.
    AudioSystem* system_ = nullptr;
    int32_t mainVoice_ = -1;
    std::vector<uint32_t> voices_;  // every voice of this source, the clip's included
    double stoppedTime_ = 0.0;      // where the next Play starts
    bool warnedDisabled_ = false;
};

}  // namespace host

HOST_ENUM(host::RollOff, "RollOff", {"InverseDistance", 0}, {"Linear", 1})
