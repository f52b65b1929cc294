// What the listener hears: distance and blend gains as numbers, and the same gains measured in
// the loopback mix.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "AudioTestSupport.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

using namespace host;
using namespace audiotest;

namespace {

// The last field is the gain expected at that distance.
struct DistanceCase {
    RollOff rollOff;
    float min, max, distance, gain;
};

TEST(AudioGain, DistanceGainTable) {
    // Linear falls from 1 at the minimum to 0 at the maximum: at 15.125 it is (20 - 15.125) / 19.5
    // = 0.25. Inverse is the minimum over the distance, so 1 / 4 = 0.25, with the distance held
    // within the range: at 40 it is 2 / 10 = 0.2. Where minimum and maximum are both 4 the linear
    // slope would divide by zero, so the gain has to be a plain step from 1 to 0.
    const DistanceCase cases[] = {
        {RollOff::Linear, 0.5f, 20.0f, 0.0f, 1.0f},    {RollOff::Linear, 0.5f, 20.0f, 0.5f, 1.0f},
        {RollOff::Linear, 0.5f, 20.0f, 10.25f, 0.5f},  {RollOff::Linear, 0.5f, 20.0f, 15.125f, 0.25f},
        {RollOff::Linear, 0.5f, 20.0f, 20.0f, 0.0f},   {RollOff::Linear, 0.5f, 20.0f, 35.0f, 0.0f},
        {RollOff::Linear, 4.0f, 4.0f, 3.0f, 1.0f},     {RollOff::Linear, 4.0f, 4.0f, 5.0f, 0.0f},
        {RollOff::InverseDistance, 1.0f, 500.0f, 0.5f, 1.0f},
        {RollOff::InverseDistance, 1.0f, 500.0f, 4.0f, 0.25f},
        {RollOff::InverseDistance, 2.0f, 10.0f, 40.0f, 0.2f},  // held from the maximum distance on
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AudioSource::DistanceGain(c.rollOff, c.min, c.max, c.distance), c.gain)
            << "rollOff " << static_cast<int>(c.rollOff) << " distance " << c.distance;
}

TEST(AudioGain, SpatialBlendMixesFlatAndPositioned) {
    EXPECT_FLOAT_EQ(AudioSource::SpatialGain(0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(AudioSource::SpatialGain(1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(AudioSource::SpatialGain(0.5f, 0.0f), 0.5f);
    // The flat share counts in full and the rest is scaled by distance: 0.75 + 0.25 × 0.5.
    EXPECT_FLOAT_EQ(AudioSource::SpatialGain(0.25f, 0.5f), 0.875f);
}

using AudioMix = AudioTest;

TEST_F(AudioMix, GainAtCombinesVolumeGroupBlendAndRollOff) {
    // At 10.25 from the listener, halfway between the minimum of 0.5 and the maximum of 20, the
    // linear gain is 0.5.
    AudioSource* s = Source("src", {0, 0, 10.25f});
    s->SetVolume(0.8f);
    s->SetSpatialBlend(0.5f);
    s->SetRollOff(RollOff::Linear);
    s->SetMinDistance(0.5f);
    s->SetMaxDistance(20.0f);
    auto master = MixerGroup::Make("Master", 0.5f);
    s->SetOutputGroup(MixerGroup::Make("SFX", 0.5f, master));
    // 0.8 × 0.25 × ((1 - 0.5) + 0.5 × 0.5)
    EXPECT_FLOAT_EQ(s->GainAt({0, 0, 0}), 0.8f * 0.25f * 0.75f);
    // Muting the parent after the child group was attached still silences the source, so the chain
    // is followed anew for each query.
    master->mute = true;
    EXPECT_FLOAT_EQ(s->GainAt({0, 0, 0}), 0.0f);
}

// The loopback mix carries the gains: a positioned source halfway to its maximum distance is
// heard at half the level of the same source played flat.
TEST_F(AudioMix, MeasuredLevelsFollowGains) {
    AudioSource* s = Source("src", {0, 0, 10.25f});
    s->SetClip(Tone(2.0f));
    // Looped, so that the tone cannot run out during a measurement.
    s->SetLoop(true);
    s->SetRollOff(RollOff::Linear);
    s->SetMinDistance(0.5f);
    s->SetMaxDistance(20.0f);
    s->Play();
    Run(2);
    // Later levels are divided by this one, so the checks do not depend on how loud the tone
    // itself is.
    float flat = Peak(6);
    ASSERT_GT(flat, 0.1f);

    s->SetSpatialBlend(1.0f);
    Run(2);  // let the device glide to the new gain
    EXPECT_NEAR(Peak(6) / flat, 0.5f, 0.01f);

    // Beyond the maximum distance of 20, where the linear gain is 0.
    s->transform().SetPosition({0, 0, 25.0f});
    Run(2);
    EXPECT_LT(Peak(6), 1e-4f);

    // The source is still 25 away, but with blend 0 distance no longer counts, leaving 0.5 for the
    // source times 0.5 for the listener.
    s->SetSpatialBlend(0.0f);
    s->SetVolume(0.5f);
    audio().SetListenerVolume(0.5f);
    Run(2);
    EXPECT_NEAR(Peak(6) / flat, 0.25f, 0.01f);

    audio().SetListenerVolume(0.0f);
    Run(2);
    EXPECT_LT(Peak(6), 1e-5f);
}

TEST_F(AudioMix, OneShotLevelIsVolumeTimesScaleAndStacks) {
    AudioSource* ref = Source("ref");
    ref->SetClip(Tone(0.5f, 0.2f));
    ref->Play();
    float one = Peak(6);
    // The reference tone has to be out of the mix before the next peak is taken, or the two would
    // add up.
    ref->Stop();
    Run(2);

    AudioSource* s = Source("shots");
    s->SetVolume(0.5f);
    s->PlayOneShot(Tone(0.5f, 0.2f), 0.5f);
    // Source volume 0.5 times shot scale 0.5.
    EXPECT_NEAR(Peak(6) / one, 0.25f, 0.01f);
    s->Stop();
    Run(2);

    // Three copies started together add up.
    s->SetVolume(1.0f);
    auto clip = Tone(0.5f, 0.2f);
    for (int i = 0; i < 3; ++i) s->PlayOneShot(clip);
    // Started in the same frame, the copies run in step, so their peaks fall on the same samples
    // and add to three times one.
    EXPECT_NEAR(Peak(6) / one, 3.0f, 0.03f);
}

TEST_F(AudioMix, ListenerFollowsTheMainCamera) {
    SceneObject* camObj = engine->CreateObject("cam");
    camObj->AddComponent<Camera>();
    AudioSource* s = Source("right", {5, 0, 0});
    s->SetClip(Tone(2.0f));
    s->SetSpatialBlend(1.0f);
    // The source is 5 away, inside the minimum distance, so roll-off takes nothing and what
    // differs between the ears is direction alone.
    s->SetMinDistance(10.0f);
    s->Play();
    Run(2);
    auto [l, r] = PeakOver(6);
    EXPECT_GT(r, l * 2.0f);  // to the camera's right

    camObj->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Run(2);
    auto [l2, r2] = PeakOver(6);
    EXPECT_GT(l2, r2 * 2.0f);  // the camera turned round: now on its left
    EXPECT_EQ(audio().listenerPosition(), camObj->transform().position());

    // With no positioned share left, neither direction nor distance may reach the ears.
    s->SetSpatialBlend(0.0f);  // flat: centred
    Run(2);
    auto [l3, r3] = PeakOver(6);
    EXPECT_NEAR(l3, r3, l3 * 0.01f);
}

TEST_F(AudioMix, GroupVolumeChangesReachPlayingSources) {
    auto group = MixerGroup::Make("Music");
    AudioSource* s = Source("music");
    s->SetOutputGroup(group);
    s->SetClip(Tone(2.0f));
    s->Play();
    Run(2);
    float full = Peak(6);
    // The volume is a plain field and nothing tells the source of the change, so the group has to
    // be read again while the clip plays.
    group->volume = 0.5f;
    Run(2);
    EXPECT_NEAR(Peak(6) / full, 0.5f, 0.01f);
}

// Two runs of the same script mix the same samples.
TEST(AudioRepeat, SameScriptSameMix) {
    // Set before the engines below are made, since each of them starts its own audio.
    AudioSystem::SetPreferredOutput(AudioOutput::Loopback);
    // Each run builds its own engine and scene, so nothing is carried over from the first to the
    // second.
    auto runOnce = [] {
        Engine engine;
        engine.CreateScene("Repeat");
        std::vector<float> out;
        // The count n is in frames of ch samples each, hence the product for the end of the range.
        AudioSystem::Get().SetMixTap([&](const float* s, int n, int ch) { out.insert(out.end(), s, s + n * ch); });
        SceneObject* o = engine.CreateObject("src");
        o->transform().SetPosition({3, 0, 4});
        auto* src = o->AddComponent<AudioSource>();
        src->SetClip(Tone(0.3f));
        src->SetSpatialBlend(0.7f);
        src->SetPitch(1.3f);
        src->Play();
        engine.RunFrames(5, kFrame);
        src->PlayOneShot(Tone(0.2f, 0.3f, 660.0f), 0.6f);
        engine.RunFrames(20, kFrame);
        return out;
    };
    std::vector<float> a = runOnce();
    std::vector<float> b = runOnce();
    // 5 + 20 engine frames, each of 800 sample frames in 2 channels: 40000 values.
    ASSERT_EQ(a.size(), static_cast<size_t>(25 * 800 * 2));
    // Compared without tolerance, which can hold only because both runs step by the same fixed
    // frame time.
    EXPECT_EQ(a, b);
}

TEST_F(AudioMix, RecordingWritesTheMixToAWavFile) {
    auto path = std::filesystem::temp_directory_path() / ("paperstitch_mix_" + std::to_string(::getpid()) + ".wav");
    ASSERT_TRUE(audio().StartRecording(path.string()));
    AudioSource* s = Source("src");
    s->SetClip(Tone(0.25f));
    s->Play();
    // 30 frames are 0.5 s, twice the length of the tone, so the second half of the file is
    // silence.
    Run(30);
    // Recording ends before the file is opened, so that the reader finds it finished.
    audio().StopRecording();

    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, kRate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 30 * 800);
    std::vector<float> data(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    std::filesystem::remove(path);
    float early = 0, late = 0;  // before 0.2 s and after 0.3 s
    for (size_t i = 0; i < data.size(); ++i) {
        // The samples are stereo pairs, so i / 2 in whole numbers is the frame: samples 0 and 1
        // share one time.
        double at = static_cast<double>(i / 2) / kRate;
        // The tone ends at 0.25 s; the stretch from 0.2 to 0.3 s around that end is left
        // unchecked.
        if (at < 0.2) early = std::max(early, std::fabs(data[i]));
        if (at > 0.3) late = std::max(late, std::fabs(data[i]));
    }
    EXPECT_GT(early, 0.1f);  // the tone
    EXPECT_EQ(late, 0.0f);   // silence after it
}

TEST_F(AudioMix, RecordingToAnUnwritablePathFailsWithOneLine) {
    Log::ClearCapture();
    // The folder does not exist, so creating the file fails whatever rights the test runs with.
    EXPECT_FALSE(audio().StartRecording("/nonexistent-dir/x.wav"));
    EXPECT_FALSE(audio().recording());
    EXPECT_EQ(Log::Count("[Audio] Cannot write the mix"), 1u);
}

}  // namespace

namespace {

// Whatever the machine has, opening the audio never prints the sound libraries' own lines: only
// the game's bracketed log lines reach the console.
TEST(AudioOpen, TryingADeviceKeepsTheConsoleToTheGameLog) {
    AudioSystem::SetPreferredOutput(AudioOutput::Device);
    ::testing::internal::CaptureStderr();
    {
        // The inner scope ends the engine before the capture is read, so lines printed at shutdown
        // are checked as well.
        Engine engine;
        AudioSystem& audio = AudioSystem::Get();
        // Device and loopback are both accepted, so the test passes on machines with and without
        // sound hardware.
        EXPECT_NE(audio.output(), AudioOutput::Silent);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // The preference outlives the engine, so it is set to loopback for the tests that run after
    // this one.
    AudioSystem::SetPreferredOutput(AudioOutput::Loopback);
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        // Text after the last newline is still checked as a line; start then moves past the end
        // and the loop stops.
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(start, end - start);
        EXPECT_TRUE(line.empty() || line.rfind("[Audio]", 0) == 0) << line;
        start = end + 1;
    }
}

}  // namespace
