#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story/FiveImagesSequenceWithTextn.h"
#include "tests/game/story/StoryFixture.h"

using namespace host;
using game::FiveImagesSequenceWithTextn;
using game::ImageStep;

namespace {

class SlideSequenceTest : public storytest::StoryTest {
protected:
    FiveImagesSequenceWithTextn* Sequence() {
        SceneObject* o = SceneObject::Create("Slides");
        auto* seq = o->AddComponent<FiveImagesSequenceWithTextn>();
        seq->onSequenceComplete.AddListener([this] { ++completions; });
        return seq;
    }
    // A slide with an image (alpha 1 as authored) and, when asked, a caption.
    ImageStep Slide(const std::string& name, bool withText = true) {
        ImageStep step;
        step.image.Reset(Image("Image" + name));
        if (withText) step.text.Reset(Text("Text" + name));
        return step;
    }
    int completions = 0;
};

TEST_F(SlideSequenceTest, FiveCaptionedSlidesRunTheirTimesThenTheFaderLoadsChapter2) {
    FiveImagesSequenceWithTextn* seq = Sequence();
    for (int i = 0; i < 5; ++i) seq->steps.push_back(Slide(std::to_string(i)));
    seq->StartSequence();
    EXPECT_TRUE(seq->running());
    EXPECT_FLOAT_EQ(seq->steps[0].image->color.a, 0.0f);  // from zero

    // Each slide: 0.6 s image, max(1 s caption, 0.8 s hold), 0.5 s caption out (not after the
    // last); then 0.5 s for the last caption and 0.8 s of waiting: 11.3 s, plus a frame per wait.
    const int frames = FramesUntil([&] { return completions > 0; });
    const float seconds = frames * storytest::kFrame;
    EXPECT_GE(seconds, 11.3f);
    EXPECT_LT(seconds, 11.9f);
    EXPECT_FALSE(seq->running());
    for (const ImageStep& s : seq->steps) {
        EXPECT_FLOAT_EQ(s.image->color.a, 1.0f);  // images stay on screen
        EXPECT_FLOAT_EQ(s.text->color.a, 0.0f);
    }
    ASSERT_NE(game::SceneFader::Instance(), nullptr);
    FramesUntil([&] { return !loads.empty(); }, 200);
    EXPECT_EQ(loads, std::vector<std::string>{"Chapter2"});
    EXPECT_EQ(completions, 1);
}

TEST_F(SlideSequenceTest, HoldsLastForTheLongerOfCaptionFadeAndWait) {
    struct Case {
        bool withText;
        float wait;
        float expectSeconds;  // image fade 0.6 s + the hold
    } cases[] = {
        {true, 0.0f, 0.6f + 1.0f},   // the caption fade; the hold wait takes a single frame
        {true, 2.0f, 0.6f + 2.0f},   // the hold outlasts the caption
        {false, 1.5f, 0.6f + 1.5f},  // no caption: the hold alone
    };
    for (const Case& c : cases) {
        completions = 0;
        FiveImagesSequenceWithTextn* seq = Sequence();
        seq->waitBeforeJumpSeconds = 0.0f;
        seq->nextSceneName = "";
        ImageStep step = Slide("Hold", c.withText);
        step.waitAfterThis = c.wait;
        seq->steps.push_back(step);
        seq->finalEachFadeSeconds = 0.0f;
        seq->StartSequence();
        const float seconds = FramesUntil([&] { return completions > 0; }) * storytest::kFrame;
        EXPECT_NEAR(seconds, c.expectSeconds, 0.1f) << "text " << c.withText << " wait " << c.wait;
        Destroy(&seq->object());
        Frames(1);
    }
    EXPECT_TRUE(Log::Contains("Next scene not set.", LogLevel::Warning));
}

TEST_F(SlideSequenceTest, FinalFadeTakesTheCaptionsStillVisibleAndLeavesInactiveOnes) {
    // Caption A, a slide without one, caption B. With the fade-out before the next slide, A is
    // already gone when B shows. Without it both are still up, and at the end every visible
    // caption fades; one made inactive meanwhile is neither faded nor activated again.
    for (bool outBeforeNext : {true, false}) {
        completions = 0;
        FiveImagesSequenceWithTextn* seq = Sequence();
        seq->textFadeOutBeforeNext = outBeforeNext;
        seq->nextSceneName = "";
        seq->steps = {Slide("A"), Slide("None", false), Slide("B")};
        for (ImageStep& s : seq->steps) {
            s.imageFadeSeconds = 0.0f;
            s.textFadeSeconds = 0.1f;
            s.waitAfterThis = 0.0f;
            if (s.text) s.text->color.a = 0.0f;
        }
        UiText* a = seq->steps[0].text.Get();
        UiText* b = seq->steps[2].text.Get();
        seq->StartSequence();
        FramesUntil([&] { return b->color.a >= 1.0f; });
        EXPECT_FLOAT_EQ(a->color.a, outBeforeNext ? 0.0f : 1.0f);
        if (!outBeforeNext) a->object().SetActive(false);
        FramesUntil([&] { return completions > 0; });
        EXPECT_FLOAT_EQ(b->color.a, 0.0f);
        EXPECT_FLOAT_EQ(a->color.a, outBeforeNext ? 0.0f : 1.0f);
        EXPECT_EQ(a->object().activeSelf(), outBeforeNext);
        Destroy(&seq->object());
        Frames(1);
    }
}

TEST_F(SlideSequenceTest, ACaptionSharedByTwoSlidesIsFadedOnceAtTheEnd) {
    // Listed twice, the caption would take a second fade (and the pause between) at the end.
    FiveImagesSequenceWithTextn* seq = Sequence();
    seq->nextSceneName = "";
    seq->waitBeforeJumpSeconds = 0.0f;
    seq->textFadeOutBeforeNext = false;
    ImageStep first = Slide("Shared");
    ImageStep second = first;
    second.image.Reset(Image("ImageSecond"));
    seq->steps = {first, second};
    for (ImageStep& s : seq->steps) {
        s.imageFadeSeconds = 0.0f;
        s.textFadeSeconds = 0.1f;
        s.waitAfterThis = 0.0f;
    }
    seq->StartSequence();
    const float seconds = FramesUntil([&] { return completions > 0; }) * storytest::kFrame;
    EXPECT_NEAR(seconds, 0.1f + 0.1f + 0.5f, 0.15f);
    EXPECT_FLOAT_EQ(first.text->color.a, 0.0f);
}

TEST_F(SlideSequenceTest, ByBuildIndexWithTheLoadModeAndStartedByName) {
    FiveImagesSequenceWithTextn* seq = Sequence();
    seq->nextSceneName = "";
    seq->nextSceneBuildIndex = 3;
    seq->nextSceneLoadMode = LoadMode::Additive;
    seq->waitBeforeJumpSeconds = 0.0f;
    seq->steps.push_back(Slide("Only", false));
    seq->steps[0].waitAfterThis = 0.0f;
    EXPECT_EQ(seq->object().SendMessage("StartSequence"), 1);
    FramesUntil([&] { return !loads.empty(); }, 400);
    EXPECT_EQ(loads, std::vector<std::string>{"Other"});
    EXPECT_NE(engine->FindScene("Start"), nullptr) << "additive: the first scene stays";
}

TEST_F(SlideSequenceTest, StartingAgainRestartsFromTheFirstSlide) {
    FiveImagesSequenceWithTextn* seq = Sequence();
    seq->nextSceneName = "";
    seq->steps = {Slide("1"), Slide("2")};
    seq->StartSequence();
    FramesUntil([&] { return seq->steps[1].image->color.a > 0.0f; });
    seq->StartSequence();
    Frames(1);
    // The first image fades from zero again; the second keeps what it had.
    EXPECT_LT(seq->steps[0].image->color.a, 0.2f);
    EXPECT_GT(seq->steps[1].image->color.a, 0.0f);
    FramesUntil([&] { return completions > 0; });
    EXPECT_EQ(completions, 1);
}

}  // namespace
