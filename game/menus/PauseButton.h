// The on-screen pause button of the HUD: a tap opens the level's pause panel (or closes it when
// open), as the pause key does, so a player with only a touch screen reaches the panel's
// resume, restart, checkpoint and main-menu buttons. It finds the panel when pressed: the HUD
// and the panel are separate parts of a level.
#pragma once

#include "host/core/Component.h"

namespace game {

class PauseButton : public host::Component {
    HOST_COMPONENT(PauseButton, host::Component)

    // Toggles the first active pause panel; with none in the scene it says so in the log.
    void Press();
};

}  // namespace game
