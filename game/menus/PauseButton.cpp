/*
 * Passes a press on to the pause menu and keeps no state.
 */
#include "game/menus/PauseButton.h"

#include "game/menus/PauseMenu.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PauseButton, 0) { t.Operation("Press", &PauseButton::Press); }

void PauseButton::Press() {
    PauseMenu* menu = Engine::Current().FindFirst<PauseMenu>();
    // A disabled menu counts as none, and the press is dropped.
    if (!menu || !menu->isActiveAndEnabled()) {
        Log::Warning("[PauseButton] No pause panel in this scene.");
        return;
    }
    menu->Toggle();
}

}  // namespace game
