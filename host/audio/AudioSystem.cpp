/*
 * Keeps a host-side table of voices, one for each sound being played, and lends the limited OpenAL
 * sources to the most important of them. A play call only fills a table slot; the sound reaches
 * OpenAL in the next AfterLateFrame, which places the listener, hands out sources, updates the
 * heard voices, renders the loopback mix and then moves the clocks on. Voice times are counted
 * here and not read back from the device, so unheard sounds and the silent output run through
 * their clips the same way. Sources and voices refer to each other by slot index, and NewVoice and
 * FreeVoice keep both sides in step.
 */
#include "host/audio/AudioSystem.h"

#include <al.h>
#include <alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/platform/Platform.h"
#include "host/render/Camera.h"

namespace host {
namespace {

constexpr int kDefaultVoiceLimit = 32;
// Upper bound for SetVoiceLimit; the device may refuse more sources well before this.
constexpr int kMaxDeviceVoices = 256;
// Sounds kept at once, heard or not; beyond this a new sound is dropped.
constexpr int kMaxVoices = 1024;
// Largest piece rendered in one call. block_ holds this many stereo frames, 2048 floats, so a
// render request must not exceed it.
constexpr int kBlockFrames = 1024;
// Headroom for sources sent through a group louder than 1.
constexpr float kMaxSourceGain = 16.0f;

// These two settings are read while a service opens; changing them later leaves an existing
// service as it is.
AudioOutput g_preferred = AudioOutput::Device;
int g_loopbackRate = 48000;

// The environment variable wins over the setting made in code; a value that matches none of the
// three words is ignored.
AudioOutput ResolvePreferred() {
    if (const char* env = std::getenv("PAPERSTITCH_AUDIO")) {
        if (std::strcmp(env, "loopback") == 0) return AudioOutput::Loopback;
        if (std::strcmp(env, "device") == 0) return AudioOutput::Device;
        if (std::strcmp(env, "silent") == 0) return AudioOutput::Silent;
    }
    return g_preferred;
}

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

const char* AudioOutputName(AudioOutput output) {
    switch (output) {
        case AudioOutput::Device: return "device";
        case AudioOutput::Loopback: return "loopback";
        case AudioOutput::Silent: return "silent";
    }
    return "unknown";
}

void AudioSystem::SetPreferredOutput(AudioOutput output) { g_preferred = output; }
AudioOutput AudioSystem::PreferredOutput() { return ResolvePreferred(); }
void AudioSystem::SetLoopbackRate(int hz) {
    // A rate outside this range is ignored and the previous one stays in force.
    if (hz >= 8000 && hz <= 192000) g_loopbackRate = hz;
}

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    voices_.reserve(64);
    block_.resize(static_cast<size_t>(kBlockFrames) * kChannels);
    Open();
}

AudioSystem::~AudioSystem() {
    // Every source has been disabled by now (services outlive the scenes); drop what is left.
    for (uint32_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].inUse) FreeVoice(i);
    Close();
}

// ---- opening and closing ---------------------------------------------------------------------

void AudioSystem::Open() {
    // OpenAL Soft prints its own error lines to standard error unless told otherwise; a run
    // without a sound device must keep the console to the game's own log.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Each output falls through to the next: a failed device tries loopback, and a failed loopback
    // ends in silence. Asking for loopback skips the device, and asking for silence skips both.
    AudioOutput want = ResolvePreferred();
    if (want == AudioOutput::Device && OpenDevice()) {
        output_ = AudioOutput::Device;
    } else if (want != AudioOutput::Silent && OpenLoopback()) {
        output_ = AudioOutput::Loopback;
        if (want == AudioOutput::Device) Log::Info("[Audio] No sound device; mixing on the loopback device.");
    } else {
        output_ = AudioOutput::Silent;
        if (want != AudioOutput::Silent) Log::Warning("[Audio] OpenAL could not be opened; sound is silent.");
        // Silent output leaves context_ null and the source lists empty. MakeCurrent then returns
        // false, which is how the other methods know to leave OpenAL alone.
        return;
    }
    alDistanceModel(AL_NONE);  // distance fading is the host's (spatial blend and roll-off)
    alListenerf(AL_GAIN, listenerVolume_);
    SetVoiceLimit(kDefaultVoiceLimit);
}

bool AudioSystem::OpenDevice() {
    platform::QuietSoundDevice();
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) return false;
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    // A half-opened device is undone here, context before device, so that the loopback attempt
    // that follows starts with nothing left over.
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    ALCint freq = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
    rate_ = freq > 0 ? freq : 48000;
    device_ = dev;
    context_ = ctx;
    return true;
}

bool AudioSystem::OpenLoopback() {
    const std::optional<platform::LoopbackDevice> loopback = platform::OpenLoopbackDevice(g_loopbackRate);
    if (!loopback) return false;
    rate_ = g_loopbackRate;
    device_ = loopback->device;
    context_ = loopback->context;
    // Kept as an untyped pointer; Render casts it back before calling it.
    renderFn_ = reinterpret_cast<void*>(loopback->render);
    return true;
}

void AudioSystem::Close() {
    // Done before the context check so that an open recording is finished in any case.
    StopRecording();
    if (!context_) return;
    MakeCurrent();
    // OpenAL refuses to delete a buffer that is still attached to a source, so the sources let go
    // of theirs before the buffers are deleted below.
    for (unsigned s : alSources_) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }
    if (!alSources_.empty()) alDeleteSources(static_cast<ALsizei>(alSources_.size()), alSources_.data());
    alSources_.clear();
    freeAl_.clear();
    for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.al);
    buffers_.clear();
    // A context should not be current while it is destroyed. The comparison leaves another
    // service's context in place if that one is current.
    if (alcGetCurrentContext() == Ctx(context_)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
}

// OpenAL calls act on whichever context is current, so methods that touch sources or buffers go
// through here first. A false result means there is no OpenAL output and the caller must skip its
// device work.
bool AudioSystem::MakeCurrent() const {
    if (!context_) return false;
    if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
    return true;
}

// ---- voices ----------------------------------------------------------------------------------

void AudioSystem::SetVoiceLimit(int voices) {
    if (!MakeCurrent()) return;
    // Zero and negative limits become 1.
    int want = std::clamp(voices, 1, kMaxDeviceVoices);
    while (static_cast<int>(alSources_.size()) < want) {
        // Clears any older error, so that the check after alGenSources reports on that call alone.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) break;  // the device allows no more
        // Positions are read relative to the listener, which is why UpdateVoice passes directions
        // in the listener's frame and the OpenAL listener itself is never moved.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        // OpenAL's default maximum gain is 1 and would cut off the boost of a loud group.
        alSourcef(s, AL_MAX_GAIN, kMaxSourceGain);
        alSources_.push_back(s);
        freeAl_.push_back(s);
    }
    // Idle sources go first. Lowering the limit from 32 to 8 with 20 voices heard deletes the 12
    // idle ones, then takes sources from 12 voices. Those voices stay in the table and keep
    // counting time, so they can be heard again later.
    while (static_cast<int>(alSources_.size()) > want) {
        if (freeAl_.empty()) {
            // Silence the least important audible voice to free its device voice.
            Voice* victim = nullptr;
            for (Voice& v : voices_) {
                if (!v.inUse || !v.al) continue;
                // A larger priority number means less important; among equals the one started last
                // gives way.
                if (!victim || v.source->priority() > victim->source->priority() ||
                    (v.source->priority() == victim->source->priority() && v.order > victim->order))
                    victim = &v;
            }
            if (!victim) break;
            alSourceStop(victim->al);
            alSourcei(victim->al, AL_BUFFER, 0);
            freeAl_.push_back(victim->al);
            victim->al = 0;
            victim->started = false;
        }
        ALuint s = freeAl_.back();
        freeAl_.pop_back();
        alDeleteSources(1, &s);
        alSources_.erase(std::find(alSources_.begin(), alSources_.end(), s));
    }
}

// Sources made minus sources idle: with 32 made and 27 idle, 5 voices are heard.
int AudioSystem::audibleVoices() const { return static_cast<int>(alSources_.size() - freeAl_.size()); }

// Returns the slot index, or -1 when the table is full. The new voice has no OpenAL source yet;
// AssignDeviceVoices may give it one in the next frame.
int32_t AudioSystem::NewVoice(AudioSource& s, std::shared_ptr<AudioClip> clip, bool oneShot, float scale, double time) {
    uint32_t index;
    if (!freeVoices_.empty()) {
        index = freeVoices_.back();
        freeVoices_.pop_back();
    } else {
        if (voices_.size() >= static_cast<size_t>(kMaxVoices)) return -1;
        index = static_cast<uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    // Taken after the table has grown, since emplace_back can move the voices and leave older
    // references dangling. Indices stay valid because the table never shrinks.
    Voice& v = voices_[index];
    v.source = &s;
    v.clip = std::move(clip);
    v.al = 0;
    v.time = time;
    v.scale = scale;
    v.order = nextOrder_++;
    v.inUse = true;
    v.oneShot = oneShot;
    v.started = false;
    v.seek = time > 0.0;
    s.voices_.push_back(index);
    ++activeVoices_;
    return static_cast<int32_t>(index);
}

void AudioSystem::FreeVoice(uint32_t index) {
    Voice& v = voices_[index];
    // Guards against putting the same slot on the free list twice, which would hand it to two
    // sounds.
    if (!v.inUse) return;
    if (v.al && MakeCurrent()) {
        alSourceStop(v.al);
        // Detaching the buffer lets SceneUnloading delete it once the clip is gone.
        alSourcei(v.al, AL_BUFFER, 0);
        freeAl_.push_back(v.al);
    }
    if (AudioSource* s = v.source) {
        auto& list = s->voices_;
        auto it = std::find(list.begin(), list.end(), index);
        if (it != list.end()) {
            *it = list.back();
            // The last entry fills the gap, so the order of the source's list is not kept.
            list.pop_back();
        }
        if (s->mainVoice_ == static_cast<int32_t>(index)) s->mainVoice_ = -1;
    }
    // Resetting the slot also drops its hold on the clip.
    v = Voice{};
    freeVoices_.push_back(index);
    --activeVoices_;
}

void AudioSystem::PlayMain(AudioSource& s, double fromTime) {
    // Freeing the old voice first keeps a source to one main voice. With no clip, or with a full
    // table, mainVoice_ ends at -1 and the source counts as stopped.
    if (s.mainVoice_ >= 0) FreeVoice(static_cast<uint32_t>(s.mainVoice_));
    if (!s.clip_) return;
    s.mainVoice_ = NewVoice(s, s.clip_, false, 1.0f, fromTime);
}

void AudioSystem::PlayOneShot(AudioSource& s, std::shared_ptr<AudioClip> clip, float scale) {
    // The index is not stored in mainVoice_, so StopMain leaves one-shots running; they end with
    // their clip or through StopAll.
    NewVoice(s, std::move(clip), true, scale, 0.0);
}

void AudioSystem::StopMain(AudioSource& s) {
    if (s.mainVoice_ >= 0) FreeVoice(static_cast<uint32_t>(s.mainVoice_));
}

// FreeVoice takes the index out of the source's list, so the list shrinks until the loop ends;
// iterating over it here would break.
void AudioSystem::StopAll(AudioSource& s) {
    while (!s.voices_.empty()) FreeVoice(s.voices_.back());
}

double AudioSystem::VoiceTime(int32_t voice) const {
    return voice >= 0 && static_cast<size_t>(voice) < voices_.size() ? voices_[voice].time : 0.0;
}

void AudioSystem::SetVoiceTime(int32_t voice, double seconds) {
    if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return;
    Voice& v = voices_[voice];
    v.time = seconds;
    // The jump itself happens in UpdateVoice. A voice without a source needs no jump now, as it
    // takes up the current time when it gets one.
    v.seek = true;
}

bool AudioSystem::DevicePlaying(const AudioSource& s) const {
    if (s.mainVoice_ < 0 || !MakeCurrent()) return false;
    const Voice& v = voices_[s.mainVoice_];
    if (!v.al) return false;
    ALint state = 0;
    alGetSourcei(v.al, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

std::vector<AudioSource*> AudioSystem::PlayingSources() const {
    std::vector<AudioSource*> out;
    for (const Voice& v : voices_)
        if (v.inUse && !v.oneShot && v.source) out.push_back(v.source);
    // Slots are reused, so table order says nothing about creation order.
    std::sort(out.begin(), out.end(), [](AudioSource* a, AudioSource* b) { return a->sequence() < b->sequence(); });
    return out;
}

// Uploads a clip on first use and shares that buffer among its voices, keyed by clip id. Returns 0
// on failure and stores nothing, so a later call tries again.
unsigned AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clipPtr) {
    const AudioClip& clip = *clipPtr;
    auto it = buffers_.find(clip.id());
    if (it != buffers_.end()) return it->second.al;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& s = clip.samples();
    // The size is in bytes: one second of 48000 Hz stereo is 96000 samples, or 192000 bytes.
    alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                 static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.rate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    // The clip is shared with the voices that play it; the weak reference lets a later sweep
    // drop buffers whose clip is gone.
    Buffer entry;
    entry.al = b;
    entry.clip = clipPtr;
    buffers_.emplace(clip.id(), entry);
    return b;
}

void AudioSystem::SceneUnloading(Scene&) {
    if (!MakeCurrent()) return;
    // Drop the device buffers of clips nobody holds any more (voices hold theirs).
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        // FreeVoice detaches the buffer before it releases the clip, so an expired entry is no
        // longer attached to a source and can be deleted.
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.al);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives device voices to the most important sounds that have none, taking one from a less
// important sound when all are in use.
void AudioSystem::AssignDeviceVoices() {
    // Each pass serves one waiting voice, most important first. With two sources held by
    // priorities 128 and 200, a newer voice of priority 128 takes over from the 200. The next pass
    // finds the 200 waiting, sees that both heard voices matter more, and stops. Start orders are
    // unique, so two voices never tie and cannot swap back and forth.
    for (;;) {
        Voice* want = nullptr;
        for (Voice& v : voices_) {
            if (!v.inUse || v.al) continue;
            if (!want || v.source->priority() < want->source->priority() ||
                (v.source->priority() == want->source->priority() && v.order < want->order))
                want = &v;
        }
        if (!want) return;
        if (freeAl_.empty()) {
            Voice* victim = nullptr;
            for (Voice& v : voices_) {
                if (!v.inUse || !v.al) continue;
                if (!victim || v.source->priority() > victim->source->priority() ||
                    (v.source->priority() == victim->source->priority() && v.order > victim->order))
                    victim = &v;
            }
            bool victimLess = victim && (victim->source->priority() > want->source->priority() ||
                                         (victim->source->priority() == want->source->priority() &&
                                          victim->order > want->order));
            if (!victimLess) return;  // every heard sound matters at least as much
            alSourceStop(victim->al);
            alSourcei(victim->al, AL_BUFFER, 0);
            freeAl_.push_back(victim->al);
            victim->al = 0;
            victim->started = false;
        }
        want->al = freeAl_.back();
        freeAl_.pop_back();
        want->started = false;
        // Playback resumes where the host clock stands: a voice that went unheard for its first 3
        // seconds at pitch 1 comes in at second 3.
        want->seek = want->time > 0.0;
    }
}

void AudioSystem::UpdateVoice(Voice& v, const Quaternion& listenerInverse) {
    AudioSource& s = *v.source;
    float gain = s.GainAt(listenerPos_) * (v.oneShot ? v.scale : 1.0f);
    // Direction in the listener's frame (x right, y up, z ahead), then in OpenAL's (z behind).
    // A flat source sits straight ahead; a partly positioned one leans towards its direction.
    Vector3 local = listenerInverse * (s.transform().position() - listenerPos_);
    Vector3 ahead{0, 0, -1};
    Vector3 dir = Vector3{local.x, local.y, -local.z}.Normalized();
    // A source at the listener's own position has no direction and is placed straight ahead.
    if (dir.SqrLength() == 0.0f) dir = ahead;
    // A source 45 degrees to the right has dir (0.71, 0, -0.71); with a blend of 0.5 the result
    // points about 22.5 degrees to the right.
    Vector3 pan = Vector3::LerpUnclamped(ahead, dir, s.spatialBlend()).Normalized();
    // A source directly behind with a blend of 0.5 cancels out to zero, so its true direction is
    // used.
    if (pan.SqrLength() == 0.0f) pan = dir;
    alSourcef(v.al, AL_GAIN, gain);
    alSourcef(v.al, AL_PITCH, s.pitch());
    // One-shots ignore the source's loop setting, just as Advance does when it ends them.
    alSourcei(v.al, AL_LOOPING, !v.oneShot && s.loop() ? AL_TRUE : AL_FALSE);
    alSource3f(v.al, AL_POSITION, pan.x, pan.y, pan.z);
    if (!v.started) {
        unsigned buffer = BufferFor(v.clip);
        // The voice stays unstarted, so the upload is tried again next frame.
        if (!buffer) return;
        alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffer));
        // Set after the buffer is attached, as an offset has no meaning without one, and before
        // playing, so that the start of the clip is not heard.
        if (v.seek) alSourcef(v.al, AL_SEC_OFFSET, static_cast<float>(v.time));
        alSourcePlay(v.al);
        v.started = true;
        v.seek = false;
    } else if (v.seek) {
        alSourcef(v.al, AL_SEC_OFFSET, static_cast<float>(v.time));
        v.seek = false;
    }
}

// ---- the frame -------------------------------------------------------------------------------

void AudioSystem::AfterLateFrame() {
    double dt = engine_.time().unscaledFrameTime;
    // Written this way round so that a NaN becomes 0 as well as a negative time.
    if (!(dt > 0.0)) dt = 0.0;

    if (Camera* cam = Camera::Main()) {
        listenerPos_ = cam->transform().position();
        listenerRot_ = cam->transform().rotation();
    } else {
        listenerPos_ = {};
        listenerRot_ = Quaternion::Identity();
    }

    if (MakeCurrent()) {
        alListenerf(AL_GAIN, listenerVolume_);
        // Runs before the updates so that a voice given a source now also starts in this frame.
        AssignDeviceVoices();
        Quaternion inverse = Quaternion::Inverse(listenerRot_);
        for (Voice& v : voices_)
            if (v.inUse && v.al) UpdateVoice(v, inverse);
        if (output_ == AudioOutput::Loopback) Render(dt);
    }
    // Comes last, so the voices started above used their time at the beginning of the frame. It
    // also runs without OpenAL, which keeps the silent output going.
    Advance(dt);
}

void AudioSystem::Render(double seconds) {
    auto render = reinterpret_cast<void (*)(void*, float*, int)>(renderFn_);
    if (!render) return;
    renderedTime_ += seconds;
    // Rounding the running total spreads the remainder: at 48000 Hz and 1/144 s a frame the totals
    // are 333, 667 and 1000, so the frames render 333, 334 and 333.
    int64_t target = std::llround(renderedTime_ * rate_);
    while (rendered_ < target) {
        // A frame of 0.05 s at 48000 Hz needs 2400 sample frames, rendered as 1024, 1024 and 352.
        int n = static_cast<int>(std::min<int64_t>(kBlockFrames, target - rendered_));
        render(device_, block_.data(), n);
        if (tap_) tap_(block_.data(), n, kChannels);
        // A short write is only noted here; mixing goes on, and StopRecording reports it.
        if (recorder_ && sf_writef_float(static_cast<SNDFILE*>(recorder_), block_.data(), n) != n) recordFailed_ = true;
        rendered_ += n;
    }
}

void AudioSystem::Advance(double seconds) {
    for (uint32_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.inUse) continue;
        double length = v.clip->length();
        // Time counts in clip seconds, so a pitch of 2 uses up the clip twice as fast.
        v.time += seconds * v.source->pitch();
        // Half a sample of slack, so that summed frame times that land a hair short of the end
        // still end the clip in the frame the device plays its last sample.
        double end = length - 0.5 / std::max(v.clip->rate(), 1);
        if (v.time < end) continue;
        // An empty clip cannot loop: fmod by a zero length would give NaN, so its voice is freed.
        if (!v.oneShot && v.source->loop() && length > 0.0) {
            // Keeps the overshoot: in a 2 s clip, 2.04 becomes 0.04. No seek is requested, because
            // the device wraps its looping source by itself.
            v.time = std::fmod(v.time, length);
            // A time inside the half-sample slack is still short of the length and passes through
            // fmod unchanged, so it is wrapped here.
            if (v.time >= end) v.time = 0.0;
        } else {
            FreeVoice(i);
        }
    }
}

// ---- recording -------------------------------------------------------------------------------

bool AudioSystem::StartRecording(const std::string& path) {
    // A recording in progress ends here even if the new one then fails to start.
    StopRecording();
    if (output_ != AudioOutput::Loopback) {
        Log::Error(std::string("[Audio] Cannot record the mix to \"") + path + "\": the output is the " +
                   AudioOutputName(output_) + ", not the loopback device.");
        return false;
    }
    SF_INFO info{};
    info.samplerate = rate_;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        Log::Error("[Audio] Cannot write the mix to " + Log::Quote(path) + ": " + sf_strerror(nullptr));
        return false;
    }
    // Loud mixes are clipped rather than wrapped around.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    recorder_ = f;
    recordPath_ = path;
    recordFailed_ = false;
    return true;
}

bool AudioSystem::StopRecording() {
    if (!recorder_) return true;
    // sf_close stands first so that the file is closed even when an earlier block failed.
    const bool written = sf_close(static_cast<SNDFILE*>(recorder_)) == 0 && !recordFailed_;
    recorder_ = nullptr;
    if (!written) Log::Error("[Audio] Could not finish writing the mix to " + Log::Quote(recordPath_) + ".");
    return written;
}

}  // namespace host
