// Shared set-up of the audio tests: an engine whose audio mixes on the loopback device, clips
// made in memory, and a tap that measures the mix.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/render/Camera.h"

namespace audiotest {

constexpr int kRate = 48000;
constexpr float kFrame = 1.0f / 60.0f;

// A mono sine tone of `seconds` at the mix rate.
std::shared_ptr<host::AudioClip> Tone(float seconds, float amplitude = 0.5f, float hz = 440.0f);

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    host::AudioSystem& audio() { return host::AudioSystem::Get(); }
    // A source on a new object at `position`.
    host::AudioSource* Source(const char* name, host::Vector3 position = {});
    // Runs frames of 1/60 s.
    void Run(int frames) { engine->RunFrames(frames, kFrame); }
    // Runs frames and returns the largest absolute sample per channel of what they mixed.
    std::pair<float, float> PeakOver(int frames);
    // The peak of either channel over `frames`.
    float Peak(int frames) {
        auto [l, r] = PeakOver(frames);
        return std::max(l, r);
    }

    std::unique_ptr<host::Engine> engine;
    std::vector<float> mix;  // every rendered sample since the last PeakOver
};

}  // namespace audiotest
