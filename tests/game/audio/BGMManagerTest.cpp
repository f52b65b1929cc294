#include <gtest/gtest.h>

#include "game/audio/BGMManager.h"
#include "host/core/SceneObject.h"
#include "host/data/SceneLoader.h"
#include "tests/game/audio/SoundFixture.h"

using namespace host;
using namespace soundtest;
using game::BGMManager;

namespace {

class BgmTest : public SoundTest {
protected:
    // A manager built the way a scene builds it: fields set before its creation step.
    BGMManager* Manager(const char* name, std::shared_ptr<AudioClip> clip) {
        engine->BeginStaging();
        auto* m = SceneObject::Create(name)->AddComponent<BGMManager>();
        m->startClip = std::move(clip);
        engine->EndStaging();
        return m;
    }
    // Frames until the manager's fades are done (the start clip takes defaultFade).
    void Settle() { Frames(80); }
};

TEST_F(BgmTest, FirstManagerPersistsAndFadesItsStartClipInFromSilence) {
    auto a = Tone("a", 4.0f);
    BGMManager* m = Manager("Music", a);
    ASSERT_EQ(BGMManager::Instance(), m);
    EXPECT_TRUE(m->object().scene()->isPersistent());
    ASSERT_TRUE(m->source && m->srcA && m->srcB);
    EXPECT_FALSE(m->source->isPlaying());
    // The incoming source is the inactive one; it loops, flat.
    EXPECT_EQ(m->srcB->clip(), a);
    EXPECT_TRUE(m->srcB->isPlaying());
    EXPECT_TRUE(m->srcB->loop());
    EXPECT_FLOAT_EQ(m->srcB->spatialBlend(), 0.0f);

    Frames(33);
    float middle = Level(6);  // around 0.6 s of the 1.2 s fade
    Settle();
    float full = Level(6);
    ASSERT_GT(full, 0.2f);
    EXPECT_NEAR(middle / full, 0.5f, 0.05f);
    EXPECT_FALSE(*m->Field<bool>("useA"));  // the incoming source became the active one
    EXPECT_EQ(m->Active(), m->srcB.Get());
    EXPECT_FLOAT_EQ(*m->Field<float>("baseVolB"), 1.0f);
    EXPECT_FALSE(m->srcA->isPlaying());
}

TEST_F(BgmTest, CrossFadeIsHeardHalfAndHalfAtItsMidpoint) {
    BGMManager* m = Manager("Music", Tone("low", 4.0f, kLowHz));
    Settle();
    float lowFull = Level(6, kLowHz);
    auto high = Tone("high", 4.0f, kHighHz);
    RoutineHandle h = m->CrossFade(high, 1.0f, 1.0f, false);
    Frames(27);
    mix.clear();
    Frames(6);  // 0.45 .. 0.55 s
    float lowMid = ToneLevel(mix, kLowHz);
    float highMid = ToneLevel(mix, kHighHz);
    while (h.IsRunning()) Frames(1);
    float highFull = Level(6, kHighHz);
    EXPECT_NEAR(lowMid / lowFull, 0.5f, 0.05f);
    EXPECT_NEAR(highMid / highFull, 0.5f, 0.05f);
    EXPECT_LT(Level(6, kLowHz), 0.01f * lowFull);  // the outgoing source stopped
    EXPECT_TRUE(*m->Field<bool>("useA"));
    EXPECT_EQ(m->srcA->clip(), high);
    EXPECT_EQ(m->srcB->clip(), nullptr);
}

TEST_F(BgmTest, VolumeModelCurtainAndFades) {
    BGMManager* m = Manager("Music", Tone("a", 4.0f));
    Settle();
    AudioSource* active = m->Active();

    // The curtain is kept within 0..1; the volume is curtain × base × master.
    m->SetCurtainScale(1.7f);
    EXPECT_FLOAT_EQ(*m->Field<float>("curtainScale"), 1.0f);
    m->SetCurtainScale(-0.2f);
    EXPECT_FLOAT_EQ(*m->Field<float>("curtainScale"), 0.0f);
    m->SetCurtainScale(0.5f);
    m->masterVolume = 0.5f;
    Frames(1);  // applied every frame
    EXPECT_FLOAT_EQ(active->volume(), 0.25f);
    m->masterVolume = 1.0f;

    // Behind a closed curtain a cross-fade still runs and swaps, but nothing is heard.
    m->SetCurtainScale(0.0f);
    auto b = Tone("b", 4.0f, kHighHz);
    m->Play(b, -1.0f);
    Frames(66);  // 1.1 s: Play(clip, -1) takes defaultFade (1.2 s)
    EXPECT_FALSE(*m->Field<bool>("useA"));
    Frames(10);
    EXPECT_TRUE(*m->Field<bool>("useA"));
    EXPECT_LT(Level(6, kHighHz), 1e-4f);
    m->SetCurtainScale(1.0f);
    Frames(2);
    EXPECT_GT(Level(6, kHighHz), 0.2f);

    // FadeOut(0): silent in the frame it is called, stopped and cleared on the next.
    AudioSource* playing = m->Active();
    m->FadeOut(0.0f);
    EXPECT_FLOAT_EQ(m->GetBaseVolume(playing), 0.0f);
    EXPECT_TRUE(playing->isPlaying());
    Frames(1);
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_EQ(playing->clip(), nullptr);
}

TEST_F(BgmTest, FadeInCurrentRaisesEveryPlayingSource) {
    BGMManager* m = Manager("Music", Tone("a", 4.0f));
    Settle();
    m->srcA->SetClip(Tone("b", 4.0f, kHighHz));
    m->srcA->Play();
    m->SetBaseVolume(m->srcA.Get(), 0.2f);
    m->SetBaseVolume(m->srcB.Get(), 0.4f);
    m->SetBaseVolume(m->source.Get(), 0.9f);  // not a music source: ignored
    EXPECT_FLOAT_EQ(m->GetBaseVolume(m->source.Get()), 0.0f);
    m->FadeInCurrent(0.5f);
    Frames(40);
    EXPECT_FLOAT_EQ(*m->Field<float>("baseVolA"), 1.0f);
    EXPECT_FLOAT_EQ(*m->Field<float>("baseVolB"), 1.0f);
}

TEST_F(BgmTest, TheTemplateSourcesPlayingClipMovesToTheActiveSource) {
    engine->BeginStaging();
    SceneObject* o = SceneObject::Create("Music");
    auto* templ = o->AddComponent<AudioSource>();
    auto* m = o->AddComponent<BGMManager>();
    m->source = templ;
    m->masterVolume = 0.5f;
    engine->EndStaging();
    auto a = Tone("a", 4.0f);
    templ->SetClip(a);
    templ->SetVolume(0.25f);
    templ->Play();
    Frames(30);
    float at = templ->time();
    m->srcA = nullptr;  // made again, taking the clip over
    m->EnsureDualSources();
    EXPECT_EQ(m->srcA->clip(), a);
    EXPECT_NEAR(m->srcA->time(), at, 1e-3f);
    EXPECT_FLOAT_EQ(*m->Field<float>("baseVolA"), 0.5f);  // heard as before: 0.5 × master 0.5 = 0.25
    EXPECT_FLOAT_EQ(m->srcA->volume(), 0.25f);
    EXPECT_FALSE(templ->isPlaying());
    EXPECT_EQ(templ->clip(), nullptr);
}

// The hand-off across real scene loads: a later scene's manager gives its clip to the persistent
// one and removes itself in the same creation step.
TEST_F(BgmTest, LaterScenesHandTheirClipToThePersistentManager) {
    Content content;
    content.WriteTone("sounds/a.wav", 4.0f, kLowHz);
    content.WriteTone("sounds/b.wav", 4.0f, kHighHz);
    content.Write("project.json", R"({"buildList": ["First", "SameMusic", "NewMusic", "NoMusic"]})");
    auto scene = [](const char* clip) {
        std::string fields = clip ? std::string(R"("fields": {"startClip": ")") + clip + "\"}" : "";
        return std::string(R"({"objects": [{"name": "Music", "components": [{"type": "BGMManager", )") +
               fields + "}]}]}";
    };
    content.Write("scenes/First.json", scene("sounds/a.wav"));
    content.Write("scenes/SameMusic.json", scene("sounds/a.wav"));
    content.Write("scenes/NewMusic.json", scene("sounds/b.wav"));
    content.Write("scenes/NoMusic.json", scene(nullptr));

    auto& loader = engine->Service<SceneLoader>();
    loader.Load("First");
    Frames(1);
    BGMManager* m = BGMManager::Instance();
    ASSERT_NE(m, nullptr);
    Settle();
    AudioSource* first = m->Active();

    // The same clip goes on playing, not restarted; only its level comes back.
    first->SetTime(2.0f);
    m->SetBaseVolume(first, 0.3f);
    loader.Load("SameMusic");
    Frames(1);
    EXPECT_EQ(BGMManager::Instance(), m);
    EXPECT_EQ(engine->FindAll<BGMManager>().size(), 1u);
    EXPECT_TRUE(Log::Contains("[BGM] Handoff 'a' → persistent", LogLevel::Info));
    Frames(75);
    EXPECT_EQ(m->Active(), first);
    EXPECT_GT(first->time(), 2.0f);
    EXPECT_FLOAT_EQ(m->GetBaseVolume(first), 1.0f);

    // A new clip is cross-faded in by the persistent manager.
    loader.Load("NewMusic");
    Frames(1);
    EXPECT_TRUE(Log::Contains("[BGM] Handoff 'b' → persistent", LogLevel::Info));
    EXPECT_EQ(engine->FindAll<BGMManager>().size(), 1u);
    Settle();
    EXPECT_EQ(m->Active()->clip()->name(), "b");
    EXPECT_GT(Level(6, kHighHz), 0.2f);
    EXPECT_LT(Level(6, kLowHz), 0.01f);

    // No clip: the scene's manager goes silently and the music goes on.
    Log::ClearCapture();
    loader.Load("NoMusic");
    Frames(2);
    EXPECT_EQ(BGMManager::Instance(), m);
    EXPECT_EQ(engine->FindAll<BGMManager>().size(), 1u);
    EXPECT_FALSE(Log::Contains("[BGM]", LogLevel::Info));
    EXPECT_GT(Level(6, kHighHz), 0.2f);

    // Once the persistent manager is gone, the next scene's manager takes its place.
    const uint64_t gone = m->sequence();
    Destroy(&m->object());
    Frames(1);
    EXPECT_EQ(BGMManager::Instance(), nullptr);
    loader.Load("First");
    Frames(1);
    BGMManager* next = BGMManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->sequence(), gone);
    EXPECT_TRUE(next->object().scene()->isPersistent());
}

}  // namespace
