#include "game/menus/MenuAltBg.h"

#include <algorithm>
#include <cctype>

#include "game/settings/StartupOrder.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/data/Prefs.h"
#include "host/data/SceneLoader.h"

namespace game {

using namespace host;

HOST_STARTUP_HOOK(MenuAltBgInstall, startup_order::kMenuBackground) { MenuAltBg::Install(); }

namespace {
// The key as a text for the type's description.
const std::string& PrefsKeyText() {
    static const std::string key = MenuAltBg::PREFS_GLOBAL_ALT;
    return key;
}
}  // namespace

bool& MenuAltBg::s_L3ClearToken() {
    static bool token = false;
    return token;
}

HOST_REGISTER_COMPONENT(MenuAltBg, 0) {
    HOST_FIELD(t, defaultBg);
    HOST_FIELD(t, altBg);
    t.Operation("Apply", &MenuAltBg::Apply);
    t.Static("PREFS_GLOBAL_ALT", &PrefsKeyText());
    t.Static("s_L3ClearToken", &MenuAltBg::s_L3ClearToken());
}

void MenuAltBg::ArmLevel3ClearTokenAndPersist() {
    // 1. The token, and the choice stored at once.
    s_L3ClearToken() = true;
    Prefs& prefs = Prefs::Shared();
    prefs.SetInt(PREFS_GLOBAL_ALT, 1);
    prefs.Save();
}

bool MenuAltBg::WantsAlt() { return Prefs::Shared().GetInt(PREFS_GLOBAL_ALT, 0) == 1 || s_L3ClearToken(); }

void MenuAltBg::Install() {
    // 2. Each menu scene that loads: every background of the loaded scenes, inactive ones too.
    Engine::Current().sceneLoaded.Add([](Scene& scene, LoadMode) {
        if (!IsMenuScene(scene)) return;
        const bool useAlt = WantsAlt();
        s_L3ClearToken() = false;
        for (MenuAltBg* bg : Engine::Current().FindAll<MenuAltBg>(true)) bg->Apply(useAlt);
    });
}

// 3. Without clearing the token.
void MenuAltBg::OnEnable() { Apply(WantsAlt()); }

void MenuAltBg::Apply(bool useAlt) {
    // 4.
    if (SceneObject* o = defaultBg.Get()) o->SetActive(!useAlt);
    if (SceneObject* o = altBg.Get()) o->SetActive(useAlt);
}

bool MenuAltBg::IsMenuScene(const Scene& scene) { return IsMenuScene(scene.name(), scene.buildIndex()); }

bool MenuAltBg::IsMenuScene(const std::string& name, int buildIndex) {
    // 5. The first scene of the build, or a name that says so.
    if (buildIndex == 0) return true;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("level0") != std::string::npos || lower.find("mainmenu") != std::string::npos ||
           lower == "menu" || lower.find("startmenu") != std::string::npos;
}

}  // namespace game
