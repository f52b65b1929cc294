// The host-side playback state (isPlaying, time) against the clock, and the device following it.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

using namespace host;
using namespace audiotest;

namespace {

// One playback run and the frame at which it must end. At 60 frames per second a clip lasts length
// / pitch × 60 frames: 0.5 s at pitch 1.5 is 20 frames, so 19 is the last after which it still
// plays.
struct Timeline {
    const char* name;
    float length;  // seconds
    float pitch;
    bool loop;
    int lastPlayingFrame;  // isPlaying holds after this many frames and not after one more (-1: looping)
};

// GoogleTest finds this by the argument type and prints the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const Timeline& t, std::ostream* os) { *os << t.name; }

class PlaybackTimeline : public AudioTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(PlaybackTimeline, StopsAfterLengthOverPitchAndTheDeviceAgrees) {
    const Timeline& c = GetParam();
    AudioSource* s = Source("src");
    s->SetClip(Tone(c.length));
    s->SetPitch(c.pitch);
    s->SetLoop(c.loop);
    s->Play();
    ASSERT_TRUE(s->isPlaying());
    // A clip that ends is followed one frame past its last playing one. A looping clip gets 90
    // frames, 1.5 s, in which the 0.3 s clip at pitch 2 goes round ten times.
    int frames = c.lastPlayingFrame >= 0 ? c.lastPlayingFrame + 1 : 90;
    for (int f = 1; f <= frames; ++f) {
        Run(1);
        bool expected = c.lastPlayingFrame < 0 || f <= c.lastPlayingFrame;
        ASSERT_EQ(s->isPlaying(), expected) << "frame " << f;
        // The host's state and the device have to change on the same frame, so neither may run
        // ahead of the other.
        ASSERT_EQ(audio().DevicePlaying(*s), expected) << "frame " << f;
        if (expected) {
            // Clip time moves by frame time times pitch and wraps at the clip's length: for 0.3 s
            // at pitch 2, frame 10 gives 0.333, which wraps to 0.033.
            double t = std::fmod(f * static_cast<double>(kFrame) * c.pitch, c.length);
            ASSERT_NEAR(s->time(), t, 1e-4) << "frame " << f;
        } else {
            EXPECT_EQ(s->time(), 0.0f);
        }
    }
}

// The names become part of the test names, where GoogleTest takes letters, digits and underscores
// but no spaces.
INSTANTIATE_TEST_SUITE_P(Audio, PlaybackTimeline,
                         ::testing::Values(Timeline{"plain", 0.5f, 1.0f, false, 29},
                                           Timeline{"double_pitch", 0.5f, 2.0f, false, 14},
                                           Timeline{"pitch_one_and_a_half", 0.5f, 1.5f, false, 19},
                                           Timeline{"half_pitch", 0.25f, 0.5f, false, 29},
                                           Timeline{"looping", 0.4f, 1.0f, true, -1},
                                           Timeline{"looping_fast", 0.3f, 2.0f, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

using AudioPlayback = AudioTest;

// Plays the audio source of its object from its creation step.
class StartsMusic : public Component {
    HOST_COMPONENT(StartsMusic, Component)
    void OnCreate() override {
        // The source is used without a null check, so the object must already have one when this
        // step runs; the test that uses this class arranges that with staging.
        auto* s = GetComponent<AudioSource>();
        s->SetClip(Tone(1.0f));
        s->Play();
    }
};
HOST_REGISTER_COMPONENT(StartsMusic, 0) {}

TEST_F(AudioPlayback, OneShotsOverlapAndDoNotCountAsTheClip) {
    AudioSource* s = Source("src");
    auto shot = Tone(0.2f);
    s->PlayOneShot(shot);
    Run(3);
    s->PlayOneShot(shot, 0.5f);
    // A one-shot is not the source's own clip, so it leaves isPlaying false.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 2);
    Run(9);  // the first (0.2 s = 12 frames) has ended, the second not
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    // The second shot started after frame 3, so it ends at frame 15.
    Run(3);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioPlayback, StopEndsClipAndOneShotsAndPlayRestarts) {
    AudioSource* s = Source("src");
    s->SetClip(Tone(1.0f));
    s->Play();
    s->PlayOneShot(Tone(1.0f));
    Run(30);
    // Restarting the clip leaves the one-shot alone: after 30 frames it has half of its second
    // left and is still counted.
    s->Play();  // a playing clip restarts from its start
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    // The source's own state changes at once with Stop; the device is asked after one more frame.
    Run(1);
    EXPECT_FALSE(audio().DevicePlaying(*s));
    EXPECT_EQ(Peak(2), 0.0f);
}

TEST_F(AudioPlayback, PlayStartsFromTheTimeSetWhileStopped) {
    AudioSource* s = Source("src");
    s->SetClip(Tone(0.5f));
    s->SetTime(0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->Play();
    // From 0.25 s on, a 0.5 s clip has 15 frames left: it still plays after 14 and has ended after
    // one more.
    Run(14);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25 + 14 * kFrame, 1e-4);
    Run(1);
    EXPECT_FALSE(s->isPlaying());
    // Seeking while playing moves the clip and the device alike.
    s->Play();
    Run(6);
    // The seek leaves 0.05 s, which is 3 frames. Without it the clip would stand at 0.15 s after
    // those frames and still be playing.
    s->SetTime(0.45f);
    Run(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(audio().DevicePlaying(*s));
}

TEST_F(AudioPlayback, SettingsAreKeptInRange) {
    AudioSource* s = Source("src");
    s->SetVolume(1.5f);
    // A negative pitch does not play backwards; it is raised to the lowest pitch allowed.
    s->SetPitch(-2.0f);
    s->SetSpatialBlend(3.0f);
    s->SetPriority(900);
    EXPECT_EQ(s->volume(), 1.0f);
    EXPECT_EQ(s->pitch(), AudioSource::kMinPitch);
    EXPECT_EQ(s->spatialBlend(), 1.0f);
    EXPECT_EQ(s->priority(), 256);
    // The clip is set before the time, as its length is the upper limit: 5 s becomes 0.2 s.
    s->SetClip(Tone(0.2f));
    s->SetTime(5.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.2f);
}

TEST_F(AudioPlayback, ChangingTheClipStopsIt) {
    AudioSource* s = Source("src");
    s->SetClip(Tone(1.0f));
    s->Play();
    Run(2);
    // Another clip of the same length: playback stops, it does not carry on in the new clip.
    s->SetClip(Tone(1.0f));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioPlayback, PlayOnCreationPlaysWhenEnabledAndDisablingStops) {
    SceneObject* o = engine->CreateObject("auto");
    // Kept inactive while it is set up, so that the clip and the loop flag are in place when the
    // source is first enabled. Play on creation is not set here and so is on by default.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(Tone(1.0f));
    s->SetLoop(true);
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->PlayOneShot(Tone(1.0f));
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioPlayback, PlaysFromAnotherComponentsCreationBeforeItsOwnEnable) {
    // Staging holds the creation steps back until both components are on the object. Without it
    // StartsMusic would look for the source before it had been added.
    engine->BeginStaging();
    SceneObject* o = engine->CreateObject("band");
    o->AddComponent<StartsMusic>();  // created first: its creation runs before the source's enable
    o->AddComponent<AudioSource>()->SetPlayOnCreation(false);
    engine->EndStaging();
    EXPECT_TRUE(o->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(AudioPlayback, DisabledSourceWarnsOnceAndStaysSilent) {
    AudioSource* s = Source("quiet");
    s->SetClip(Tone(1.0f));
    s->SetEnabled(false);
    // Cleared after disabling, so the count covers the two refused calls below, which together may
    // log one line.
    Log::ClearCapture();
    s->Play();
    s->PlayOneShot(Tone(1.0f));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Log::Count("[AudioSource] \"quiet\" cannot play"), 1u);
}

TEST_F(AudioPlayback, DestroyingTheObjectEndsItsVoices) {
    AudioSource* s = Source("src");
    s->SetClip(Tone(1.0f));
    s->Play();
    s->PlayOneShot(Tone(1.0f));
    Run(1);
    // The source goes with its object, so the checks after this ask the audio system and do not
    // touch s again.
    engine->Destroy(&s->object());
    Run(1);
    EXPECT_EQ(audio().activeVoices(), 0);
    EXPECT_EQ(audio().audibleVoices(), 0);
    EXPECT_EQ(Peak(2), 0.0f);
}

TEST_F(AudioPlayback, LowPrioritySoundYieldsItsVoiceAndComesBack) {
    // With a single voice, two sounds can never be heard at once and priority has to decide. A
    // lower number is more important: 10 takes the voice from 200, and 250 cannot take it from 10.
    audio().SetVoiceLimit(1);
    AudioSource* low = Source("low");
    low->SetPriority(200);
    low->SetClip(Tone(1.0f));
    low->Play();
    Run(1);
    ASSERT_TRUE(audio().DevicePlaying(*low));

    AudioSource* high = Source("high");
    high->SetPriority(10);
    high->SetClip(Tone(0.25f));
    high->Play();
    Run(1);
    EXPECT_TRUE(audio().DevicePlaying(*high));
    EXPECT_FALSE(audio().DevicePlaying(*low));
    EXPECT_TRUE(low->isPlaying());  // its state goes on unheard

    // A less important newcomer gets nothing while the voice is taken.
    AudioSource* other = Source("other");
    other->SetPriority(250);
    other->SetClip(Tone(1.0f));
    other->Play();
    Run(1);
    EXPECT_FALSE(audio().DevicePlaying(*other));

    Run(14);  // the important clip (15 frames) has ended
    EXPECT_FALSE(high->isPlaying());
    // One more frame after the important clip has ended, and the waiting source has the voice
    // again.
    Run(1);
    EXPECT_TRUE(audio().DevicePlaying(*low));
    // All 18 frames since low started count (1 + 1 + 1 + 14 + 1), those it spent without a voice
    // included, so it returns where it would have been anyway.
    EXPECT_NEAR(low->time(), 18 * kFrame, 1e-4);
}

TEST_F(AudioPlayback, PlayingSourcesListsOwnClipsInCreationOrder) {
    AudioSource* a = Source("a");
    AudioSource* b = Source("b");
    AudioSource* c = Source("c");
    for (AudioSource* s : {a, b, c}) s->SetClip(Tone(1.0f));
    // Started in the order c, a but listed as a, c; b plays nothing but a one-shot and so is left
    // out.
    c->Play();
    a->Play();
    b->PlayOneShot(Tone(1.0f));
    EXPECT_EQ(audio().PlayingSources(), (std::vector<AudioSource*>{a, c}));
}

}  // namespace
