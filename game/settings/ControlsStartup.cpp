// The player's bindings, read from the preferences store before the first scene loads.
#include "game/settings/Controls.h"
#include "game/settings/StartupOrder.h"
#include "host/data/Prefs.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"

namespace game {

HOST_STARTUP_HOOK(ControlsRestore, startup_order::kControls) {
    Controls::Load(host::Prefs::Shared());
    if (host::Engine::Exists()) Controls::ApplyTo(host::Engine::Current().Service<host::Input>());
}

}  // namespace game
