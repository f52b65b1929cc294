#include <gtest/gtest.h>

#include <vector>

#include "game/menus/PauseButton.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/PauseWindowModeButton.h"
#include "game/settings/WindowMode.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Log.h"
#include "host/render/Window.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "tests/game/menus/MenusFixture.h"

using namespace host;
using game::PauseMenu;
using game::PauseWindowModeButton;
namespace window_mode = game::window_mode;

namespace {

// A pause panel as a level carries it, in the scene "Room" of the test's build list.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Pause", "components": [
     {"type": "Canvas"},
     {"type": "PauseMenu", "fields": {"menuRoot": "panel", "startOpen": true}}],
   "children": [{"name": "Panel", "id": "panel", "active": false, "components": [{"type": "CanvasGroup"}]}]}]})";

class PauseMenuTest : public menustest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PauseMenu::s_SuppressAutoOpenOnce() = false;
        content->Write("project.json", R"({"buildList": ["Room", "Level0"]})");
        content->Write("scenes/Room.json", kRoom);
        content->Write("scenes/Level0.json", R"({"objects": [{"name": "MenuMarker"}]})");
    }
    // A closed panel built in code.
    PauseMenu* Menu() {
        return Build("Pause", [](SceneObject* o) {
            SceneObject* panel = SceneObject::Create("Panel");
            panel->transform().SetParent(&o->transform(), false);
            panel->AddComponent<CanvasGroup>();
            panel->SetActive(false);
            auto* m = o->AddComponent<PauseMenu>();
            m->menuRoot = panel;
            return m;
        });
    }
};

TEST_F(PauseMenuTest, WithoutItsRootTheMenuSaysSoAndStaysOff) {
    auto* m = Build("Pause", [](SceneObject* o) { return o->AddComponent<PauseMenu>(); });
    EXPECT_TRUE(Log::Contains("[PauseMenu] 请拖入 menuRoot。", LogLevel::Error));
    EXPECT_FALSE(m->enabled());
    auto* n = Build("Pause2", [](SceneObject* o) {
        auto* p = o->AddComponent<PauseMenu>();
        p->menuRoot = SceneObject::Create("Bare");
        return p;
    });
    EXPECT_TRUE(Log::Contains("[PauseMenu] 缺少 CanvasGroup", LogLevel::Error));
    EXPECT_FALSE(n->enabled());
    Press(Key::Escape);
    EXPECT_FALSE(*m->Field<bool>("isOpen") || *n->Field<bool>("isOpen"));
}

// Escape opens the panel with a fade on real time and freezes the game at its end; pressing
// again during a fade does nothing; Escape once open closes it and the game runs at once.
TEST_F(PauseMenuTest, TheToggleKeyOpensAndClosesAndIsIgnoredDuringAFade) {
    PauseMenu* m = Menu();
    ASSERT_TRUE(m->enabled());
    CanvasGroup* g = m->panelGroup.Get();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(engine->FindFirst<EventSystem>(), nullptr);
    EXPECT_FALSE(m->menuRoot->activeSelf());

    Press(Key::Escape);
    EXPECT_TRUE(*m->Field<bool>("isOpen"));
    EXPECT_TRUE(*m->Field<bool>("isFading"));
    EXPECT_TRUE(m->menuRoot->activeSelf());
    EXPECT_GT(g->alpha, 0.0f);
    EXPECT_LT(g->alpha, 1.0f);
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    Press(Key::Escape);  // during the fade
    EXPECT_TRUE(*m->Field<bool>("isOpen"));
    Frames(30);
    EXPECT_FALSE(*m->Field<bool>("isFading"));
    EXPECT_FLOAT_EQ(g->alpha, 1.0f);
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f);
    EXPECT_TRUE(g->interactable);

    Press(Key::Escape);
    EXPECT_TRUE(*m->Field<bool>("isFading"));
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    Press(Key::Escape);  // during the closing fade
    Frames(30);
    EXPECT_FALSE(*m->Field<bool>("isOpen"));
    EXPECT_FALSE(*m->Field<bool>("isFading"));
    EXPECT_FALSE(m->menuRoot->activeSelf());
    EXPECT_FLOAT_EQ(g->alpha, 0.0f);
    EXPECT_FALSE(g->blocksPointer);
}

// The HUD's pause button does what the key does: opens the panel and, once open, closes it;
// with no panel in the scene it says so and nothing else happens.
TEST_F(PauseMenuTest, ThePauseButtonOpensAndClosesThePanelAsTheKeyDoes) {
    auto* button = Build("PauseButton", [](SceneObject* o) { return o->AddComponent<game::PauseButton>(); });
    button->Press();
    EXPECT_TRUE(Log::Contains("[PauseButton] No pause panel in this scene.", LogLevel::Warning));

    PauseMenu* m = Menu();
    button->Press();
    Frames(30);
    EXPECT_TRUE(*m->Field<bool>("isOpen"));
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f);
    button->Press();
    Frames(30);
    EXPECT_FALSE(*m->Field<bool>("isOpen"));
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
}

// Restart without a music manager: the whole mix fades to 0 and comes back to 1 (not to where
// it was), the scene is built again, and the new panel starts closed although it asks to start
// open; the runner and its overlay are gone afterwards.
TEST_F(PauseMenuTest, ARestartWithoutMusicFadesTheMixAndTheNewPanelStartsClosed) {
    std::vector<std::string> loads;
    engine->sceneLoaded.Add([&](Scene& s, LoadMode) { loads.push_back(s.name()); });
    LoadNow("Room");
    PauseMenu* first = engine->FindFirst<PauseMenu>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(*first->Field<bool>("isOpen"));  // startOpen
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f);
    AudioSystem::Get().SetListenerVolume(0.5f);

    first->OnClickRestart();
    EXPECT_TRUE(*first->Field<bool>("isTransitioning"));
    EXPECT_TRUE(PauseMenu::s_SuppressAutoOpenOnce());
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    first->OnClickMainMenu();  // ignored while transitioning
    float lowest = 1.0f;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        lowest = std::min(lowest, AudioSystem::Get().listenerVolume());
    }
    EXPECT_FLOAT_EQ(lowest, 0.0f);
    EXPECT_FLOAT_EQ(AudioSystem::Get().listenerVolume(), 1.0f);
    EXPECT_EQ(loads, (std::vector<std::string>{"Room", "Room"}));
    PauseMenu* second = engine->FindFirst<PauseMenu>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(*second->Field<bool>("isOpen"));
    EXPECT_FALSE(*second->Field<bool>("isTransitioning"));
    EXPECT_FALSE(PauseMenu::s_SuppressAutoOpenOnce());
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    EXPECT_EQ(engine->FindFirst<game::PauseMenuTransitionRunner>(true), nullptr);
    EXPECT_EQ(engine->FindByName("Fader_DDOL", true), nullptr);
}

// A main-menu scene that cannot be loaded leaves the game where it was, with its panel working.
TEST_F(PauseMenuTest, AMainMenuThatCannotLoadGivesThePanelBack) {
    PauseMenu* m = Menu();
    m->mainMenuSceneName = "NoSuchMenu";
    m->OnClickMainMenu();
    Frames(200);
    EXPECT_TRUE(Log::Contains("NoSuchMenu", LogLevel::Error));
    EXPECT_FALSE(*m->Field<bool>("isTransitioning"));
    EXPECT_FALSE(PauseMenu::s_SuppressAutoOpenOnce());
    EXPECT_FLOAT_EQ(AudioSystem::Get().listenerVolume(), 1.0f);
    EXPECT_EQ(engine->FindByName("Fader_DDOL", true), nullptr);
    Press(Key::Escape);
    EXPECT_TRUE(*m->Field<bool>("isOpen"));
}

TEST_F(PauseMenuTest, TheCheckpointButtonWithoutACheckpointWarnsAndTheGameGoesOn) {
    PauseMenu* m = Menu();
    Press(Key::Escape);
    Frames(30);
    ASSERT_TRUE(*m->Field<bool>("isOpen"));
    m->OnClickLoadCheckpoint();
    Frames(40);
    EXPECT_TRUE(Log::Contains("[PauseMenu] 没有可用的最近检查点。", LogLevel::Warning));
    EXPECT_FALSE(*m->Field<bool>("isTransitioning"));
    EXPECT_FALSE(*m->Field<bool>("isOpen"));
    EXPECT_FALSE(PauseMenu::s_SuppressAutoOpenOnce());
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    Press(Key::Escape);
    EXPECT_TRUE(*m->Field<bool>("isOpen"));
}

TEST(PauseWindowMode, TheWindowIsSixteenByNineOfTheDisplayHeightShare) {
    struct Case {
        float ratio;
        int display, w, h;
    } cases[] = {
        {0.2f, 1080, 576, 324},    // raised to 0.3
        {0.7f, 1080, 1344, 756},
        {0.95f, 1080, 1728, 972},  // lowered to 0.9
        {0.5f, 1081, 960, 540},    // 540.5 goes to the even 540
        {0.5f, 1083, 964, 542},    // 541.5 goes to the even 542
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        window_mode::Size s = window_mode::WindowedSize(c.ratio, c.display);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
    }
}

// A button that is created (the pause panel appearing) shows the mode the window is in and
// changes nothing; using it switches the mode and stores the choice on disk at once; a later
// button (the next level's) shows the mode the window is in then.
TEST_F(PauseMenuTest, TheWindowModeButtonKeepsTheWindowUntilUsedAndRemembersTheChoice) {
    ASSERT_EQ(Window::Mode(), WindowMode::Windowed);
    Prefs().SetInt(PauseWindowModeButton::PREF_KEY, 1);  // stored earlier: applied at start only
    auto* b = Build("Mode", [](SceneObject* o) { return o->AddComponent<PauseWindowModeButton>(); });
    EXPECT_FALSE(b->isFullscreen());
    EXPECT_FALSE(Window::Fullscreen());
    EXPECT_EQ(Window::Mode(), WindowMode::Windowed);
    EXPECT_EQ(Window::WindowWidth(), 0) << "no size was asked";
    Prefs().DeleteKey(PauseWindowModeButton::PREF_KEY);

    b->ToggleWindowMode();
    EXPECT_TRUE(b->isFullscreen());
    EXPECT_TRUE(Window::Fullscreen());
    EXPECT_EQ(Window::Mode(), WindowMode::Maximized);
    EXPECT_EQ(PrefsOnDisk().GetInt(PauseWindowModeButton::PREF_KEY, -1), 1);
    b->ToggleWindowMode();
    EXPECT_FALSE(Window::Fullscreen());
    EXPECT_EQ(Window::WindowWidth(), 1344) << "16:9 at 0.7 of the display's 1080";
    EXPECT_EQ(Window::WindowHeight(), 756);
    EXPECT_EQ(PrefsOnDisk().GetInt(PauseWindowModeButton::PREF_KEY, -1), 0);

    // Full screen set elsewhere (the settings panel): a new button shows it, the old one follows.
    window_mode::Apply(true, 0.7f);
    auto* later = Build("Mode2", [](SceneObject* o) { return o->AddComponent<PauseWindowModeButton>(); });
    EXPECT_TRUE(later->isFullscreen());
    EXPECT_TRUE(Window::Fullscreen());
    Frames(1);
    EXPECT_TRUE(b->isFullscreen());
}

// The stored choice is applied when the game starts, unless the run chose the window's mode or
// size itself (--fullscreen, --width, --height, a replay): then the command line's holds.
TEST_F(PauseMenuTest, TheStoredWindowModeIsAppliedAtStartUnlessTheRunChoseOne) {
    struct Case {
        const char* what;
        int stored;  // -1: nothing stored
        bool openFullscreen, modeChosen;
        bool fullscreenAfter;
        int askedHeight;
    } cases[] = {
        {"nothing stored", -1, false, false, false, 0},
        {"windowed stored", 0, false, false, false, 756},
        {"full screen stored", 1, false, false, true, 0},
        {"--fullscreen over windowed stored", 0, true, false, true, 0},
        {"--width over full screen stored", 1, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 36;
        o.fullscreen = c.openFullscreen;
        o.modeChosen = c.modeChosen;
        ASSERT_TRUE(Window::Current().Open(o));
        if (c.stored >= 0)
            Prefs().SetInt(PauseWindowModeButton::PREF_KEY, c.stored);
        else
            Prefs().DeleteKey(PauseWindowModeButton::PREF_KEY);
        window_mode::ApplyStored();
        EXPECT_EQ(Window::Fullscreen(), c.fullscreenAfter);
        EXPECT_EQ(Window::WindowHeight(), c.askedHeight);
        auto* b = Build("Mode", [](SceneObject* obj) { return obj->AddComponent<PauseWindowModeButton>(); });
        EXPECT_EQ(b->isFullscreen(), c.fullscreenAfter) << "the button shows the window's mode";
        EXPECT_EQ(Window::Fullscreen(), c.fullscreenAfter) << "and changes nothing";
        engine->Destroy(&b->object());
        Frames(1);
        Window::Current().Close();
    }
}

}  // namespace
