// A small level for the player tests: a camera, a ground strip on the "Ground" layer, the input
// panel and the player from their templates, built as one staged batch like a scene load.
#pragma once

#include <gtest/gtest.h>

#include "game/player/MobileInputUI.h"
#include "game/player/PlayerController.h"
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

namespace gametest {

constexpr float kFrame = 1.0f / 60.0f;

// A component's registered field by name, as the state dump and the reset volume reach the
// player's run-time state.
template <typename T>
T& FieldOf(host::Component* c, const char* name) {
    return *c->Field<T>(name);
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetConsole(false);
        host::Assets::UseDefaultRoots();
        host::Project::Load();
        host::AudioSystem::SetPreferredOutput(host::AudioOutput::Loopback);
        host::Screen::SetSize(1920, 1080);
        engine.BeginStaging();
        host::SceneObject* cam = host::SceneObject::Create("Camera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<host::Camera>()->main = true;
        ground = MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 2}, "Ground");
        panel = host::Instantiate(host::Assets::Load<host::Template>("templates/InputPanel.json"));
        playerObject = host::Instantiate(host::Assets::Load<host::Template>("templates/Player.json"),
                                         host::Vector3{0, 0.82f, 0}, host::Quaternion::Identity());
        engine.EndStaging();
        player = playerObject->GetComponent<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        body = playerObject->GetComponent<host::RigidBody>();
    }
    void TearDown() override { host::Log::SetConsole(true); }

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

    void Frames(int n) { engine.RunFrames(n, kFrame); }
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

    host::Engine engine;
    host::SceneObject* ground = nullptr;
    host::SceneObject* panel = nullptr;
    host::SceneObject* playerObject = nullptr;
    game::PlayerController* player = nullptr;
    host::RigidBody* body = nullptr;
};

}  // namespace gametest
