#include <gtest/gtest.h>

#include <vector>

#include "game/audio/BGMManager.h"
#include "game/camera/CameraShake.h"
#include "game/menus/PopupWindow.h"
#include "game/menus/ShowPopupWindow.h"
#include "game/menus/ShowPopupWindowOnly.h"
#include "host/audio/AudioSource.h"
#include "host/physics/Collider.h"
#include "tests/game/menus/MenusFixture.h"

using namespace host;
using game::PopupWindow;
using game::ShowPopupWindow;
using game::ShowPopupWindowOnly;

namespace {

class PopupTest : public menustest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        content->Write("project.json", R"({"buildList": ["Level0", "Level1", "Level2"]})");
        for (const char* s : {"Level0", "Level1", "Level2"})
            content->Write(std::string("scenes/") + s + ".json", R"({"objects": [{"name": "Marker"}]})");
        player = Build("Player", [](SceneObject* o) {
            o->SetTag("Player");
            return o->AddComponent<BoxCollider>();
        });
        stranger = Build("Stranger", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); });
        popup = Build("Popup", [](SceneObject* o) { return o; });
    }
    Collider* player = nullptr;
    Collider* stranger = nullptr;
    SceneObject* popup = nullptr;
};

// With a delay each entry starts its own wait, so two entries within the delay show the popup
// (and play its sound) twice; only the player's entries count.
TEST_F(PopupTest, ADelayedPopupShowsOnceForEveryEntryDuringItsWait) {
    auto* show = Build("Volume", [&](SceneObject* o) {
        auto* s = o->AddComponent<ShowPopupWindowOnly>();
        s->popupWindowObject = popup;
        s->sfxSource = o->AddComponent<AudioSource>();
        s->popupSFX = soundtest::Tone("pop", 5.0f);
        s->delay = 2;
        return s;
    });
    EXPECT_FALSE(popup->activeSelf());
    AudioSource* src = show->sfxSource.Get();
    show->OnTriggerEnter(*stranger);
    show->OnTriggerEnter(*player);
    Frames(30);
    show->OnTriggerEnter(*player);
    Frames(85);  // 1.92 s after the first entry
    EXPECT_FALSE(popup->activeSelf());
    Frames(10);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(*show->Field<bool>("hasShown"));
    EXPECT_EQ(src->oneShotsPlaying(), 1);
    Frames(30);
    EXPECT_EQ(src->oneShotsPlaying(), 2);
    // Shown once: later entries are ignored.
    popup->SetActive(false);
    show->OnTriggerEnter(*player);
    Frames(150);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(PopupTest, WithShowOnlyOnceOffEveryEntryShowsThePopupAgain) {
    auto* show = Build("Volume", [&](SceneObject* o) {
        auto* s = o->AddComponent<ShowPopupWindowOnly>();
        s->popupWindowObject = popup;
        s->showOnlyOnce = false;
        return s;
    });
    for (int i = 0; i < 3; ++i) {
        popup->SetActive(false);
        show->OnTriggerEnter(*player);
        EXPECT_TRUE(popup->activeSelf());
    }
}

// The first entry shows the popup with its sound, shakes the camera and lowers the object to its
// place over 2 s of game time, with a loop that fades in (to at most 5) and is stopped after it
// has faded out. Later entries do nothing.
TEST_F(PopupTest, TheFirstEntryShowsShakesAndLowersTheObject) {
    auto* shake = Build("Camera", [](SceneObject* o) { return o->AddComponent<game::CameraShake>(); });
    SceneObject* banner = Build("Banner", [](SceneObject* o) {
        o->transform().SetLocalPosition({0, 8, 0});
        return o;
    });
    popup->SetActive(false);
    auto* show = Build("Volume", [&](SceneObject* o) {
        auto* s = o->AddComponent<ShowPopupWindow>();
        s->popupWindowObject = popup;
        s->objectToDrop = &banner->transform();
        s->objectTargetPosition = {0, 2, 0};
        s->sfxSource = o->AddComponent<AudioSource>();
        s->popupSFX = soundtest::Tone("pop", 1.0f);
        SceneObject* loopObject = SceneObject::Create("Loop");
        s->dropLoopSource = loopObject->AddComponent<AudioSource>();
        s->dropLoopClip = soundtest::Tone("loop", 1.0f, soundtest::kHighHz);
        s->dropLoopVolume = 8.0f;
        return s;
    });
    AudioSource* loop = show->dropLoopSource.Get();
    EXPECT_TRUE(loop->loop());
    EXPECT_EQ(loop->clip(), nullptr);

    show->OnTriggerEnter(*player);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(*show->Field<bool>("hasSeenPopup"));
    EXPECT_TRUE(*shake->Field<bool>("shouldShaking"));
    EXPECT_EQ(show->sfxSource->oneShotsPlaying(), 1);
    EXPECT_TRUE(loop->isPlaying());
    Frames(10);  // the loop's fade-in (0.1 s) is over: full volume
    EXPECT_FLOAT_EQ(loop->volume(), 1.0f);
    Frames(60);
    float y = banner->transform().localPosition().y;
    EXPECT_LT(y, 8.0f);
    EXPECT_GT(y, 2.0f);
    Frames(70);
    EXPECT_FLOAT_EQ(banner->transform().localPosition().y, 2.0f);
    Frames(30);
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(loop->clip(), nullptr);

    banner->transform().SetLocalPosition({0, 8, 0});
    show->OnTriggerEnter(*player);
    Frames(150);
    EXPECT_FLOAT_EQ(banner->transform().localPosition().y, 8.0f);
}

// The next-scene button fades the music out, removes the popup and leads on once, however often
// it is pressed; without a name it goes to the next scene of the build list (after the last one,
// the first).
TEST_F(PopupTest, TheNextSceneButtonLeadsOnOnceToTheNextSceneOfTheBuildList) {
    std::vector<std::string> loads;
    engine->sceneLoaded.Add([&](Scene& s, LoadMode) { loads.push_back(s.name()); });
    LoadNow("Level1");
    auto* music = Build("Music", [](SceneObject* o) {
        auto* m = o->AddComponent<game::BGMManager>();
        m->startClip = soundtest::Tone("tune", 8.0f);
        return m;
    });
    Frames(80);
    auto* window = Build("Window", [](SceneObject* o) {
        auto* w = o->AddComponent<PopupWindow>();
        w->nextSceneName = "";
        return w;
    });
    window->CloseWindowAndToNextScene();
    window->CloseWindowAndToNextScene();
    Frames(10);
    EXPECT_GT(music->Active() ? music->Active()->volume() : 0.0f, 0.0f);  // still fading out
    Frames(200);
    EXPECT_EQ(loads, (std::vector<std::string>{"Level1", "Level2"}));
    EXPECT_EQ(engine->FindFirst<PopupWindow>(true), nullptr);

    // Without a music manager it leaves at once; after the last scene comes the first.
    Destroy(&music->object());
    Frames(1);
    auto* last = Build("Window", [](SceneObject* o) { return o->AddComponent<PopupWindow>(); });
    EXPECT_EQ(last->nextSceneName, "Level3");
    last->nextSceneName = "";
    last->CloseWindowAndToNextScene();
    Frames(200);
    EXPECT_EQ(loads.back(), "Level0");
}

TEST_F(PopupTest, CloseWindowRemovesThePopup) {
    auto* w = Build("Window", [](SceneObject* o) { return o->AddComponent<PopupWindow>(); });
    w->CloseWindow();
    Frames(1);
    EXPECT_EQ(engine->FindFirst<PopupWindow>(true), nullptr);
}

}  // namespace
