// The scene of the pinhole tests: a camera at z = -10 looking at the x-y plane, the "Pinhole"
// layer, and a player in the thread state (the state in which pinholes take clicks).
#pragma once

#include "game/player/PlayerController.h"
#include "host/ui/UiSystem.h"
#include "tests/game/GameScene.h"

namespace gametest {

struct PinholeScene : GameScene {
    game::PlayerController* player = nullptr;

    PinholeScene() {
        NameLayers({{3, "Pinhole"}});
        host::UiSystem::Get();
        AddCamera(false);
        host::SceneObject* p = host::SceneObject::Create("Player");
        p->SetTag("Player");
        player = p->AddComponent<game::PlayerController>();
        Frame();
        player->SetPlayerState(game::PlayerState::Thread);
    }
};

}  // namespace gametest
