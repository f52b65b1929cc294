#include <gtest/gtest.h>

#include "game/menus/MenuAltBg.h"
#include "game/menus/StartScene.h"
#include "host/core/Log.h"
#include "host/ui/UiButton.h"
#include "tests/game/menus/MenusFixture.h"

using namespace host;
using game::MenuAltBg;
using game::StartScene;

namespace {

constexpr const char* kSaveKey = "TQ_LastCheckpoint_v1";

// The start menu as a scene: the three buttons, the menu and both backgrounds.
constexpr const char* kMenu = R"({"objects": [
  {"name": "NewGame", "id": "newGame", "components": [{"type": "UiButton"}]},
  {"name": "Continue", "id": "continue", "components": [{"type": "UiButton"}]},
  {"name": "Quit", "id": "quit", "components": [{"type": "UiButton"}]},
  {"name": "Menu", "components": [{"type": "StartScene", "fields": {
     "newGameButton": "newGame", "continueButton": "continue", "quitButton": "quit"}}]},
  {"name": "Background", "components": [{"type": "MenuAltBg", "fields": {"defaultBg": "normal", "altBg": "alt"}}],
   "children": [{"name": "Normal", "id": "normal"}, {"name": "Alt", "id": "alt", "active": false}]}]})";

class StartMenuTest : public menustest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        MenuAltBg::s_L3ClearToken() = false;
        content->Write("project.json", R"({"buildList": ["Level0", "Level1", "Menus"]})");
        content->Write("scenes/Level0.json", kMenu);
        content->Write("scenes/Menus.json", kMenu);
        content->Write("scenes/Level1.json", R"({"objects": [{"name": "FirstLevelMarker"}]})");
    }
    void TearDown() override {
        MenuAltBg::s_L3ClearToken() = false;
        MenusTest::TearDown();
    }
    StartScene* Menu() { return engine->FindFirst<StartScene>(); }
    UiButton* ContinueButton() { return Menu()->continueButton.Get(); }
    bool AltShown() { return engine->FindByName("Alt") && engine->FindByName("Alt")->activeInHierarchy(); }
    bool NormalShown() { return engine->FindByName("Normal") && engine->FindByName("Normal")->activeInHierarchy(); }
};

TEST(MenuScene, TheFirstSceneOfTheBuildOrAMenuNameIsAMenuScene) {
    struct Case {
        const char* name;
        int buildIndex;
        bool menu;
    } cases[] = {
        {"Level0", 4, true},      {"MainMenu", 3, true},    {"Menu", 2, true},      {"menu", 2, true},
        {"StartMenu_2", 5, true}, {"Level1", 0, true},      {"Menus", 4, false},    {"Level1", 1, false},
        {"MenuRoom", 1, false},   {"my_LEVEL0_copy", 7, true}, {"Chapter2", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuAltBg::IsMenuScene(c.name, c.buildIndex), c.menu);
    }
}

// Continue is interactable exactly while a save exists, also when the stored record is empty;
// pressing it then warns that the save could not be loaded, and without one says so.
TEST_F(StartMenuTest, ContinueFollowsTheSaveAndSaysWhyItCannotGoOn) {
    LoadNow("Level0");
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FALSE(ContinueButton()->interactable);
    Menu()->OnClickContinue();
    EXPECT_TRUE(Log::Contains("[Menu] 无存档，无法继续。", LogLevel::Info));

    Prefs().SetString(kSaveKey, "");
    Menu()->SetEnabled(false);
    Menu()->SetEnabled(true);
    EXPECT_TRUE(ContinueButton()->interactable);
    Menu()->OnClickContinue();
    EXPECT_TRUE(Log::Contains("[Menu] 加载存档失败。", LogLevel::Warning));
    Frames(5);
    EXPECT_EQ(engine->ActiveScene().name(), "Level0");

    // A menu created while a save exists starts with continue on.
    LoadNow("Level0");
    EXPECT_TRUE(ContinueButton()->interactable);
}

// A new game deletes the save on disk, turns continue off at once and goes to "Level1".
TEST_F(StartMenuTest, ANewGameClearsTheSaveAndGoesToTheFirstLevel) {
    Prefs().SetString(kSaveKey, R"({"sceneName": "Level1"})");
    Prefs().Save();
    LoadNow("Level0");
    ASSERT_TRUE(ContinueButton()->interactable);
    Menu()->OnClickNewGame();
    EXPECT_FALSE(ContinueButton()->interactable);
    EXPECT_FALSE(Prefs().HasKey(kSaveKey));
    EXPECT_FALSE(PrefsOnDisk().HasKey(kSaveKey));
    EXPECT_EQ(engine->ActiveScene().name(), "Level0");
    Frames(150);
    EXPECT_EQ(engine->ActiveScene().name(), "Level1");
}

// Armed once, the alternative background shows in every later menu scene, on load and
// whenever it is enabled again; the stored choice outlives the run.
TEST_F(StartMenuTest, TheAlternativeBackgroundStaysOnceArmed) {
    LoadNow("Level0");
    EXPECT_TRUE(NormalShown());
    EXPECT_FALSE(AltShown());

    MenuAltBg::ArmLevel3ClearTokenAndPersist();
    EXPECT_TRUE(MenuAltBg::s_L3ClearToken());
    EXPECT_EQ(PrefsOnDisk().GetInt(MenuAltBg::PREFS_GLOBAL_ALT, 0), 1);
    LoadNow("Level1");
    EXPECT_TRUE(MenuAltBg::s_L3ClearToken());  // not a menu scene
    LoadNow("Level0");
    EXPECT_FALSE(MenuAltBg::s_L3ClearToken());
    EXPECT_TRUE(AltShown());
    EXPECT_FALSE(NormalShown());

    MenuAltBg* bg = engine->FindFirst<MenuAltBg>();
    bg->Apply(false);
    bg->SetEnabled(false);
    bg->SetEnabled(true);
    EXPECT_TRUE(AltShown());
    EXPECT_FALSE(NormalShown());

    // "Menus" at another build index is not a menu scene: the loader's handler leaves it, and
    // only its own enable step applies the stored choice.
    LoadNow("Menus");
    EXPECT_TRUE(AltShown());
}

}  // namespace
