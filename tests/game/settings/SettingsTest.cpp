#include <gtest/gtest.h>

#include <optional>

#include "game/camera/CameraShake.h"
#include "game/menus/PauseMenu.h"
#include "game/player/MobileInputUI.h"
#include "game/settings/ControlHint.h"
#include "game/settings/Controls.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsPanel.h"
#include "host/audio/AudioSource.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"
#include "host/render/Window.h"
#include "host/render/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "tests/game/menus/MenusFixture.h"

using namespace host;
using game::ControlAction;
using game::Controls;
using game::GameSettings;

namespace {

class SettingsTest : public menustest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        game::PauseMenu::s_SuppressAutoOpenOnce() = false;
        content->Write("project.json", R"({"buildList": ["Level0"]})");
        content->Write("scenes/Level0.json", R"({"objects": [{"name": "MenuMarker"}]})");
    }
    void TearDown() override {
        GameSettings::ResetToDefaults();
        Controls::ResetAll();
        MenusTest::TearDown();
    }
    void PressPad(GamepadButton b) {
        Input::Get().GamepadDown(b);
        Frames(1);
        Input::Get().GamepadUp(b);
        Frames(1);
    }
    game::PauseMenu* Menu() {
        return Build("Pause", [](SceneObject* o) {
            SceneObject* panel = SceneObject::Create("Panel");
            panel->transform().SetParent(&o->transform(), false);
            panel->AddComponent<CanvasGroup>();
            panel->SetActive(false);
            auto* m = o->AddComponent<game::PauseMenu>();
            m->menuRoot = panel;
            return m;
        });
    }
    // Opens or closes the menu with `press` and lets the fade end.
    template <typename Press>
    bool Toggled(game::PauseMenu* m, Press press) {
        const bool before = *m->Field<bool>("isOpen");
        press();
        Frames(40);
        return *m->Field<bool>("isOpen") != before;
    }
};

// Every setting and binding written by an earlier run is in force once the start-up hooks have
// run; the setters write the store at once; the keys of the game's own records stay untouched.
TEST_F(SettingsTest, EverySettingIsRememberedAndAppliedAtStart) {
    {
        host::Prefs& p = Prefs();
        p.SetInt(GameSettings::kMusicVolumeKey, 40);
        p.SetInt(GameSettings::kEffectsVolumeKey, 25);
        p.SetInt(GameSettings::kFullscreenKey, 1);
        p.SetInt(GameSettings::kReducedMotionKey, 1);
        p.SetInt(GameSettings::kPauseOnFocusLossKey, 1);
        p.SetString("PS_Bind_Jump_Key", "J");
        p.SetString("PS_Bind_Jump_Pad", "B");  // the scissors' button: the two swap
        ASSERT_TRUE(p.Save());
    }
    engine->Service<Window>();
    ASSERT_FALSE(Window::Fullscreen());
    engine->Service<SceneLoader>().RunStartupHooks();

    EXPECT_FLOAT_EQ(GameSettings::MusicGroup()->volume, 0.4f);
    EXPECT_FLOAT_EQ(GameSettings::EffectsGroup()->volume, 0.25f);
    EXPECT_EQ(AudioSource::DefaultGroup(), GameSettings::EffectsGroup());
    EXPECT_TRUE(Window::Fullscreen());
    EXPECT_TRUE(GameSettings::reducedMotion());
    EXPECT_TRUE(GameSettings::pauseOnFocusLoss());
    EXPECT_EQ(Controls::Binding(ControlAction::Jump).key, Key::J);
    EXPECT_EQ(Controls::Binding(ControlAction::Jump).button, GamepadButton::B);
    EXPECT_EQ(Controls::Binding(ControlAction::Scissors).button, GamepadButton::A);

    // Each setter remembers its value on disk at once.
    struct Case {
        void (*set)();
        const char* key;
        int stored;
    };
    const Case cases[] = {
        {[] { GameSettings::SetMusicVolume(70); }, GameSettings::kMusicVolumeKey, 70},
        {[] { GameSettings::SetEffectsVolume(130); }, GameSettings::kEffectsVolumeKey, 100},
        {[] { GameSettings::SetFullscreen(false); }, GameSettings::kFullscreenKey, 0},
        {[] { GameSettings::SetReducedMotion(false); }, GameSettings::kReducedMotionKey, 0},
        {[] { GameSettings::SetPauseOnFocusLoss(false); }, GameSettings::kPauseOnFocusLossKey, 0},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(PrefsOnDisk().GetInt(c.key, -1), c.stored) << c.key;
    }
    EXPECT_FALSE(Window::Fullscreen());
    Controls::Bind(ControlAction::Pause, {Key::P, GamepadButton::None});
    Controls::Store(Prefs());
    ASSERT_TRUE(Prefs().Save());
    const host::Prefs disk = PrefsOnDisk();
    EXPECT_EQ(disk.GetString("PS_Bind_Pause_Key"), "P");
    EXPECT_FALSE(disk.HasKey("PS_Bind_Pause_Pad"));  // defaults are not written
    for (const char* record : {"TQ_LastCheckpoint_v1", "TQ_WindowMode_IsFullscreen", "MENU_ALTBG_GLOBAL_ON"})
        EXPECT_FALSE(disk.HasKey(record)) << record;

    // A window opened full screen stays so although windowed was stored.
    {
        Window& w = Window::Current();
        WindowOptions o;
        o.headless = true;
        o.fullscreen = true;
        o.width = 64;
        o.height = 36;
        ASSERT_TRUE(w.Open(o));
        GameSettings::Load(Prefs());
        EXPECT_TRUE(Window::Fullscreen());
        w.Close();
    }

    // A broken stored value gives one warning and the default.
    Prefs().SetInt(GameSettings::kMusicVolumeKey, 300);
    Prefs().SetString("PS_Bind_Jump_Key", "Spaec");
    GameSettings::Load(Prefs());
    Controls::Load(Prefs());
    EXPECT_EQ(GameSettings::musicVolume(), 100);
    EXPECT_EQ(Controls::Binding(ControlAction::Jump).key, Key::Space);
    EXPECT_TRUE(Log::Contains("[Settings] \"PS_Settings_MusicVolume\" must be a whole number from 0 to 100",
                              LogLevel::Warning));
    EXPECT_TRUE(Log::Contains("[Controls] \"PS_Bind_Jump_Key\" names no key (\"Spaec\")", LogLevel::Warning));
}

// The pause panel's window button and the settings panel both store a window mode; at start the
// button's is applied first and the settings' full-screen choice after it, so the settings win.
TEST_F(SettingsTest, TheSettingsFullScreenChoiceWinsOverTheWindowButtonsAtStart) {
    Prefs().SetInt("TQ_WindowMode_IsFullscreen", 0);
    Prefs().SetInt(GameSettings::kFullscreenKey, 1);
    ASSERT_TRUE(Prefs().Save());
    engine->Service<Window>();
    engine->Service<SceneLoader>().RunStartupHooks();
    EXPECT_TRUE(Window::Fullscreen());
}

// A stored binding that is no key or button name, or that binds an action this game does not
// have, is one warning, and the binding stays the default.
TEST_F(SettingsTest, EveryBrokenStoredBindingIsOneWarning) {
    struct Case {
        const char* key;
        std::optional<int> number;
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"PS_Bind_Jump_Key", 42, "", "\"PS_Bind_Jump_Key\" names no key (42)"},
        {"PS_Bind_Jump_Key", 12345, "", "\"PS_Bind_Jump_Key\" names no key (12345)"},
        {"PS_Bind_Jump_Key", std::nullopt, "", "\"PS_Bind_Jump_Key\" names no key (\"\")"},
        {"PS_Bind_Jump_Key", std::nullopt, "12345", "\"PS_Bind_Jump_Key\" names no key (\"12345\")"},
        {"PS_Bind_Jump_Pad", -1, "", "\"PS_Bind_Jump_Pad\" names no gamepad button (-1)"},
        {"PS_Bind_Jump_Pad", std::nullopt, "", "\"PS_Bind_Jump_Pad\" names no gamepad button (\"\")"},
        {"PS_Bind_Fly_Key", std::nullopt, "F", "\"PS_Bind_Fly_Key\" binds no action of this game"},
        {"PS_Bind_Jump", std::nullopt, "J", "\"PS_Bind_Jump\" binds no action of this game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        host::Prefs& p = Prefs();
        p.DeleteAll();
        if (c.number)
            p.SetInt(c.key, *c.number);
        else
            p.SetString(c.key, c.text);
        Log::ClearCapture();
        Controls::Load(p);
        size_t warnings = 0;
        for (const LogLine& l : Log::Captured()) warnings += l.level == LogLevel::Warning ? 1 : 0;
        EXPECT_EQ(warnings, 1u);
        EXPECT_TRUE(Log::Contains(std::string("[Controls] ") + c.says, LogLevel::Warning))
            << (Log::Captured().empty() ? "" : Log::Captured().back().text);
        EXPECT_EQ(Controls::Binding(ControlAction::Jump).key, Controls::Default(ControlAction::Jump).key);
        EXPECT_EQ(Controls::Binding(ControlAction::Jump).button, Controls::Default(ControlAction::Jump).button);
    }
}

// The game reads the player's bindings: the jump button follows the rebound key and gamepad
// button, the pause menu the rebound pause key (the scene's Escape no longer) and Start, and with
// the settings on, a lost focus pauses and a camera shake stays still.
TEST_F(SettingsTest, TheGameUsesTheRebindingsAndTheSettings) {
    int jumps = 0;
    Build("Panel", [&](SceneObject* o) {
        SceneObject* jump = SceneObject::Create("JumpButton");
        jump->transform().SetParent(&o->transform(), false);
        auto* button = jump->AddComponent<UiButton>();
        button->AddClickListener([&] { ++jumps; });
        auto* ui = o->AddComponent<game::MobileInputUI>();
        ui->jumpButton = button;
        return ui;
    });
    Controls::Bind(ControlAction::Jump, {Key::J, GamepadButton::Y});
    Press(Key::Space);
    EXPECT_EQ(jumps, 0);
    Press(Key::J);
    EXPECT_EQ(jumps, 1);
    PressPad(GamepadButton::Y);
    EXPECT_EQ(jumps, 2);
    PressPad(GamepadButton::A);  // the jump's old button went to the spring
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(Controls::Binding(ControlAction::Spring).button, GamepadButton::A);

    game::PauseMenu* m = Menu();
    Controls::Bind(ControlAction::Pause, {Key::P, GamepadButton::None});
    EXPECT_FALSE(Toggled(m, [&] { Press(Key::Escape); }));
    EXPECT_TRUE(Toggled(m, [&] { Press(Key::P); }));
    EXPECT_TRUE(Toggled(m, [&] { PressPad(GamepadButton::Start); }));
    EXPECT_FALSE(Toggled(m, [&] { Input::Get().ReleaseAll(); }));  // off by default
    GameSettings::SetPauseOnFocusLoss(true);
    EXPECT_TRUE(Toggled(m, [&] { Input::Get().ReleaseAll(); }));
    EXPECT_FALSE(Toggled(m, [&] { Input::Get().ReleaseAll(); }));  // an open menu stays open

    auto* shake = Build("Camera", [](SceneObject* o) { return o->AddComponent<game::CameraShake>(); });
    Frames(1);
    shake->StartCameraShake();
    Frames(2);
    EXPECT_NE(shake->UiOffset(), Vector2::Zero());
    GameSettings::SetReducedMotion(true);
    Frames(2);
    EXPECT_EQ(shake->UiOffset(), Vector2::Zero());
}

// A hint names the controls of the device in use, as bound now.
TEST_F(SettingsTest, HintsNameTheControlsOfTheDeviceInUse) {
    UiText* text = Build("Hint", [](SceneObject* o) {
        auto* t = o->AddComponent<UiText>();
        t->text = "{Jump} jumps, {Pause} pauses, {Nope} stays";
        o->AddComponent<game::ControlHint>();
        return t;
    });
    UiText* withPad = Build("PadHint", [](SceneObject* o) {
        auto* t = o->AddComponent<UiText>();
        t->text = "Tap to jump";
        o->AddComponent<game::ControlHint>()->gamepadText = "Press {Jump}";
        return t;
    });
    Frames(1);
    EXPECT_EQ(text->text, "Space jumps, Escape pauses, {Nope} stays");
    EXPECT_EQ(withPad->text, "Tap to jump");
    PressPad(GamepadButton::X);
    EXPECT_EQ(text->text, "A jumps, Start pauses, {Nope} stays");
    EXPECT_EQ(withPad->text, "Press A");
    Controls::Bind(ControlAction::Jump, {Key::J, GamepadButton::Y});
    Frames(1);
    EXPECT_EQ(withPad->text, "Press Y");
    Press(Key::Alpha9);
    EXPECT_EQ(text->text, "J jumps, Escape pauses, {Nope} stays");
    EXPECT_EQ(withPad->text, "Tap to jump");
}

// The panel reads plainly at every picture shape: every label and control lies inside the
// picture and no two of them overlap (the left column's volume buttons stay clear of the
// controls' names); the walking rows name the fixed keys A and D beside the bound arrows, and the
// stick and d-pad for a gamepad.
TEST_F(SettingsTest, ThePanelKeepsItsTextsApartAndNamesEveryWalkingControl) {
    auto* panel = Build("Settings", [](SceneObject* o) {
        o->AddComponent<Canvas>();
        return o->AddComponent<game::SettingsPanel>();
    });
    panel->Open();
    Frames(1);
    auto textOf = [&](const char* name) {
        SceneObject* o = engine->FindByName(name);
        UiText* t = o ? o->GetComponentInChildren<UiText>() : nullptr;
        return t ? t->text : std::string("(missing)");
    };
    EXPECT_EQ(textOf("BindLeftKey"), "LeftArrow / A");
    EXPECT_EQ(textOf("BindRightKey"), "RightArrow / D");
    int sticks = 0;
    for (UiText* t : panel->object().GetComponentsInChildren<UiText>(false)) sticks += t->text == "Stick / d-pad";
    EXPECT_EQ(sticks, 2);

    for (auto [w, h] : {std::pair{1280, 720}, {1280, 548}, {1024, 768}, {768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Screen::SetSize(w, h);
        Frames(1);
        std::vector<std::pair<std::string, Rect2D>> items;
        for (UiText* t : panel->object().GetComponentsInChildren<UiText>(false)) {
            // A button's label stands for the button.
            UiRect* r = t->object().transform().parent() && t->object().transform().parent()->object().GetComponent<UiButton>()
                            ? t->object().transform().parent()->object().GetComponent<UiRect>()
                            : t->rectangle();
            items.emplace_back(t->text, r->ScreenRect());
        }
        const Rect2D picture{0, 0, static_cast<float>(w), static_cast<float>(h)};
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(Rect2D::Intersect(items[i].second, picture), items[i].second) << items[i].first;
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Rect2D o = Rect2D::Intersect(items[i].second, items[j].second);
                EXPECT_FALSE(o.width() > 0.5f && o.height() > 0.5f) << items[i].first << " and " << items[j].first;
            }
        }
    }
}

// The panel's cells bind the next key or gamepad button, remember it, and the key pressed to bind
// does not act in that frame; Escape cancels a wait without pausing.
TEST_F(SettingsTest, APanelCellBindsTheNextControlPressed) {
    // The panel first, so that in a frame it binds a key the input panel runs after it.
    auto* panel = Build("Settings", [](SceneObject* o) { return o->AddComponent<game::SettingsPanel>(); });
    int jumps = 0;
    Build("Panel", [&](SceneObject* o) {
        auto* button = o->AddComponent<UiButton>();
        button->AddClickListener([&] { ++jumps; });
        auto* ui = o->AddComponent<game::MobileInputUI>();
        ui->jumpButton = button;
        return ui;
    });
    game::PauseMenu* menu = Menu();
    panel->Open();
    auto cell = [&](const char* name) {
        SceneObject* o = engine->FindByName(name);
        return o ? o->GetComponent<UiButton>() : nullptr;
    };
    ASSERT_NE(cell("BindJumpKey"), nullptr);
    EXPECT_EQ(cell("BindLeftPad"), nullptr);  // the walk keeps the stick and the d-pad

    cell("BindJumpKey")->Click();
    Frames(1);
    Press(Key::J);
    EXPECT_EQ(Controls::Binding(ControlAction::Jump).key, Key::J);
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(PrefsOnDisk().GetString("PS_Bind_Jump_Key"), "J");
    Press(Key::J);
    EXPECT_EQ(jumps, 1);

    cell("BindPausePad")->Click();
    Frames(1);
    PressPad(GamepadButton::Back);  // the reset's button: the two swap
    EXPECT_EQ(Controls::Binding(ControlAction::Pause).button, GamepadButton::Back);
    EXPECT_EQ(Controls::Binding(ControlAction::Interact).button, GamepadButton::Start);
    EXPECT_FALSE(*menu->Field<bool>("isOpen"));

    cell("BindJumpKey")->Click();
    Frames(1);
    Press(Key::Escape);
    EXPECT_EQ(Controls::Binding(ControlAction::Jump).key, Key::J);
    EXPECT_FALSE(*menu->Field<bool>("isOpen"));
    EXPECT_FALSE(game::SettingsPanel::AnyCapturing());
}

}  // namespace
