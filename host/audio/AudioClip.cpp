/*
 * Creates sound clips as interleaved 16-bit samples, from memory or from files read with
 * libsndfile. All routes end in Make, which checks the description and derives the frame count and
 * length: Decode reads floats, MakeFromFloats converts them, Make stores them. Each clip draws its
 * id from a shared counter when constructed.
 */
#include "host/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/core/FileIO.h"

namespace host {
namespace {

// Atomic, so clips constructed on different threads get different ids. Counting starts at 1, which
// leaves 0 unused.
std::atomic<uint64_t> g_nextClipId{1};

// More than this many sample frames (about 20 minutes at 48 kHz) is refused as a broken file
// rather than filling the memory.
constexpr int64_t kMaxFrames = int64_t(48000) * 60 * 20;

}  // namespace

AudioClip::AudioClip() : id_(g_nextClipId.fetch_add(1)) {}

std::shared_ptr<AudioClip> AudioClip::Make(std::string name, std::vector<int16_t> samples, int channels, int rate) {
    // The channel test must precede the remainder, which would otherwise divide by zero. No
    // samples at all is allowed and gives a clip of length 0.
    if (channels < 1 || channels > 2 || rate <= 0 || samples.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(std::move(name));
    clip->channels_ = channels;
    clip->rate_ = rate;
    clip->frames_ = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
    // 96000 stereo samples at 48000 Hz are 48000 frames, so 1 second.
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / rate);
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::MakeFromFloats(std::string name, const std::vector<float>& samples, int channels,
                                                     int rate) {
    std::vector<int16_t> s(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // NaN passes through clamp unchanged and has no meaningful rounding, so it becomes
        // silence, as do infinities.
        float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // The scale is symmetric: -1 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
        s[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return Make(std::move(name), std::move(s), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& file, std::string& error) {
    if (!CheckInputFile(file, kMaxMediaFileBytes, error)) return nullptr;  // never wait on a pipe
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // Closes the file on every return below.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    if (info.channels < 1 || info.channels > 2) {
        error = "only mono and stereo sound is supported (the file has " + std::to_string(info.channels) + " channels)";
        return nullptr;
    }
    if (info.samplerate <= 0) {
        error = "the file has no sample rate";
        return nullptr;
    }
    // Checked before the buffer is allocated, since this count sets its size.
    if (info.frames < 0 || info.frames > kMaxFrames) {
        error = "the file is too long";
        return nullptr;
    }
    // Read as floats in -1..1 whatever the file holds (integer data is normalised, float data
    // taken as it is), then stored as 16-bit samples, clamped.
    std::vector<float> data(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    // Counts frames, not single samples, hence the multiplication by channels when resizing.
    sf_count_t read = data.empty() ? 0 : sf_readf_float(f, data.data(), info.frames);
    if (read < 0) read = 0;
    // An error is fatal only if nothing was decoded.
    if (sf_error(f) != SF_ERR_NO_ERROR && read == 0) {
        error = sf_strerror(f);
        return nullptr;
    }
    // A truncated file keeps what could be decoded.
    data.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    auto clip = MakeFromFloats({}, data, info.channels, info.samplerate);
    if (!clip) error = "the decoded sound is not usable";
    return clip;
}

namespace {

std::shared_ptr<Asset> LoadClip(const std::string& path) {
    std::string error;
    auto clip = AudioClip::Decode(Assets::Resolve(path), error);
    if (!clip) Assets::SetLoadError(error);
    return clip;
}

[[maybe_unused]] const bool g_registered = (Assets::RegisterLoader(AudioClip::kAssetType, LoadClip), true);

}  // namespace
}  // namespace host
