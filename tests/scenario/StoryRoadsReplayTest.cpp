#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ReplayRun.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::FollowReplay;

// Level3: the player walks right (the paper block over the road drops behind them), snips the two
// threads so that the bridge comes down into the gap, lets the plank down into the pit by its wire
// and walks onto the bench; the character sits on the seat with the controls off, the five slides
// play with their captions and the story music, and the fader takes the game to Chapter2.
TEST(StoryRoadsReplay, TheBenchSeatsThePlayerAndTheSlidesLeadToChapter2) {
    FollowReplay("story_roads", "content/replays/Level3-demo.jsonl", {
        {1060, "seated on the bench, the story not yet begun",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("Player", "PlayerSitLock", "sitting"), true);
             EXPECT_EQ(d.Field("Bench", "SeatZone", "used"), true);
             EXPECT_EQ((*d.Component("Player", "PlayerController"))["enabled"], false);
             EXPECT_EQ((*d.Object("Player"))["position"], json::array({29.0, 0.95, 0.0})) << "on the seat point";
             EXPECT_NEAR(d.Y("LineBridge/Deck"), -0.15f, 0.01f) << "the bridge down, level with the road";
             EXPECT_NEAR(d.Y("WirePlank/Plank"), -0.15f, 0.02f) << "the plank down in the pit";
             EXPECT_FALSE(d.Active("Story"));
             EXPECT_EQ(d.Field("FallingPaperBlock", "BreakableBody", "activated"), true) << "woken as the player passed";
             EXPECT_LT((*d.Object("FallingPaperBlock"))["position"][1].get<float>(), 0.5f) << "fallen onto the road";
         }},
        {1680, "all five slides up, the last caption showing, the story music on",
         [](const Dump& d) {
             EXPECT_TRUE(d.Active("Story"));
             for (int i = 1; i <= 5; ++i) {
                 const std::string n = std::to_string(i);
                 EXPECT_FLOAT_EQ(d.Alpha("Story/Slide" + n, "UiImage"), 1.0f) << n;
                 if (i < 5) {
                     EXPECT_FLOAT_EQ(d.Alpha("Story/Caption" + n, "UiText"), 0.0f) << n;
                 }
             }
             EXPECT_GT(d.Alpha("Story/Caption5", "UiText"), 0.5f);
             EXPECT_TRUE(d.Logged("[FiveImagesSequenceWithTextn] 开始时切歌 → music_story"));
         }},
        {2000, "on to Chapter2",
         [](const Dump& d) {
             EXPECT_EQ(d.doc["activeScene"], "Chapter2");
             EXPECT_EQ((*d.Component("Player", "PlayerController"))["enabled"], true) << "a new player, free";
         }},
    });
}

// Chapter2: walking into the volume locks the player for good; the keepsakes slide away one by
// one and vanish, the character fades to its second pose and back, and the hint card comes in and
// pulses; its button leads to the ending.
TEST(StoryRoadsReplay, ThePlayerSwapLeadsToTheHintAndOnToTheEnding) {
    FollowReplay("story_roads", "content/replays/Chapter2-demo.jsonl", {
        {250, "locked, the first keepsake on its way",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("SwapVolume", "RangeSequence_SamePlayerFadeSwap", "started"), true);
             EXPECT_EQ((*d.Component("Player", "PlayerController"))["enabled"], false);
             EXPECT_EQ(d.Field("Player", "PlayerController", "movementLocked"), true);
             EXPECT_TRUE(d.Active("SwapVolume/StandStill")) << "the hint while inside";
             EXPECT_GT((*d.Object("Keepsake0"))["position"][0].get<float>(), 8.6f);
             EXPECT_EQ((*d.Object("Keepsake2"))["position"], json::array({10.6, 1.4, 0.0}));
             EXPECT_FALSE(d.Active("GoOnCanvas/GoOnCard"));
         }},
        {690, "the keepsakes gone, the player whole again, the hint card pulsing",
         [](const Dump& d) {
             for (const char* gone : {"Keepsake0", "Keepsake1", "Keepsake2"}) EXPECT_EQ(d.Object(gone), nullptr) << gone;
             EXPECT_FLOAT_EQ(d.Alpha("Player/Visual", "SpriteRenderer"), 1.0f);
             EXPECT_TRUE(d.Active("GoOnHints"));
             EXPECT_EQ(d.Field("GoOnHints", "PinholeInlineSequence", "_running"), true);
             EXPECT_TRUE(d.Active("GoOnCanvas/GoOnCard"));
             EXPECT_EQ((*d.Component("Player", "PlayerController"))["enabled"], false) << "still locked";
         }},
        {960, "on to the ending", [](const Dump& d) { EXPECT_EQ(d.doc["activeScene"], "Ending"); }},
    });
}

// The Ending: one click on the breathing title hides it and plays the segments, the scroll runs
// in its window, the music goes down and the menu comes back with its alternative background, the
// choice stored in the preferences.
TEST(StoryRoadsReplay, ClickingTheTitleReturnsToTheMenuWithTheAlternativeBackground) {
    FollowReplay("story_roads", "content/replays/Ending-demo.jsonl", {
        {92, "clicked once: the title hidden, the first segment running",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("TitleCanvas/Title", "UIPulseBlinkClickFx", "_clicked"), true);
             EXPECT_EQ(d.Field("TitleCanvas/Title", "UIPulseBlinkClickFx", "_pulsing"), false);
             EXPECT_EQ(d.Field("TitleCanvas/Title", "CanvasGroup", "alpha"), 0.0);
             EXPECT_TRUE(d.Active("TitleCanvas/Panels/Thanks"));
             EXPECT_TRUE(d.Logged("[UIPulseBlinkClickFx] Run Segment-1"));
             EXPECT_TRUE(d.doc["prefs"].find("MENU_ALTBG_GLOBAL_ON") == d.doc["prefs"].end());
         }},
        {400, "the scroll in its window",
         [](const Dump& d) {
             EXPECT_TRUE(d.Logged("[UIPulseBlinkClickFx] Run Segment-4"));
             EXPECT_TRUE(d.Active("TitleCanvas/Panels/ScrollWindow"));
             EXPECT_EQ(d.Field("TitleCanvas/Panels/ScrollWindow/Strip", "TwoCharsScrollMaskedStable", "isRunning"), true);
             EXPECT_FLOAT_EQ(d.Alpha("TitleCanvas/Panels/Credits/Credit2", "UiText"), 1.0f);
         }},
        {960, "back at the menu, the alternative background on and remembered",
         [](const Dump& d) {
             EXPECT_EQ(d.doc["activeScene"], "Level0");
             EXPECT_EQ(d.doc["prefs"]["MENU_ALTBG_GLOBAL_ON"], 1);
             EXPECT_TRUE(d.Active("MenuCanvas/Background/AltBg"));
             EXPECT_FALSE(d.Active("MenuCanvas/Background/DefaultBg"));
             int clicks = 0;
             for (const auto& line : d.doc["log"])
                 if (line["text"] == "[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功") ++clicks;
             EXPECT_EQ(clicks, 1);
         }},
    });
}

}  // namespace
