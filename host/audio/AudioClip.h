// Audio clips: decoded sound held in memory as interleaved 16-bit samples. Files (WAV, OGG and
// the other formats the decoder knows) load through the asset registry as "AudioClip".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Asset.h"

namespace host {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetType = "AudioClip";
    const char* AssetType() const override { return kAssetType; }

    // A clip made at run time from interleaved samples (1 or 2 channels); nullptr when the
    // description is impossible (no channels, rate not positive, a partial last frame).
    static std::shared_ptr<AudioClip> Make(std::string name, std::vector<int16_t> samples, int channels, int rate);
    // The same from float samples in -1..1 (clamped).
    static std::shared_ptr<AudioClip> MakeFromFloats(std::string name, const std::vector<float>& samples,
                                                     int channels, int rate);
    // Decodes a file; nullptr with `error` set when it cannot be read.
    static std::shared_ptr<AudioClip> Decode(const std::string& file, std::string& error);

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Sample frames (one sample per channel each).
    int64_t frames() const { return frames_; }
    // Length in seconds.
    float length() const { return length_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    // Unique for the life of the process; the audio system keys its device buffers by it.
    uint64_t id() const { return id_; }

    AudioClip();

private:
    std::vector<int16_t> samples_;
    int channels_ = 1;
    int rate_ = 48000;
    int64_t frames_ = 0;
    float length_ = 0.0f;
    uint64_t id_ = 0;
};

}  // namespace host
