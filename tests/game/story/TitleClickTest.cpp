/*
 * Clicks a title element by simulated taps and by direct calls, then reads the outcome from log
 * lines, element state, a stored preference and the names of the scenes loaded. The fixture puts
 * one title in the middle of the screen; a test then sets the targets it wants shown, and these
 * decide which segment a click runs. A scene change takes further frames and removes the title
 * with its scene, so checks on the title come between the logged request and the wait for the
 * load. The last test plays the scroller by itself, without a click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/MenuAltBg.h"
#include "game/story/TwoCharsScrollMaskedStable.h"
#include "game/story/UIPulseBlinkClickFx.h"
#include "host/data/Project.h"
#include "host/input/Input.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiSystem.h"
#include "tests/game/story/StoryFixture.h"

using namespace host;
using game::TwoCharsScrollMaskedStable;
using game::UIPulseBlinkClickFx;

namespace {

class TitleClickTest : public storytest::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        // A static flag outlives the engine, so it is cleared both here and in TearDown; otherwise
        // a test that arms the menu background would leave it set for the next one.
        game::MenuAltBg::s_L3ClearToken() = false;
        EventSystem::Ensure();
        // The title: an image with a button in the middle of the screen (the screen is 1920 x 1080).
        engine->BeginStaging();
        UiImage* image = Image("Title");
        image->object().AddComponent<UiButton>();
        fx = image->object().AddComponent<UIPulseBlinkClickFx>();
        // Components added while staging come alive here, so fields set before this line are in
        // place when they do.
        engine->EndStaging();
        Frames(2);
    }
    void TearDown() override {
        game::MenuAltBg::s_L3ClearToken() = false;
        StoryTest::TearDown();
    }
    // Press and release fall in separate frames, so the press is processed before the release
    // arrives. A tap therefore takes two frames.
    void Tap(Vector2 at) {
        Input& in = Input::Get();
        in.TouchBegin(3, at);
        Frames(1);
        in.TouchEnd(3, at);
        Frames(1);
    }
    // The centre of the screen, 1920 / 2 by 1080 / 2, where Image puts an element that is given no
    // position.
    static constexpr Vector2 kInside{960, 540};
    static constexpr Vector2 kOutside{100, 100};
    UIPulseBlinkClickFx* fx = nullptr;
};

TEST_F(TitleClickTest, BreathesUntilATapInsideThatCountsOnceOverEveryPath) {
    // Breathing and blinking within their ranges.
    float lowScale = 9, highScale = 0, lowAlpha = 9, highAlpha = 0;
    auto* group = fx->object().GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr) << "added on creation";
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        // The lows start at 9 and the highs at 0, beyond either range, so the first frame's values
        // replace them.
        lowScale = std::min(lowScale, fx->transform().localScale().x);
        highScale = std::max(highScale, fx->transform().localScale().x);
        lowAlpha = std::min(lowAlpha, group->alpha);
        highAlpha = std::max(highAlpha, group->alpha);
    }
    EXPECT_NEAR(lowScale, 0.95f, 0.01f);
    EXPECT_NEAR(highScale, 1.08f, 0.01f);
    EXPECT_NEAR(lowAlpha, 0.5f, 0.02f);
    EXPECT_NEAR(highAlpha, 1.0f, 0.02f);
    EXPECT_FALSE(Input::Get().cursorVisible());

    // A tap outside: the miss line and nothing else.
    Tap(kOutside);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] Touch Fallback 没点中按钮"), 1u);
    EXPECT_FALSE(fx->clicked());

    // A tap inside reaches it by the pointer events, the button and the fallback: one click.
    Tap(kInside);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] OnPointerDown 触发"), 1u);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功"), 1u);
    EXPECT_TRUE(fx->clicked());
    // The click stops the breathing at plain scale rather than wherever the swing had got to, and
    // the hidden group no longer takes input.
    EXPECT_FLOAT_EQ(fx->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksPointer);

    // Nothing to present and no automatic load: the click only hid the element.
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] 无段落可播。autoLoadIfNoSegment=False"), 1u);
    // A further click through the proxy must be ignored: the count stays at 1, and the 120 frames
    // give an unwanted load time to show up.
    fx->OnClickedProxy();
    Frames(120);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功"), 1u);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(Prefs::Shared().GetInt("MENU_ALTBG_GLOBAL_ON", 0), 0);
}

TEST_F(TitleClickTest, WithoutButtonOrPointerEventsTheOwnTapTestClicks) {
    engine->BeginStaging();
    // The fixture's title lies on the same spot and could log a click of its own, which would
    // spoil the counts of 1. fx must not be used after this.
    Destroy(&fx->object());
    UiImage* plain = Image("Plain");
    auto* own = plain->object().AddComponent<UIPulseBlinkClickFx>();
    // With no button on the object and this off, the component's own touch test is the one route
    // left for the tap.
    own->alsoUseIPointerClick = false;
    engine->EndStaging();
    Frames(2);
    Tap(kInside);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] Touch Fallback 命中按钮"), 1u);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功"), 1u);
    EXPECT_TRUE(own->clicked());
}

TEST_F(TitleClickTest, SegmentFourScrollsThenGoesToTheMenuArmingItsBackground) {
    engine->BeginStaging();
    UiImage* panel = Image("Panel");
    panel->object().SetActive(false);
    UiText* line = Text("Line");
    UiRect* mask = Rect("Mask");
    UiRect* strip = Rect("Strip", &mask->object());
    auto* scroller = strip->object().AddComponent<TwoCharsScrollMaskedStable>();
    // Set before staging ends, so enabling does not start the scroll and the click has to.
    scroller->autoPlayOnEnable = false;
    scroller->maskImage.Reset(mask);
    scroller->move = 0.0f;  // jumps to the end, then holds
    engine->EndStaging();
    fx->fadeInTarget4.Reset(panel);
    fx->seg4SingleText.Reset(line);
    fx->seg4Scroller.Reset(scroller);
    // A segment 5 target and another level are set as well, to show that segment 4 passes over
    // both: no segment 5 line appears and Level0 is loaded.
    fx->fadeInTarget5.Reset(Image("Never"));
    fx->levelToLoad = "Other";
    fx->delayBeforeBlack = 0.0f;

    fx->OnClicked();
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] Run Segment-4"), 1u);
    FramesUntil([&] { return scroller->IsRunning(); }, 300);
    // Running but not yet moved. The strip waits at -457 and ends at 3969, and with move at 0 it
    // covers those 4426 units in one jump.
    EXPECT_EQ(strip->anchoredPosition.y, -457.0f);
    // The change is asked for; this scene (the title with it) goes at the next frame.
    FramesUntil([&] { return Log::Count("[UIPulseBlinkClickFx] Go Next Scene: Level0") > 0; }, 600);
    EXPECT_EQ(fx->levelToLoad, "Other") << "its own value again";
    // Set to 0 above, it reads 0.15 here, so this route writes the delay and, unlike levelToLoad,
    // does not put the old value back.
    EXPECT_FLOAT_EQ(fx->delayBeforeBlack, 0.15f);
    EXPECT_EQ(strip->anchoredPosition.y, 3969.0f);
    EXPECT_TRUE(panel->object().activeSelf());
    // The panel was made without a CanvasGroup, so the one read here was added during the run.
    EXPECT_FLOAT_EQ(panel->object().GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(line->color.a, 1.0f);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] Run Segment-5"), 0u);
    // The preference and the token are both set by the time the change is requested, before the
    // menu scene loads.
    EXPECT_EQ(Prefs::Shared().GetInt("MENU_ALTBG_GLOBAL_ON", 0), 1);
    EXPECT_TRUE(game::MenuAltBg::s_L3ClearToken());
    FramesUntil([&] { return !loads.empty(); }, 600);
    EXPECT_EQ(loads, std::vector<std::string>{"Level0"}) << "the menu, whatever levelToLoad says";
}

TEST_F(TitleClickTest, SegmentFiveAloneFadesItsTextsAndGoesToTheLevelToLoad) {
    UiImage* card = Image("Card");
    card->object().SetActive(false);
    UiText* first = Text("First", &card->object());
    UiText* second = Text("Second", &card->object());
    // Starts inactive, so the segment has to activate this text as well as fade it.
    second->object().SetActive(false);
    fx->fadeInTarget5.Reset(card);
    fx->levelToLoad = "Other";
    fx->OnClicked();
    FramesUntil([&] { return Log::Count("[UIPulseBlinkClickFx] Go Next Scene: Other") > 0; }, 600);
    EXPECT_EQ(Log::Count("[UIPulseBlinkClickFx] Run Segment-5"), 1u);
    // Read before waiting for the load, because the card and its texts belong to the scene being
    // left.
    EXPECT_FLOAT_EQ(card->color.a, 1.0f);
    EXPECT_FLOAT_EQ(first->color.a, 1.0f);
    EXPECT_TRUE(second->object().activeSelf());
    EXPECT_FLOAT_EQ(second->color.a, 1.0f);
    FramesUntil([&] { return !loads.empty(); }, 600);
    EXPECT_EQ(loads, std::vector<std::string>{"Other"});
}

TEST_F(TitleClickTest, AMenuSceneThatIsNotBuiltFailsWithOneLineAndTheTitleStays) {
    content->Write("project.json", R"({"buildList": ["Start", "Chapter2"]})");
    // Drops the project data already read, so the shortened list takes effect.
    Project::Reset();
    fx->fadeInTarget4.Reset(Image("Panel"));
    fx->OnClicked();
    // Long enough for the whole chain: the panel, the skipped scroll, the refused load and the
    // fader clearing.
    Frames(600);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(Log::Count("[SceneLoader] Scene \"Level0\" is not in the build list."), 1u);
    EXPECT_TRUE(Log::Contains("[UIPulseBlinkClickFx] seg4Scroller 未指定，跳过滚动等待。", LogLevel::Warning));
    EXPECT_NE(engine->FindScene("Start"), nullptr);
    EXPECT_FLOAT_EQ(game::SceneFader::Instance()->alpha(), 0.0f) << "cleared again";
}

TEST_F(TitleClickTest, AScrollerWithoutItsMaskRefusesAndOneUnderWayTakesNoSecondPlay) {
    UiRect* strip = Rect("Strip");
    auto* scroller = strip->object().AddComponent<TwoCharsScrollMaskedStable>();
    // No staging here, so the scroller is enabled inside AddComponent, before a mask can be set,
    // and its automatic play is refused with this line.
    EXPECT_EQ(Log::Count("[TwoCharsScrollMaskedStable] 请把 maskImage 设为外层图片 UiRect（需挂 RectMask）"), 1u)
        << "played on enable";
    EXPECT_FALSE(scroller->IsRunning());

    scroller->maskImage.Reset(Rect("Mask"));
    int finished = 0;
    // Captures a local by reference, so the run has to finish within this test; the waits below
    // see to that.
    scroller->OnFinished = [&finished] { ++finished; };
    scroller->Play();
    Frames(2);
    ASSERT_TRUE(scroller->IsRunning());
    scroller->Play();  // a second Play gives up at its start
    FramesUntil([&] { return !scroller->IsRunning(); }, 300);
    // Extra frames in which a second run would end too and bring finished to 2.
    Frames(120);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(strip->anchoredPosition.y, 3969.0f);
}

}  // namespace
