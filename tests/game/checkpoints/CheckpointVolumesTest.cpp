#include <gtest/gtest.h>

#include <filesystem>

#include "game/checkpoints/Checkpoint.h"
#include "game/checkpoints/CheckpointReloadTrigger.h"
#include "game/checkpoints/CheckpointRespawnDisabler.h"
#include "game/checkpoints/CheckpointService.h"
#include "game/checkpoints/Respawn.h"
#include "host/anim/Animator.h"
#include "host/audio/AudioSource.h"
#include "host/core/Log.h"
#include "host/physics/Physics.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "tests/game/checkpoints/CheckpointFixture.h"

using namespace host;
using namespace checkpointtest;
using game::Checkpoint;
using game::CheckpointReloadTrigger;
using game::CheckpointRespawnDisabler;
using game::CheckpointService;
using game::Respawn;

namespace {

// A checkpoint saves while the player stands in it, on every physics step, and the file is
// written only when the record changes.
TEST_F(CheckpointTest, ACheckpointSavesOnEveryStepInsideAndWritesTheFileOnlyOnChange) {
    MakeBox("Ground", {0, -0.5f, 0}, {20, 1, 2});
    SceneObject* player = MakePlayer({0, 0.82f, 0});
    SceneObject* volume = MakeBox("Checkpoint", {0, 1, 0}, {2, 3, 2}, true);
    SceneObject* spawn = SceneObject::Create("Spawn");
    spawn->transform().SetParent(&volume->transform(), false);
    spawn->transform().SetLocalPosition({0.5f, 6, 0});  // at height 7
    auto* cp = volume->AddComponent<Checkpoint>();
    cp->spawnPoint = &spawn->transform();
    cp->yOverride = 2.5f;
    Frames(10);
    CheckpointService* service = CheckpointService::Existing();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->last().sceneName, "Lvl");
    EXPECT_EQ(service->last().worldPosition, (Vector3{0.5f, 2.5f, 0}));
    EXPECT_EQ(service->last().yOverride, 2.5f);
    EXPECT_TRUE(Log::Contains("[Checkpoint] 存档成功：Lvl @ (0.500, 2.500, 0.000)", LogLevel::Info));
    size_t saves = Log::Count("[Checkpoint] 存档成功");
    EXPECT_GE(saves, 6u);  // 10 frames hold about 8 physics steps

    // Standing still: the same record, not written again.
    std::filesystem::remove(PrefsFile());
    Frames(10);
    EXPECT_GT(Log::Count("[Checkpoint] 存档成功"), saves);
    EXPECT_FALSE(std::filesystem::exists(PrefsFile()));
    // The carried feather moves: a new record, written.
    player->transform().Find("Feather")->SetLocalPosition({0, 0.7f, 0});
    Frames(2);
    EXPECT_TRUE(std::filesystem::exists(PrefsFile()));

    // Without a spawn point and an override: the checkpoint's own place.
    cp->spawnPoint = nullptr;
    cp->yOverride = 0;
    Frames(2);
    EXPECT_EQ(service->last().worldPosition, (Vector3{0, 1, 0}));

    // A quiet checkpoint still saves, but neither it nor the service logs the saves, and the
    // service keeps its own flag.
    cp->verbose = false;
    Log::ClearCapture();
    player->transform().Find("Feather")->SetLocalPosition({0, 0.4f, 0});
    std::filesystem::remove(PrefsFile());
    Frames(10);
    EXPECT_TRUE(std::filesystem::exists(PrefsFile()));
    EXPECT_EQ(Log::Count("[Checkpoint]"), 0u);
    EXPECT_EQ(Log::Count("[CheckpointService]"), 0u);
    EXPECT_TRUE(service->verbose);
}

// A reload volume: its delay runs in game time, `triggerOnce` fires once, a cooldown blocks
// entries until it has passed. With no checkpoint known each firing warns.
TEST_F(CheckpointTest, AReloadVolumeWaitsItsDelayAndKeepsItsLimits) {
    SceneObject* player = MakePlayer({0, 30, 0});
    player->GetComponent<RigidBody>()->SetKinematic(true);
    Collider& body = *player->GetComponent<Collider>();
    auto makeVolume = [&](float delay, bool once, float cooldown) {
        SceneObject* o = MakeBox("Fall", {0, -20, 0}, {4, 1, 2});
        auto* t = o->AddComponent<CheckpointReloadTrigger>();
        t->delaySeconds = delay;
        t->triggerOnce = once;
        t->cooldownSeconds = cooldown;
        Frames(1);
        EXPECT_TRUE(o->GetComponent<Collider>()->isTrigger());
        return t;
    };
    const char* kWarning = "[CheckpointReloadTrigger] No last checkpoint to load.";

    CheckpointReloadTrigger* delayed = makeVolume(1.0f, false, 0);
    Time::SetScale(0);
    delayed->OnTriggerEnter(body);
    Frames(120);
    EXPECT_EQ(Log::Count(kWarning), 0u);
    Time::SetScale(1);
    Frames(70);
    EXPECT_EQ(Log::Count(kWarning), 1u);

    Log::ClearCapture();
    CheckpointReloadTrigger* once = makeVolume(0, true, 0);
    once->OnTriggerEnter(body);
    once->OnTriggerEnter(body);
    EXPECT_EQ(Log::Count(kWarning), 1u);
    EXPECT_TRUE(once->consumed());

    Log::ClearCapture();
    CheckpointReloadTrigger* cooled = makeVolume(0, false, 2.0f);
    cooled->OnTriggerEnter(body);
    Frames(60);
    cooled->OnTriggerEnter(body);
    EXPECT_EQ(Log::Count(kWarning), 1u);
    Frames(120);
    cooled->OnTriggerEnter(body);
    EXPECT_EQ(Log::Count(kWarning), 2u);

    // With a checkpoint known, the volume starts the return.
    CheckpointService::Instance().SetLastCheckpoint({"Lvl", {0, 1, 0}, Quaternion::Identity(), 0});
    Log::ClearCapture();
    CheckpointReloadTrigger* ready = makeVolume(0, false, 0);
    ready->OnTriggerEnter(body);
    EXPECT_TRUE(Log::Contains("[CheckpointReloadTrigger] ReloadToLastCheckpoint() invoked.", LogLevel::Info));
}

class RespawnTest : public CheckpointTest {
protected:
    void SetUp() override {
        CheckpointTest::SetUp();
        MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 2});
        player = MakePlayer({-5, 0.82f, 0});
        body = player->GetComponent<Collider>();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* black = SceneObject::Create("Blackout");
        black->transform().SetParent(&canvas->transform(), false);
        image = black->AddComponent<UiImage>();
        image->color = Color{0, 0, 0, 0};
        black->SetActive(false);
        location = SceneObject::Create("RespawnPoint");
        location->transform().SetPosition({8, 0.82f, 0});
        cancel = MakeBox("Cancel", {20, 1, 0}, {1, 3, 2}, true);
        SceneObject* volume = MakeBox("Pit", {0, -5, 0}, {4, 1, 2}, true);
        respawn = volume->AddComponent<Respawn>();
        respawn->respawnLocation = &location->transform();
        respawn->blackoutImage = image;
        respawn->fadeTime = 0.5f;
        respawn->cancelTrigger = cancel->GetComponent<Collider>();
        respawn->debugLog = true;
        Frames(2);
        helper = cancel->GetComponent<Respawn::CancelHelper>();
    }
    SceneObject* player = nullptr;
    Collider* body = nullptr;
    UiImage* image = nullptr;
    SceneObject* location = nullptr;
    SceneObject* cancel = nullptr;
    Respawn* respawn = nullptr;
    Respawn::CancelHelper* helper = nullptr;
};

// The local respawn blacks out, teleports the player and clears again; entering while it runs
// does nothing more.
TEST_F(RespawnTest, ARespawnBlacksOutTeleportsAndClears) {
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->respawn.Get(), respawn);
    respawn->OnTriggerEnter(*body);
    EXPECT_TRUE(respawn->busy());
    EXPECT_TRUE(image->object().activeSelf());
    Frames(15);
    EXPECT_GT(image->color.a, 0.3f);
    EXPECT_LT(image->color.a, 0.9f);
    respawn->OnTriggerEnter(*body);  // while busy: nothing
    Frames(60);
    EXPECT_FALSE(respawn->busy());
    EXPECT_EQ(Log::Count("[Respawn] Teleport via Rigidbody"), 1u);
    EXPECT_NEAR(player->transform().position().x, 8.0f, 1e-3f);
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(image->object().activeSelf());
}

// The cancel volume entered during the blackout clears the screen at once, no teleport
// happens, and the respawn stays off.
TEST_F(RespawnTest, TheCancelVolumeDuringTheBlackoutStopsItForGood) {
    respawn->OnTriggerEnter(*body);
    Frames(10);
    ASSERT_GT(image->color.a, 0.0f);
    helper->OnTriggerEnter(*body);
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(image->object().activeSelf());
    EXPECT_FALSE(respawn->busy());
    EXPECT_TRUE(respawn->permanentlyDisabled());
    EXPECT_EQ(respawn->cancelFrame(), static_cast<int>(Time::FrameCount()));
    EXPECT_TRUE(Log::Contains("[Respawn] CancelTrigger hit -> Permanently disabled.", LogLevel::Info));
    Frames(60);
    EXPECT_EQ(Log::Count("[Respawn] Teleport"), 0u);
    EXPECT_LT(player->transform().position().x, 0.0f);
    respawn->OnTriggerEnter(*body);
    EXPECT_TRUE(Log::Contains("[Respawn] Permanently disabled, ignore.", LogLevel::Info));
    EXPECT_FALSE(respawn->busy());
}

// Kind names are matched without blanks and underscores, in any case; a fragment of the word
// "animator" also takes the animators of the player's hierarchy.
TEST_F(CheckpointTest, TheDisablerMatchesKindNamesNormalised) {
    EXPECT_EQ(CheckpointRespawnDisabler::Normalize("Player_Controller "), "playercontroller");
    EXPECT_EQ(CheckpointRespawnDisabler::Normalize(" player controller\t"), "playercontroller");
    SceneObject* player = MakePlayer({0, 1, 0});
    SceneObject* visual = SceneObject::Create("Visual");
    visual->transform().SetParent(&player->transform(), false);
    auto* animator = visual->AddComponent<Animator>();
    auto* source = player->AddComponent<AudioSource>();
    SceneObject* elsewhere = SceneObject::Create("Elsewhere");
    auto* otherSource = elsewhere->AddComponent<AudioSource>();
    auto* d = SceneObject::Create("Disabler")->AddComponent<CheckpointRespawnDisabler>();
    d->behaviourClassNames = {"", "   ", "Audio Source", "mat"};
    Frames(1);
    d->Apply();
    EXPECT_FALSE(source->enabled());
    EXPECT_TRUE(otherSource->enabled());  // only the player's hierarchy when there is a player
    EXPECT_FALSE(animator->enabled());    // "mat" is part of "animator"
    EXPECT_TRUE(player->GetComponent<RigidBody>()->enabled());
}

}  // namespace
