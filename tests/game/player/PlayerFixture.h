// A small level for the player tests: a camera, a ground strip on the "Ground" layer, the input
// panel and the player from their templates, built as one staged batch like a scene load.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/player/MobileInputUI.h"
#include "game/player/PlayerController.h"
#include "host/audio/AudioSource.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/Template.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "tests/game/GameScene.h"

namespace gametest {

class PlayerFixture : public ::testing::Test, public GameScene {
protected:
    void SetUp() override {
        UseContent();
        host::Project::Load();
        engine.BeginStaging();
        AddCamera(true);
        ground = MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 2}, "Ground");
        panel = host::Instantiate(host::Assets::Load<host::Template>("templates/InputPanel.json"));
        playerObject = host::Instantiate(host::Assets::Load<host::Template>("templates/Player.json"),
                                         host::Vector3{0, 0.82f, 0}, host::Quaternion::Identity());
        engine.EndStaging();
        player = playerObject->GetComponent<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        body = playerObject->GetComponent<host::RigidBody>();
    }

    host::SceneObject* MakeBox(const char* name, host::Vector3 at, host::Vector3 size, const char* layer = "Default",
                               const char* tag = "", bool trigger = false) {
        host::SceneObject* o = host::SceneObject::Create(name);
        o->SetLayer(std::max(0, host::Layers::FromName(layer)));
        if (*tag) o->SetTag(tag);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<host::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return o;
    }

    // Runs frames until the start delay has passed and the player stands on the ground.
    void Settle() { Frames(20); }
    // A screen point in the central touch area, offset from the player's screen position.
    host::Vector2 ScreenNearPlayer(host::Vector2 offset) {
        host::Vector3 s = host::Camera::Main()->WorldToScreenPoint(playerObject->transform().position());
        return {s.x + offset.x, s.y + offset.y};
    }
    void Tap(host::Vector2 at, int id = 1) {
        host::Input& in = host::Input::Get();
        in.TouchBegin(id, at);
        Frames(1);
        in.TouchEnd(id, at);
        Frames(1);
    }

    // The player's run-time state, read by its registered names as the state dump and the reset
    // volume reach it; a renamed field fails here, in one place.
    bool HasStarted() { return State<bool>("hasStarted"); }
    bool IsGrounded() { return State<bool>("isGrounded"); }
    bool IsJumpPressed() { return State<bool>("isJumpPressed"); }
    bool IsThrowing() { return State<bool>("isThrowing"); }
    bool SpringFading() { return State<bool>("springFading"); }
    bool MovementLocked() { return State<bool>("movementLocked"); }
    bool JumpLocked() { return State<bool>("jumpLocked"); }
    float MoveInput() { return State<float>("moveInput"); }
    int WoodContacts() { return State<int>("woodContacts"); }
    host::Ref<host::SceneObject>& SpringInWorld() { return State<host::Ref<host::SceneObject>>("springInWorld"); }
    host::Ref<host::SceneObject>& CurrentAirplane() { return State<host::Ref<host::SceneObject>>("currentAirplane"); }
    host::Ref<host::Transform>& CurrentWood() { return State<host::Ref<host::Transform>>("currentWood"); }
    host::Ref<host::AudioSource>& PlayerAudio() { return State<host::Ref<host::AudioSource>>("aud"); }
    std::vector<host::Ref<host::AudioSource>>& MoveLoopSources() {
        return State<std::vector<host::Ref<host::AudioSource>>>("moveLoopSources");
    }
    host::Ref<game::MobileInputUI>& MobileInput() { return State<host::Ref<game::MobileInputUI>>("mobileInputUI"); }

    host::SceneObject* ground = nullptr;
    host::SceneObject* panel = nullptr;
    host::SceneObject* playerObject = nullptr;
    game::PlayerController* player = nullptr;
    host::RigidBody* body = nullptr;

private:
    template <typename T>
    T& State(const char* name) {
        T* field = player->Field<T>(name);
        EXPECT_NE(field, nullptr) << "the player has no field \"" << name << "\"";
        return *field;
    }
};

}  // namespace gametest
