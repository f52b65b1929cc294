// Switches the start menu between its normal background and the alternative one. The
// alternative background stays on for good once armed: `ArmLevel3ClearTokenAndPersist` sets a
// one-shot token and stores 1 under "MENU_ALTBG_GLOBAL_ON", so every later menu scene, in this
// and every later run, shows it. Nothing sets it back.
//
// A start-up hook (`Install`) applies the choice to every menu background of each menu scene that
// loads; a background that is enabled applies it too.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Scene.h"

namespace game {

class MenuAltBg : public host::Component {
    HOST_COMPONENT(MenuAltBg, host::Component)

    static constexpr const char* PREFS_GLOBAL_ALT = "MENU_ALTBG_GLOBAL_ON";
    static bool& s_L3ClearToken();

    host::Ref<host::SceneObject> defaultBg;
    host::Ref<host::SceneObject> altBg;

    static void ArmLevel3ClearTokenAndPersist();
    // Subscribes the scene-loaded handler (once per engine).
    static void Install();
    static bool IsMenuScene(const host::Scene& scene);
    static bool IsMenuScene(const std::string& name, int buildIndex);
    // The stored choice or the token.
    static bool WantsAlt();

    void Apply(bool useAlt);

    void OnEnable() override;
};

}  // namespace game
