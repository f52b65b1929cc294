#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <unistd.h>

#include "app/Game.h"
#include "game/audio/AreaLoopSimple.h"
#include "game/audio/BGMManager.h"
#include "game/audio/TransformPositionMoveLoopSFX2D.h"
#include "game/flow/SceneFader.h"
#include "game/player/PlayerController.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/physics/RigidBody.h"
#include "host/render/Screen.h"

using namespace host;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

float Rms(const std::vector<float>& s, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return s.size() > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(s.size() - from))) : 0.0f;
}

// An engine on the real content and project settings, its mix kept in memory, the console quiet
// until the test ends the engine; null when the project settings do not load.
std::unique_ptr<Engine> StartGame() {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Reset();
    if (!Project::Load()) {
        Log::SetConsole(true);
        return nullptr;
    }
    Screen::SetSize(1280, 720);
    AudioSystem::SetPreferredOutput(AudioOutput::Loopback);
    return std::make_unique<Engine>();
}

// The sound pipeline's music: a loop for each kind of scene, long enough not to tire and loud
// enough to be heard, ending where it begins so that the loop has no click.
TEST(LevelMusic, EachKindOfSceneHasItsTrack) {
    Assets::UseDefaultRoots();
    for (const char* name : {"sounds/music_menu.wav", "sounds/music_level.wav", "sounds/music_story.wav"}) {
        SCOPED_TRACE(name);
        auto clip = Assets::Load<AudioClip>(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->length(), 15.0f);
        const std::vector<int16_t>& s = clip->samples();
        double sum = 0;
        for (int16_t v : s) sum += static_cast<double>(v) * v;
        EXPECT_GT(std::sqrt(sum / static_cast<double>(s.size())) / 32768.0, 0.05);
        EXPECT_LT(std::abs(s.back() - s.front()), 1200) << "the end runs into the start";
    }
}

// The levels' music as a player hears it: the first level's track fades in, goes down with the
// picture at the level's exit and comes back with the next level, carried on without a restart.
TEST(LevelMusic, TheLevelTrackIsHandedOnThroughTheExit) {
    auto engine = StartGame();
    ASSERT_NE(engine, nullptr);
    std::vector<float> mix;
    AudioSystem::Get().SetMixTap([&](const float* s, int frames, int channels) {
        for (int i = 0; i < frames * channels; ++i) mix.push_back(s[i]);
    });
    engine->Service<SceneLoader>().Load("Level1");
    engine->RunFrames(150, kFrame);

    game::BGMManager* music = game::BGMManager::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->Active(), nullptr);
    auto track = music->Active()->clip();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->name(), "music_level");
    mix.clear();
    engine->RunFrames(30, kFrame);
    const float playing = Rms(mix);
    EXPECT_GT(playing, 0.01f);

    // Into the exit: the screen and the music go down together.
    auto* player = engine->FindFirst<game::PlayerController>();
    ASSERT_NE(player, nullptr);
    player->GetComponent<RigidBody>()->SetPosition({55.2f, 0.82f, 0});
    const float before = music->Active()->time();
    bool darkAndSilent = false;
    for (int f = 0; f < 200 && !engine->FindScene("Level2"); ++f) {
        mix.clear();
        engine->RunFrames(1, kFrame);
        if (game::SceneFader::Instance() && game::SceneFader::Instance()->alpha() == 1.0f)
            darkAndSilent = Rms(mix) < 0.02f * playing;
    }
    ASSERT_NE(engine->FindScene("Level2"), nullptr);
    EXPECT_TRUE(darkAndSilent);

    // The next level's own manager handed the same track over and went; the music went on.
    engine->RunFrames(150, kFrame);
    EXPECT_EQ(game::BGMManager::Instance(), music);
    EXPECT_EQ(engine->FindAll<game::BGMManager>().size(), 1u);
    EXPECT_EQ(music->Active()->clip(), track);
    EXPECT_GT(music->Active()->time(), before);
    EXPECT_FLOAT_EQ(*music->Field<float>("curtainScale"), 1.0f);
    mix.clear();
    engine->RunFrames(30, kFrame);
    EXPECT_NEAR(Rms(mix) / playing, 1.0f, 0.35f);
    engine.reset();
    Log::SetConsole(true);
}

// From the start menu into the first level: the menu's track gives way to the level's while the
// screen is dark.
TEST(LevelMusic, TheMenuTrackGivesWayToTheLevelTrack) {
    auto engine = StartGame();
    ASSERT_NE(engine, nullptr);
    engine->Service<SceneLoader>().Load("Level0");
    engine->RunFrames(120, kFrame);
    game::BGMManager* music = game::BGMManager::Instance();
    ASSERT_NE(music, nullptr);
    AudioSource* menu = music->Active();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->clip(), nullptr);
    EXPECT_EQ(menu->clip()->name(), "music_menu");

    game::SceneFader::Go("Level1");
    for (int f = 0; f < 600 && !(engine->FindScene("Level1") && game::SceneFader::Instance()->alpha() == 0.0f); ++f)
        engine->RunFrames(1, kFrame);
    engine->RunFrames(90, kFrame);
    ASSERT_NE(engine->FindScene("Level1"), nullptr);
    EXPECT_EQ(game::BGMManager::Instance(), music);
    ASSERT_NE(music->Active()->clip(), nullptr);
    EXPECT_EQ(music->Active()->clip()->name(), "music_level");
    EXPECT_FALSE(music->Inactive()->isPlaying());
    EXPECT_FLOAT_EQ(*music->Field<float>("curtainScale"), 1.0f);
    engine.reset();
    Log::SetConsole(true);
}

// The second level's lift is heard while it travels and falls quiet while it waits at its ends.
TEST(LevelMusic, TheLiftIsHeardOnlyWhileItMoves) {
    auto engine = StartGame();
    ASSERT_NE(engine, nullptr);
    engine->Service<SceneLoader>().Load("Level2");
    engine->RunFrames(2, kFrame);
    SceneObject* lift = engine->FindByName("Lift");
    ASSERT_NE(lift, nullptr);
    auto* loop = lift->GetComponent<game::TransformPositionMoveLoopSFX2D>();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->source && loop->source->isPlaying());
    float loudest = 0.0f, quietest = 1.0f;
    for (int f = 0; f < 600; ++f) {  // two trips and their waits
        engine->RunFrames(1, kFrame);
        loudest = std::max(loudest, loop->source->volume());
        quietest = std::min(quietest, loop->source->volume());
    }
    EXPECT_FLOAT_EQ(loudest, loop->moveVolume);
    EXPECT_LT(quietest, 0.01f);
    engine.reset();
    Log::SetConsole(true);
}

// The second level's pool is heard from its banks: its water fades in as the player comes near
// and out again as the player walks away.
TEST(LevelMusic, ThePoolIsHeardFromItsBanks) {
    auto engine = StartGame();
    ASSERT_NE(engine, nullptr);
    engine->Service<SceneLoader>().Load("Level2");
    engine->RunFrames(30, kFrame);
    SceneObject* pool = engine->FindByName("PoolAmbience");
    ASSERT_NE(pool, nullptr);
    AudioSource* water = pool->GetComponent<game::AreaLoopSimple>()->loopSource();
    ASSERT_TRUE(water && water->isPlaying());
    EXPECT_FLOAT_EQ(water->volume(), 0.0f);

    auto* body = engine->FindFirst<game::PlayerController>()->GetComponent<RigidBody>();
    body->SetPosition({50.5f, 0.82f, 0});
    body->SetVelocity(Vector3::Zero());
    engine->RunFrames(90, kFrame);
    EXPECT_FLOAT_EQ(water->volume(), 0.5f);
    body->SetPosition({40.0f, 0.82f, 0});
    body->SetVelocity(Vector3::Zero());
    engine->RunFrames(120, kFrame);
    EXPECT_FLOAT_EQ(water->volume(), 0.0f);
    engine.reset();
    Log::SetConsole(true);
}

// What the executable writes with --audio-out for the first level carries its music.
TEST(LevelMusic, TheRecordedMixOfTheFirstLevelIsNotSilent) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_music_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::GameOptions o;
    o.headless = true;
    o.scene = "Level1";
    o.frames = 300;
    o.audioOut = (dir / "out.wav").string();
    o.dataDir = (dir / "data").string();
    Log::SetConsole(false);
    ASSERT_EQ(app::RunGame(o), 0);
    Log::SetConsole(true);

    std::ifstream in(o.audioOut, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The samples of the last two seconds (16-bit stereo), after the music's fade-in.
    std::vector<float> s;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        int16_t v;
        std::memcpy(&v, bytes.data() + i, 2);
        s.push_back(static_cast<float>(v) / 32768.0f);
    }
    ASSERT_GT(s.size(), static_cast<size_t>(4 * 48000));
    EXPECT_GT(Rms(s, s.size() - 4 * 48000), 0.01f);
    fs::remove_all(dir);
}

}  // namespace
