#include <gtest/gtest.h>

#include <filesystem>

#include "game/checkpoints/CheckpointRespawnDisabler.h"
#include "game/checkpoints/CheckpointService.h"
#include "game/checkpoints/SaveRecord.h"
#include "host/core/Log.h"
#include "host/data/SceneLoader.h"
#include "host/physics/Physics.h"
#include "host/render/SpriteRenderer.h"
#include "host/audio/AudioSource.h"
#include "tests/game/checkpoints/CheckpointFixture.h"

using namespace host;
using namespace checkpointtest;
using game::AttachState;
using game::CheckpointInfo;
using game::CheckpointService;
using game::SaveDTO;

namespace {

CheckpointInfo At(const char* scene, Vector3 p, float yOverride = 0.0f) {
    CheckpointInfo info;
    info.sceneName = scene;
    info.worldPosition = p;
    info.worldRotation = Quaternion::Identity();
    info.yOverride = yOverride;
    return info;
}

// The record of a checkpoint, with the carried items the player has at that moment, and the
// file written only when that text changes.
TEST_F(CheckpointTest, TheRecordHoldsTheCheckpointAndTheCarriedItemsAndIsWrittenWhenItChanges) {
    CheckpointService& service = CheckpointService::Instance();
    EXPECT_EQ(service.object().name(), "CheckpointService_DDOL");
    EXPECT_EQ(service.object().scene(), &engine->PersistentScene());
    EXPECT_EQ(&CheckpointService::Instance(), &service);

    // No player: an empty list of items.
    service.SetLastCheckpoint(At("", {0, 0, 0}));
    EXPECT_EQ(Stored(), R"({"scene":"","px":0.0,"py":0.0,"pz":0.0,"rx":0.0,"ry":0.0,"rz":0.0,"rw":1.0,)"
                        R"("yOverride":0.0,"attaches":[]})");

    MakePlayer({0, 1, 0});
    service.SetLastCheckpoint(At("Lvl", {2.5f, 1.0f / 3.0f, -0.1f}, 3.0f));
    const char* expected =
        R"({"scene":"Lvl","px":2.5,"py":0.33333334,"pz":-0.1,"rx":0.0,"ry":0.0,"rz":0.0,"rw":1.0,"yOverride":3.0,)"
        R"("attaches":[{"name":"Feather","path":"Feather","active":true,"lpx":0.25,"lpy":0.5,"lpz":0.0,)"
        R"("lrx":0.0,"lry":0.0,"lrz":0.0,"lrw":1.0,"lsx":1.0,"lsy":1.0,"lsz":1.0},)"
        R"({"name":"Heart","path":"Body/Heart","active":false,"lpx":0.0,"lpy":0.0,"lpz":0.0,)"
        R"("lrx":0.0,"lry":0.0,"lrz":0.0,"lrw":1.0,"lsx":0.5,"lsy":0.5,"lsz":1.0}]})";
    EXPECT_EQ(Stored(), expected);
    EXPECT_TRUE(Log::Contains("[CheckpointService] Snapshot 2 attachments.", LogLevel::Info));
    EXPECT_TRUE(Log::Contains("[CheckpointService] Saved last checkpoint to disk.", LogLevel::Info));
    ASSERT_TRUE(std::filesystem::exists(PrefsFile()));
    // The file holds the same text, and reads back to the same floats.
    Prefs fromDisk(PrefsFile());
    EXPECT_EQ(fromDisk.GetString(CheckpointService::SAVE_KEY), expected);
    CheckpointInfo back;
    ASSERT_TRUE(service.TryLoadFromDisk(back));
    EXPECT_EQ(back.worldPosition.y, 1.0f / 3.0f);
    EXPECT_EQ(back.worldPosition.z, -0.1f);
    ASSERT_EQ(service.snapshotFromDisk().size(), 2u);
    EXPECT_EQ(service.snapshotFromDisk()[1].path, "Body/Heart");

    // The same record again is not written again; a changed one is.
    std::filesystem::remove(PrefsFile());
    service.SetLastCheckpoint(At("Lvl", {2.5f, 1.0f / 3.0f, -0.1f}, 3.0f));
    EXPECT_FALSE(std::filesystem::exists(PrefsFile()));
    service.SetLastCheckpoint(At("Lvl", {2.75f, 1.0f / 3.0f, -0.1f}, 3.0f));
    EXPECT_TRUE(std::filesystem::exists(PrefsFile()));

    // A cleared record is gone from the file too, while the checkpoint stays known.
    service.ClearSave();
    EXPECT_FALSE(service.HasSave());
    EXPECT_FALSE(Prefs(PrefsFile()).HasKey(CheckpointService::SAVE_KEY));
    EXPECT_TRUE(service.hasLast());
    EXPECT_TRUE(Log::Contains("[CheckpointService] Cleared saved checkpoint.", LogLevel::Info));
}

// Only what the service writes is a usable record; anything else is no save at all, and the
// continue changes nothing.
TEST_F(CheckpointTest, ARecordThatIsNotWhatTheServiceWroteIsNoSave) {
    const std::string good =
        R"({"scene":"Lvl","px":1.0,"py":2.0,"pz":0.0,"rx":0.0,"ry":0.0,"rz":0.0,"rw":1.0,"yOverride":0.0,)"
        R"("attaches":[{"name":"Feather","path":"Feather","active":true,"lpx":0.0,"lpy":0.0,"lpz":0.0,)"
        R"("lrx":0.0,"lry":0.0,"lrz":0.0,"lrw":1.0,"lsx":1.0,"lsy":1.0,"lsz":1.0}]})";
    SaveDTO dto;
    ASSERT_TRUE(game::ReadSaveRecord(good, dto));
    EXPECT_EQ(game::WriteSaveRecord(dto), good);

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    std::string deep = R"({"scene":"Lvl","px":)" + std::string(600, '[') + "1" + std::string(600, ']') + "}";
    const std::pair<std::string, const char*> bad[] = {
        {good.substr(0, good.size() / 2), "truncated"},
        {"", "empty"},
        {"not json", "not JSON"},
        {replaced(R"("px":1.0)", R"("px":"1.0")"), "a number written as text"},
        {replaced(R"("active":true)", R"("active":1)"), "a number for a flag"},
        {replaced(R"("scene":"Lvl")", R"("scene":7)"), "a number for the scene"},
        {replaced(R"("px":1.0,)", ""), "a member missing"},
        {replaced(R"("lsz":1.0)", R"("lsz":1.0,"extra":1)"), "an unknown member"},
        {replaced(R"("px":1.0)", R"("px":1e39)"), "a number beyond the floats"},
        {replaced(R"("px":1.0)", R"("px":2e7)"), "a position far outside any level"},
        {replaced(R"("rw":1.0)", R"("rw":5.0)"), "a rotation that is not one"},
        {replaced(R"("attaches":[)", R"("attaches":[[],)"), "an item that is not an object"},
        {replaced(R"("Lvl")", "\"L\xff\xfevl\""), "not UTF-8"},
        {deep, "nested deeper than any record"},
        {"[" + good + "]", "not an object"},
    };
    CheckpointService& service = CheckpointService::Instance();
    for (const auto& [text, what] : bad) {
        SCOPED_TRACE(what);
        SaveDTO untouched;
        untouched.scene = "kept";
        EXPECT_FALSE(game::ReadSaveRecord(text, untouched));
        EXPECT_EQ(untouched.scene, "kept");
        Prefs::Shared().SetString(CheckpointService::SAVE_KEY, text);
        Log::ClearCapture();
        EXPECT_TRUE(service.HasSave());
        EXPECT_FALSE(service.ContinueFromDisk(0.1f, 0.1f));
        // That one line, and no other.
        ASSERT_EQ(Log::Captured().size(), 1u) << Log::Captured().back().text.substr(0, 200);
        EXPECT_EQ(Log::Captured()[0].text, "[CheckpointService] No saved checkpoint on disk.");
        EXPECT_EQ(Log::Captured()[0].level, LogLevel::Warning);
        EXPECT_FALSE(service.hasLast());
        EXPECT_TRUE(service.snapshotFromDisk().empty());
        EXPECT_FALSE(engine->LoadPending());
    }
    // Records the service could have written, of a scene the game cannot load: no save either,
    // with the same one line (however long the name).
    const std::string outside[] = {replaced(R"("scene":"Lvl")", R"("scene":"NoSuchScene")"),
                                   replaced(R"("scene":"Lvl")", "\"scene\":\"" + std::string(10 << 20, 'L') + "\"")};
    for (const std::string& text : outside) {
        Prefs::Shared().SetString(CheckpointService::SAVE_KEY, text);
        Log::ClearCapture();
        EXPECT_FALSE(service.ContinueFromDisk(0.1f, 0.1f));
        ASSERT_EQ(Log::Captured().size(), 1u) << Log::Captured().back().text.substr(0, 200);
        EXPECT_EQ(Log::Captured()[0].text, "[CheckpointService] No saved checkpoint on disk.");
        EXPECT_FALSE(service.hasLast());
        EXPECT_TRUE(service.snapshotFromDisk().empty());
        EXPECT_FALSE(engine->LoadPending());
    }
    // An empty scene name is a record, but no save: HasSave says yes, the continue no.
    Prefs::Shared().SetString(CheckpointService::SAVE_KEY, replaced(R"("scene":"Lvl")", R"("scene":"")"));
    EXPECT_TRUE(service.HasSave());
    EXPECT_FALSE(service.ContinueFromDisk(0.1f, 0.1f));
    EXPECT_TRUE(service.snapshotFromDisk().empty());
    // A return with no checkpoint at all.
    Log::ClearCapture();
    EXPECT_FALSE(service.ReloadToLastCheckpoint(0.1f, 0.1f));
    EXPECT_TRUE(Log::Contains("[CheckpointService] No checkpoint.", LogLevel::Warning));
}

// The placement: the override height exactly, else the ground below within reach (the ray
// starts 2 above the saved point and is 14 long), else the saved height.
TEST_F(CheckpointTest, ThePlayerIsPlacedOnTheGroundBelowOrAtTheOverrideHeight) {
    SceneObject* player = MakePlayer({-30, 1, 0});
    SceneObject* ground = MakeBox("Ground", {0, 0, 0}, {4, 1, 2});
    Frames(1);
    CheckpointService& service = CheckpointService::Instance();
    const float top = 0.5f;
    const float c = Physics::DefaultContactOffset();
    const float standing = top + c + 0.81f;  // the bottom of the box rests on the ground
    struct Case {
        float savedY, yOverride, expectedY;
        const char* what;
    } cases[] = {
        {top + 5.0f, 3.0f, 3.0f, "an override of 3 is the exact height, with no ray cast"},
        {top + 5.0f, 0.0f, standing, "an override of 0 is none: on the ground"},
        {top + 12.0f, 0.0f, standing, "ground 12 below is found"},
        {top - 1.5f, 0.0f, standing, "ground up to 2 above the saved point is found"},
        {top + 12.5f, 0.0f, top + 12.5f, "ground 12.5 below is out of reach: the saved height"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        player->transform().SetPosition({-30, 1, 0});
        Physics::SyncTransforms();
        service.PlacePlayerSafely(player->transform(), At("Lvl", {0.5f, k.savedY, 0}, k.yOverride));
        EXPECT_NEAR(player->transform().position().y, k.expectedY, 1e-4f);
        EXPECT_EQ(player->transform().position().x, 0.5f);
        EXPECT_EQ(player->GetComponent<RigidBody>()->velocity(), Vector3{});
        EXPECT_FALSE(player->GetComponent<RigidBody>()->isKinematic());
    }
    EXPECT_TRUE(Log::Contains("[CheckpointService] Warp -> (0.500, 3.000, 0.000)", LogLevel::Info));
    // The player's own collider is not taken for ground: placed at its own spot, it lands on the
    // ground below it, not on itself.
    player->transform().SetPosition({0.5f, 4, 0});
    Physics::SyncTransforms();
    service.PlacePlayerSafely(player->transform(), At("Lvl", {0.5f, 4, 0}));
    EXPECT_NEAR(player->transform().position().y, standing, 1e-4f);
    (void)ground;
}

// Carried items by path (exact letter case) and by name (any case, depth first with later
// children first).
TEST_F(CheckpointTest, CarriedItemsAreFoundByPathThenByName) {
    SceneObject* player = MakePlayer({0, 1, 0});
    Transform& root = player->transform();
    Transform* heart = root.Find("Body/Heart");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(CheckpointService::GetPath(root, *heart), "Body/Heart");
    EXPECT_EQ(CheckpointService::GetPath(root, root), "");
    EXPECT_EQ(CheckpointService::FindChildByPath(root, "Body/Heart"), heart);
    EXPECT_EQ(CheckpointService::FindChildByPath(root, "body/Heart"), nullptr);
    EXPECT_EQ(CheckpointService::FindChildByPath(root, ""), nullptr);
    EXPECT_EQ(CheckpointService::FindChildByPath(root, "Body//Heart"), nullptr);
    EXPECT_EQ(CheckpointService::FindChildByNameRecursive(root, "hEART"), heart);
    EXPECT_EQ(CheckpointService::FindChildByNameRecursive(root, "player"), &root);

    // A second Heart, a later direct child: depth first takes later children first.
    SceneObject* second = SceneObject::Create("Heart");
    second->transform().SetParent(&root, false);
    EXPECT_EQ(CheckpointService::FindChildByNameRecursive(root, "Heart"), &second->transform());
    CheckpointService& service = CheckpointService::Instance();
    service.SetLastCheckpoint(At("Lvl", {0, 1, 0}));
    ASSERT_EQ(service.snapshot().size(), 2u);
    EXPECT_EQ(service.snapshot()[1].path, "Heart");
    second->transform().SetParent(nullptr, false);
    Destroy(second);
    Frames(1);

    // Saved at Body/Heart, now at Body/heart: the name finds it; a missing item is skipped.
    heart->object().SetName("heart");
    AttachState saved;
    saved.name = "Heart";
    saved.path = "Body/Heart";
    saved.active = true;
    saved.localPos = {1, 2, 3};
    AttachState gone = saved;
    gone.name = gone.path = "Backpack";
    service.RestoreAttachments(root, {saved, gone});
    EXPECT_TRUE(heart->object().activeSelf());
    EXPECT_EQ(heart->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(Log::Contains("[CheckpointService] Restored 1/2 attachments.", LogLevel::Info));
}

// A return: the scene reloads through the fader, and once it has loaded the player stands at
// the checkpoint with its carried items as saved, the disablers have run, the event is raised.
TEST_F(CheckpointTest, AReturnReloadsTheSceneAndPutsThePlayerBackWithItsItems) {
    content->Write("scenes/Lvl.json", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 2]}}]},
        {"name": "Player", "tag": "Player", "position": [-8, 0.82, 0], "components": [
            {"type": "RigidBody", "fields": {"freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
            {"type": "BoxCollider", "fields": {"size": [0.7, 1.62, 0.5]}},
            {"type": "SpriteRenderer"}, {"type": "AudioSource"}],
         "children": [{"name": "Feather", "position": [0.2, 0.4, 0]}, {"name": "Backpack", "active": false}]},
        {"name": "bird_01"}, {"name": "BlueBIRD"}, {"name": "Birch"},
        {"name": "Disabler", "components": [{"type": "CheckpointRespawnDisabler", "fields": {
            "objectNames": [" Bird ", "  "], "behaviourClassNames": ["audio_source "]}}]}]})");
    content->Write("scenes/Other.json", R"({"objects": [{"name": "Nothing"}]})");
    SceneLoader::Current().Load("Lvl");
    Frames(2);
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    // The player carries the feather moved and the backpack shown when the checkpoint saves.
    player->transform().Find("Feather")->SetLocalPosition({0.3f, 0.6f, 0});
    player->transform().Find("Backpack")->object().SetActive(true);
    CheckpointService& service = CheckpointService::Instance();
    service.SetLastCheckpoint(At("Lvl", {3, 0.82f, 0}));
    int raised = 0;
    CheckpointService::OnCheckpointRespawned.Add([&] { ++raised; });

    ASSERT_TRUE(service.ReloadToLastCheckpoint(0.05f, 0.05f));
    for (int i = 0; i < 120 && raised == 0; ++i) Frames(1);
    ASSERT_EQ(raised, 1);
    SceneObject* back = engine->FindWithTag("Player");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, player);
    EXPECT_NEAR(back->transform().position().x, 3.0f, 1e-5f);
    EXPECT_TRUE(Log::Contains("[CheckpointService] Warp -> (3.000, 0.820, 0.000)", LogLevel::Info));
    EXPECT_NEAR(back->transform().position().y, 0.82f, 0.01f);
    EXPECT_EQ(back->transform().Find("Feather")->localPosition(), (Vector3{0.3f, 0.6f, 0}));
    EXPECT_TRUE(back->transform().Find("Backpack")->object().activeSelf());
    EXPECT_TRUE(service.snapshot().empty());
    // The disabler: objects whose names hold "bird" in any case, and the player's sound source;
    // the sprite hidden for the warp shows again.
    EXPECT_FALSE(engine->FindByName("bird_01", true)->activeSelf());
    EXPECT_FALSE(engine->FindByName("BlueBIRD", true)->activeSelf());
    EXPECT_TRUE(engine->FindByName("Birch", true)->activeSelf());
    EXPECT_FALSE(back->GetComponent<AudioSource>()->enabled());
    EXPECT_TRUE(back->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(Log::Contains("[CheckpointService] Restored 2/2 attachments.", LogLevel::Info));

    // A scene that is not the checkpoint's: no placement, the snapshot emptied.
    service.SetLastCheckpoint(At("Lvl", {5, 0.82f, 0}));
    ASSERT_TRUE(service.ReloadToLastCheckpoint(0.05f, 0.05f));
    SceneLoader::Current().Load("Other");
    for (int i = 0; i < 120 && !Log::Contains("Scene mismatch", LogLevel::Warning); ++i) Frames(1);
    EXPECT_TRUE(Log::Contains("[CheckpointService] Scene mismatch, skip.", LogLevel::Warning));
    EXPECT_EQ(raised, 1);
}

// After a continue, a save refills the snapshot but not the record's items; once a warp has
// emptied the snapshot, the next return restores the items read at the continue.
TEST_F(CheckpointTest, TheItemsReadAtAContinueAreRestoredByLaterReturns) {
    SceneObject* player = MakePlayer({0, 1, 0});
    Frames(1);
    CheckpointService& service = CheckpointService::Instance();
    service.SetLastCheckpoint(At("Lvl", {0, 1, 0}));
    // As if a new run of the game: the service knows nothing but the record.
    Destroy(&service.object());
    Frames(1);
    CheckpointService& fresh = CheckpointService::Instance();
    ASSERT_TRUE(fresh.ContinueFromDisk(0.05f, 0.05f));
    EXPECT_TRUE(Log::Contains("[CheckpointService] Prime 2 attachments for continue.", LogLevel::Info));
    EXPECT_EQ(fresh.last().sceneName, "Lvl");
    fresh.SetLastCheckpoint(At("Lvl", {1, 1, 0}));
    EXPECT_EQ(fresh.snapshotFromDisk().size(), 2u);
    fresh.OnSceneLoaded(engine->ActiveScene(), LoadMode::Single);  // the warp empties the snapshot
    EXPECT_TRUE(fresh.snapshot().empty());
    Log::ClearCapture();
    ASSERT_TRUE(fresh.ReloadToLastCheckpoint(0.05f, 0.05f));
    EXPECT_TRUE(Log::Contains("[CheckpointService] Loaded 2 attachment snapshots from disk.", LogLevel::Info));
    (void)player;
}

// A record with no carried items primes nothing: the return snapshots the items of the player
// in the scene that is current when it starts (the menu scene, when continuing).
TEST_F(CheckpointTest, ARecordWithoutItemsTakesThemFromTheCurrentScene) {
    Prefs::Shared().SetString(CheckpointService::SAVE_KEY,
                              R"({"scene":"Lvl","px":1.0,"py":2.0,"pz":0.0,"rx":0.0,"ry":0.0,"rz":0.0,"rw":1.0,)"
                              R"("yOverride":0.0,"attaches":[]})");
    MakePlayer({0, 1, 0});
    CheckpointService& service = CheckpointService::Instance();
    ASSERT_TRUE(service.ContinueFromDisk(0.05f, 0.05f));
    EXPECT_TRUE(service.snapshotFromDisk().empty());
    EXPECT_FALSE(Log::Contains("Prime", LogLevel::Info));
    EXPECT_TRUE(Log::Contains("[CheckpointService] Snapshot 2 attachments.", LogLevel::Info));
    EXPECT_EQ(service.snapshot().size(), 2u);
}

}  // namespace
