// Set-up of the checkpoint tests: an engine with a content folder of the test's own (project
// with tags and a build list, scene files written by the test) and a data folder of its own, so
// the preferences file the service writes is the test's.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/checkpoints/CheckpointService.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/Screen.h"
#include "tests/game/audio/SoundFixture.h"
#include "tests/game/GameScene.h"

namespace checkpointtest {

using gametest::kFrame;

class CheckpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetConsole(false);
        host::Log::ClearCapture();
        host::AudioSystem::SetPreferredOutput(host::AudioOutput::Loopback);
        host::Screen::SetSize(1280, 720);
        data = std::make_unique<soundtest::DataFolderScope>("checkpoint");
        dataDir = data->dir();
        content = std::make_unique<soundtest::Content>();
        content->Write("project.json", R"({"tags": ["Player"], "buildList": ["Lvl", "Other"]})");
        engine = std::make_unique<host::Engine>();
        engine->CreateScene("Lvl");
        game::CheckpointService::OnCheckpointRespawned.Clear();
    }
    void TearDown() override {
        engine.reset();
        content.reset();
        data.reset();
        host::Log::SetConsole(true);
    }

    void Frames(int n) { engine->RunFrames(n, kFrame); }

    // A player: tagged, a body with a box 0.7 x 1.62, and the carried items Feather (a direct
    // child) and Heart (under Body, inactive).
    host::SceneObject* MakePlayer(host::Vector3 at) {
        host::SceneObject* p = host::SceneObject::Create("Player");
        p->SetTag("Player");
        p->transform().SetPosition(at);
        auto* rb = p->AddComponent<host::RigidBody>();
        rb->SetFreezeRotation(true);
        p->AddComponent<host::BoxCollider>()->SetSize({0.7f, 1.62f, 0.5f});
        host::SceneObject* feather = host::SceneObject::Create("Feather");
        feather->transform().SetParent(&p->transform(), false);
        feather->transform().SetLocalPosition({0.25f, 0.5f, 0});
        host::SceneObject* body = host::SceneObject::Create("Body");
        body->transform().SetParent(&p->transform(), false);
        host::SceneObject* heart = host::SceneObject::Create("Heart");
        heart->transform().SetParent(&body->transform(), false);
        heart->transform().SetLocalScale({0.5f, 0.5f, 1});
        heart->SetActive(false);
        return p;
    }
    host::SceneObject* MakeBox(const char* name, host::Vector3 at, host::Vector3 size, bool trigger = false) {
        host::SceneObject* o = host::SceneObject::Create(name);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<host::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return o;
    }
    std::string PrefsFile() const { return (std::filesystem::path(dataDir) / host::Prefs::kFileName).string(); }
    // What the service keeps under its key.
    static std::string Stored() { return host::Prefs::Shared().GetString(game::CheckpointService::SAVE_KEY); }

    std::string dataDir;
    std::unique_ptr<soundtest::DataFolderScope> data;
    std::unique_ptr<soundtest::Content> content;
    std::unique_ptr<host::Engine> engine;
};

}  // namespace checkpointtest
