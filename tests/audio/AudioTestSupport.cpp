/*
 * Builds what an audio test needs: sine clips in memory, an engine on the loopback output and
 * sources on fresh objects. SetUp taps the mix so that rendered samples pile up in one buffer,
 * which PeakOver empties, refills by running frames and then scans.
 */
#include "AudioTestSupport.h"

#include <cmath>

#include "host/core/SceneObject.h"

namespace audiotest {

std::shared_ptr<host::AudioClip> Tone(float seconds, float amplitude, float hz) {
    size_t n = static_cast<size_t>(std::lround(seconds * kRate));
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * std::sin(2.0f * host::kPi * hz * static_cast<float>(i) / kRate);
    return host::AudioClip::MakeFromFloats("tone", s, 1, kRate);
}

void AudioTest::SetUp() {
    host::AudioSystem::SetPreferredOutput(host::AudioOutput::Loopback);
    host::AudioSystem::SetLoopbackRate(kRate);
    engine = std::make_unique<host::Engine>();
    engine->CreateScene("AudioTest");
    ASSERT_EQ(audio().output(), host::AudioOutput::Loopback);
    audio().SetMixTap([this](const float* s, int frames, int channels) {
        mix.insert(mix.end(), s, s + static_cast<size_t>(frames) * channels);
    });
}

void AudioTest::TearDown() { engine.reset(); }

host::AudioSource* AudioTest::Source(const char* name, host::Vector3 position) {
    host::SceneObject* o = engine->CreateObject(name);
    o->transform().SetPosition(position);
    auto* s = o->AddComponent<host::AudioSource>();
    s->SetPlayOnCreation(false);
    return s;
}

std::pair<float, float> AudioTest::PeakOver(int frames) {
    mix.clear();
    Run(frames);
    float l = 0, r = 0;
    // Samples lie interleaved as left, right, so this expects a two-channel mix. The bound i + 1
    // keeps the right-hand read in range, and an empty mix gives peaks of 0.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        l = std::max(l, std::fabs(mix[i]));
        r = std::max(r, std::fabs(mix[i + 1]));
    }
    return {l, r};
}

}  // namespace audiotest
