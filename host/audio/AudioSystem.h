// The audio service: mixes every playing audio source with OpenAL Soft.
//
// Output: a sound device when one opens; otherwise (headless runs, tests, CI, machines without
// sound) OpenAL Soft's loopback device, which this service renders itself at the end of every
// frame: exactly the samples of the frame's unscaled time, counted from the start so that
// rounding never drifts. The same sources are therefore really mixed everywhere, and a run
// mixes the same samples every time. The mix of a loopback run can be written to a WAV file.
// Only when OpenAL cannot be used at all is the output silent; the source state goes on alike.
//
// The listener sits at the main camera (Camera::Main()), facing where it faces; without a
// camera it stays at the origin facing +z.
//
// The service joins the frame after the late per-frame calls: it brings every voice up to date
// (gain, direction, pitch, looping), starts new voices, renders the frame (loopback) and then
// advances the host-side playback state by the frame's unscaled time × pitch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Engine.h"

namespace host {

enum class AudioOutput { Device = 0, Loopback = 1, Silent = 2 };

const char* AudioOutputName(AudioOutput output);

class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The service of the current engine (made on first use).
    static AudioSystem& Get() { return Engine::Current().Service<AudioSystem>(); }

    // What audio services made from now on open, process-wide. `Device` (the default) opens a
    // sound device and falls back to loopback; `Loopback` never touches a device (headless runs
    // and tests). The environment variable PAPERSTITCH_AUDIO=loopback|device|silent overrides
    // this setting.
    static void SetPreferredOutput(AudioOutput output);
    static AudioOutput PreferredOutput();
    // The loopback mix rate (Hz) for services made from now on; 48000 by default.
    static void SetLoopbackRate(int hz);

    AudioOutput output() const { return output_; }
    int sampleRate() const { return rate_; }
    static constexpr int kChannels = 2;

    // The global listener volume, 0..1, applied on top of every source.
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v) { listenerVolume_ = Clamp01(v); }
    Vector3 listenerPosition() const { return listenerPos_; }

    // Writes the loopback mix from the next frame on to a 16-bit stereo WAV file until
    // StopRecording or the end of the service. Needs the loopback output (a sound device's mix
    // cannot be read back); false, with one error line, when the output is another or the file
    // cannot be written.
    bool StartRecording(const std::string& path);
    // Ends the recording; false, with one error line, when any of the mix could not be written
    // (a full disk).
    bool StopRecording();
    bool recording() const { return recorder_ != nullptr; }

    // Called with every block of the loopback mix (interleaved stereo floats), for tests and
    // tools.
    using MixTap = std::function<void(const float* samples, int frames, int channels)>;
    void SetMixTap(MixTap tap) { tap_ = std::move(tap); }
    // Sample frames rendered since the service was made.
    int64_t renderedFrames() const { return rendered_; }

    // How many voices may sound at once (default 32, at most what the device allows). Sounds
    // beyond it keep their state but are not heard until a voice frees up.
    void SetVoiceLimit(int voices);
    int voiceLimit() const { return static_cast<int>(alSources_.size()); }
    int activeVoices() const { return activeVoices_; }
    int audibleVoices() const;

    // The sources whose own clip is playing, in creation order (for state dumps).
    std::vector<AudioSource*> PlayingSources() const;

    // ---- Subsystem ----
    void AfterLateFrame() override;
    void SceneUnloading(Scene&) override;

    // ---- used by AudioSource ----
    void PlayMain(AudioSource& s, double fromTime);
    void PlayOneShot(AudioSource& s, std::shared_ptr<AudioClip> clip, float scale);
    void StopMain(AudioSource& s);
    void StopAll(AudioSource& s);
    double VoiceTime(int32_t voice) const;
    void SetVoiceTime(int32_t voice, double seconds);
    // The state of the device voice behind the source's clip: true while the device plays it.
    // Always false for the silent output.
    bool DevicePlaying(const AudioSource& s) const;

private:
    struct Voice {
        AudioSource* source = nullptr;
        std::shared_ptr<AudioClip> clip;
        unsigned al = 0;         // the device voice, or 0 while not heard
        double time = 0.0;       // seconds into the clip
        float scale = 1.0f;      // one-shot volume scale
        uint64_t order = 0;      // start order; among equal priorities the newest yields
        bool inUse = false;
        bool oneShot = false;
        bool started = false;    // the device voice has been told to play
        bool seek = false;       // the device voice must jump to `time`
    };
    struct Buffer {
        unsigned al = 0;
        std::weak_ptr<AudioClip> clip;
    };

    void Open();
    bool OpenDevice();
    bool OpenLoopback();
    void Close();
    bool MakeCurrent() const;
    int32_t NewVoice(AudioSource& s, std::shared_ptr<AudioClip> clip, bool oneShot, float scale, double time);
    void FreeVoice(uint32_t index);
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
    void AssignDeviceVoices();
    void UpdateVoice(Voice& v, const Quaternion& listenerInverse);
    void Render(double seconds);
    void Advance(double seconds);

    Engine& engine_;
    AudioOutput output_ = AudioOutput::Silent;
    int rate_ = 48000;
    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    void* renderFn_ = nullptr; // alcRenderSamplesSOFT

    float listenerVolume_ = 1.0f;
    Vector3 listenerPos_{};
    Quaternion listenerRot_{};

    std::vector<Voice> voices_;
    std::vector<uint32_t> freeVoices_;
    int activeVoices_ = 0;
    uint64_t nextOrder_ = 1;
    std::vector<unsigned> alSources_;  // every device voice made
    std::vector<unsigned> freeAl_;     // those not in use
    std::unordered_map<uint64_t, Buffer> buffers_;

    double renderedTime_ = 0.0;  // unscaled seconds rendered
    int64_t rendered_ = 0;       // sample frames rendered
    std::vector<float> block_;
    MixTap tap_;
    void* recorder_ = nullptr;   // SNDFILE*
    std::string recordPath_;
    bool recordFailed_ = false;  // a block of the mix did not reach the file
};

}  // namespace host
