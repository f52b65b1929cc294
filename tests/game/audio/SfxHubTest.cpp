/*
 * Checks the shared hub that plays one-shot sounds from a pool of audio sources. The tests start
 * sounds through the static PlayAt, which brings the hub into being when needed, and step fixed
 * frames until sources come back. Loudness is measured in the mix, while placement, pitch and
 * pooling are read from the hub and its sources. The pool holds idle sources only, so sourceCount
 * minus the pool size is the number in use.
 */
#include <gtest/gtest.h>

#include "game/audio/SfxHub.h"
#include "host/core/SceneObject.h"
#include "host/data/SceneLoader.h"
#include "tests/game/audio/SoundFixture.h"

using namespace host;
using namespace soundtest;
using game::SfxHub;

namespace {

using SfxHubTest = SoundTest;

// Passing false leaves the sound unpositioned, so its level in the mix reflects the volume alone.
void PlayFlat(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f, float pitch = 1.0f) {
    SfxHub::PlayAt(clip, {}, volume, false, 20.0f, nullptr, pitch);
}

TEST_F(SfxHubTest, TheStartUpHookMakesOnePersistentHub) {
    engine->Service<SceneLoader>().RunStartupHooks();
    SfxHub* hub = SfxHub::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->object().name(), "SFX_Hub");
    EXPECT_TRUE(hub->object().scene()->isPersistent());
    SfxHub::Install();
    EXPECT_EQ(engine->FindAll<SfxHub>().size(), 1u);
}

TEST_F(SfxHubTest, ASoundIsHeardAtTheSquareOfItsClampedVolume) {
    auto clip = Tone("hit", 0.3f);
    PlayFlat(clip, 1.0f);
    float full = Level(6);
    ASSERT_GT(full, 0.2f);
    // With the six measured frames this makes 0.6 s, well past the 0.3 s clip, so no tail leaks
    // into the next measurement.
    Frames(30);
    const struct {
        float volume01, heard;
    } cases[] = {{0.5f, 0.25f}, {1.4f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        PlayFlat(clip, c.volume01);
        EXPECT_NEAR(Level(6) / full, c.heard, 0.01f) << "volume01 " << c.volume01;
        Frames(30);
    }
}

TEST_F(SfxHubTest, PositionedSoundsUseALinearRollOffFromHalfAUnit) {
    // The pitch of 5 is above the upper limit and ends up as 3.
    SfxHub::PlayAt(Tone("hit", 0.3f), {3, 1, 0}, 0.8f, true, 12.0f, nullptr, 5.0f);
    SfxHub* hub = SfxHub::Instance();
    ASSERT_NE(hub, nullptr);
    AudioSource* s = hub->object().GetComponentInChildren<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform().position(), (Vector3{3, 1, 0}));
    EXPECT_FLOAT_EQ(s->spatialBlend(), 1.0f);
    EXPECT_EQ(s->rollOff(), RollOff::Linear);
    EXPECT_FLOAT_EQ(s->minDistance(), 0.5f);
    EXPECT_FLOAT_EQ(s->maxDistance(), 12.0f);
    EXPECT_FLOAT_EQ(s->pitch(), 3.0f);
    EXPECT_EQ(s->oneShotsPlaying(), 1);
}

TEST_F(SfxHubTest, SourcesReturnToThePoolInTheOrderTheyFinish) {
    // The first sound runs from frame 0 to 30 and the second from 10 to 40. The checks at frames
    // 32 and 44 therefore find one and then two sources back, in that order.
    auto clip = Tone("hit", 0.5f);  // 30 frames
    PlayFlat(clip);
    SfxHub* hub = SfxHub::Instance();
    Frames(10);
    PlayFlat(clip);  // the first still plays: a second source
    EXPECT_EQ(hub->sourceCount(), 2);
    EXPECT_TRUE(hub->pool().empty());
    Frames(22);
    ASSERT_EQ(hub->pool().size(), 1u);
    AudioSource* first = hub->pool()[0].Get();
    Frames(12);
    ASSERT_EQ(hub->pool().size(), 2u);
    EXPECT_EQ(hub->pool()[0].Get(), first);

    PlayFlat(clip);  // reuses the one that came back first
    EXPECT_EQ(hub->sourceCount(), 2);
    ASSERT_EQ(hub->pool().size(), 1u);
    EXPECT_NE(hub->pool()[0].Get(), first);
    EXPECT_EQ(first->oneShotsPlaying(), 1);
}

TEST_F(SfxHubTest, SlowPitchIsRaisedAndHoldsItsSourceForTheLongerSound) {
    PlayFlat(Tone("hit", 0.1f), 1.0f, 0.1f);  // pitch 0.25: 0.4 s
    SfxHub* hub = SfxHub::Instance();
    AudioSource* s = hub->object().GetComponentInChildren<AudioSource>();
    EXPECT_FLOAT_EQ(s->pitch(), 0.25f);
    // A 0.1 s clip at pitch 0.25 lasts 0.4 s, or 24 frames: the source is still out at 22 and back
    // by 26.
    Frames(22);
    EXPECT_TRUE(hub->pool().empty());
    Frames(4);
    EXPECT_EQ(hub->pool().size(), 1u);
}

TEST_F(SfxHubTest, WhilePausedSourcesStayOutAndNewSoundsTakeNewOnes) {
    auto clip = Tone("hit", 0.1f);
    PlayFlat(clip);
    SfxHub* hub = SfxHub::Instance();
    Time::SetScale(0.0f);
    // Each round lasts 0.5 s, five times the clip, yet at time scale 0 no source returns. Every
    // new sound adds one: 1 + 3 = 4.
    for (int i = 0; i < 3; ++i) {
        Frames(30);
        PlayFlat(clip);
    }
    EXPECT_EQ(hub->sourceCount(), 4);
    EXPECT_TRUE(hub->pool().empty());
    Time::SetScale(1.0f);
    Frames(10);
    EXPECT_EQ(hub->pool().size(), 4u);
    PlayFlat(nullptr);  // no clip: nothing
    EXPECT_EQ(hub->pool().size(), 4u);
}

}  // namespace
