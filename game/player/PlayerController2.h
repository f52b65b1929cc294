// The keyboard-and-mouse variant of the player character, with two abilities only: paper
// airplanes and springs. Tab cycles Normal -> PaperAirplane -> Spring -> Normal, the
// "Horizontal" axis walks, Space jumps, the mouse aims and the primary button throws or places.
// No other component looks for it: a scene that uses it has no scissors, threads, locks, sounds
// or cursor coupling. Otherwise it works as PlayerController does: the settings, the aim, throw
// and spring steps are the ones of PlayerControllerCore.
#pragma once

#include "game/player/PlayerControllerCore.h"
#include "host/core/Component.h"

namespace game {

class PlayerController2 : public PlayerControllerCore {
    HOST_COMPONENT(PlayerController2, PlayerControllerCore)

    PlayerController2();

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

protected:
    void RideStarted(host::Transform& wood) override;

private:
    void HandlePaperAirplane();

    host::Vector3 woodPrevPos;  // the ridden wood's position at the previous physics step
};

}  // namespace game
