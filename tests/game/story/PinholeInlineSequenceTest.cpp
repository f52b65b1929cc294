#include <gtest/gtest.h>

#include <cmath>

#include "game/story/PinholeInlineSequence.h"
#include "game/story/ThreadOnlyUiGuardForSequence.h"
#include "game/threads/Pinhole.h"
#include "game/threads/TextFadeOutOnConnect.h"
#include "host/core/Engine.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/Shader.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/WorldText.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::PinholeInlineSequence;
using game::PulseItem;

namespace {

using gametest::kFrame;

struct SeqScene : gametest::GameScene {
    // An inactive sequence object with one hint (a UI image) whose enabling starts it.
    PinholeInlineSequence* Make(SceneObject*& hint, bool affectY = true) {
        SceneObject* holder = SceneObject::Create("Seq");
        holder->SetActive(false);
        auto* seq = holder->AddComponent<PinholeInlineSequence>();
        hint = SceneObject::Create("Hint");
        hint->transform().SetLocalScale({2, 2, 2});
        hint->AddComponent<UiImage>()->color = {0.1f, 0.2f, 0.3f, 1.0f};
        hint->SetActive(false);
        PulseItem item;
        item.target = &hint->transform();
        item.affectY = affectY;
        seq->pulsingItems = {item, PulseItem{}};  // an empty entry is skipped
        return seq;
    }
    bool& Running(PinholeInlineSequence* seq) { return *seq->Field<bool>("_running"); }
};

// Enabling starts the sequence once: the hint is shown, its parts fade in from 0 (game time,
// linear) and it pulses on the affected axes; enabling again restarts nothing.
TEST(PinholeInlineSequence, StartsOnceFadesInFromZeroAndPulses) {
    SeqScene s;
    SceneObject* hint = nullptr;
    PinholeInlineSequence* seq = s.Make(hint, /*affectY*/ false);
    seq->fadeInDuration = 6 * kFrame;
    seq->fadeTargetAlpha = 0.6f;
    s.Frame();
    seq->object().SetActive(true);
    auto* image = hint->GetComponent<UiImage>();
    EXPECT_TRUE(s.Running(seq));
    EXPECT_TRUE(hint->activeSelf());
    // The first step already added one frame of time: 1/6 of the target.
    EXPECT_NEAR(image->color.a, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color.r, 0.1f);
    s.Frames(2);
    EXPECT_NEAR(image->color.a, 0.3f, 1e-4f);
    s.Frames(10);
    EXPECT_FLOAT_EQ(image->color.a, 0.6f);

    // The pulse: factor within the range on x and z, y at its base.
    float lowest = 10, highest = 0;
    for (int i = 0; i < 240; ++i) {
        s.Frame();
        const Vector3 sc = hint->transform().localScale();
        EXPECT_FLOAT_EQ(sc.y, 2.0f);
        EXPECT_FLOAT_EQ(sc.x, sc.z);
        lowest = std::min(lowest, sc.x / 2);
        highest = std::max(highest, sc.x / 2);
    }
    EXPECT_NEAR(lowest, 0.95f, 2e-3f);
    EXPECT_NEAR(highest, 1.08f, 2e-3f);

    // Speed 0 freezes the factor of that moment.
    seq->pulseSpeed = 0;
    s.Frame();
    const float frozen = hint->transform().localScale().x;
    s.Frames(30);
    EXPECT_FLOAT_EQ(hint->transform().localScale().x, frozen);

    // Enabling again restarts neither the fade nor the pulse.
    image->color.a = 0.25f;
    seq->object().SetActive(false);
    seq->object().SetActive(true);
    s.Frames(3);
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);
}

// What the fade leaves alone: with no duration the authored opacity stays; a material with
// neither colour property is neither faded nor switched to transparent; an empty list only
// marks the sequence running.
TEST(PinholeInlineSequence, FadeSkipsWhatItCannotFade) {
    SeqScene s;
    SceneObject* hint = nullptr;
    PinholeInlineSequence* seq = s.Make(hint);
    seq->fadeInDuration = 0;
    hint->GetComponent<UiImage>()->color.a = 0.7f;
    SceneObject* mesh = SceneObject::Create("Mesh");
    mesh->transform().SetParent(&hint->transform(), false);
    auto* renderer = mesh->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(Material::Create(Shader::kClassicLit));
    s.Frame();
    seq->object().SetActive(true);
    s.Frames(5);
    EXPECT_FLOAT_EQ(hint->GetComponent<UiImage>()->color.a, 0.7f);

    // A fade that runs. With the standard property name empty, a classic lit material (main
    // colour only) has neither property: it is not faded and not switched. A pipeline lit one
    // (base colour) is switched and fades from 0.
    SeqScene s2;
    SceneObject* hint2 = nullptr;
    PinholeInlineSequence* seq2 = s2.Make(hint2);
    seq2->standardColorProp = "";
    auto* classic = hint2->AddComponent<MeshRenderer>();
    classic->SetSharedMaterial(Material::Create(Shader::kClassicLit));
    SceneObject* other = SceneObject::Create("Other");
    other->transform().SetParent(&hint2->transform(), false);
    auto* pipeline = other->AddComponent<MeshRenderer>();
    pipeline->SetSharedMaterial(Material::Create(Shader::kPipelineLit));
    s2.Frame();
    seq2->object().SetActive(true);
    const Material& c = *classic->materials()[0];
    const Material& p = *pipeline->materials()[0];
    EXPECT_EQ(c.renderQueue(), RenderQueue::Geometry);
    EXPECT_FLOAT_EQ(c.GetColor(Shader::kMainColor).a, 1.0f);
    EXPECT_EQ(p.renderQueue(), RenderQueue::Transparent);
    EXPECT_NEAR(p.GetColor(Shader::kBaseColor).a, 1.0f / 36.0f, 1e-4f);
    s2.Frames(60);
    EXPECT_FLOAT_EQ(p.GetColor(Shader::kBaseColor).a, 1.0f);

    SeqScene s3;
    SceneObject* empty = SceneObject::Create("Empty");
    auto* none = empty->AddComponent<PinholeInlineSequence>();
    s3.Frames(2);
    EXPECT_TRUE(s3.Running(none));
}

// The guard disables the other buttons and keeps the thread buttons on while its sequence runs,
// and gives every button its flag back when it is switched off; a button in both lists is on
// while locked and gets its earlier flag back.
TEST(ThreadOnlyUiGuardForSequence, LocksWhileTheSequenceRunsAndRestoresOnDisable) {
    SeqScene s;
    SceneObject* hint = nullptr;
    PinholeInlineSequence* seq = s.Make(hint);
    auto* guard = seq->object().AddComponent<game::ThreadOnlyUiGuardForSequence>();
    auto button = [](const char* name, bool enabled) {
        auto* b = SceneObject::Create(name)->AddComponent<UiButton>();
        b->SetEnabled(enabled);
        return b;
    };
    UiButton* jump = button("Jump", true);
    UiButton* thread = button("Thread", false);
    UiButton* both = button("Both", false);
    guard->buttonsToDisable = {jump, both, nullptr};
    guard->threadButtons = {thread, both};
    s.Frame();
    EXPECT_TRUE(jump->enabled());
    seq->object().SetActive(true);  // creates the guard, starts the sequence
    s.Frames(2);
    EXPECT_TRUE(guard->IsSequenceRunning());
    EXPECT_FALSE(jump->enabled());
    EXPECT_TRUE(thread->enabled());
    EXPECT_TRUE(both->enabled());

    guard->SetEnabled(false);
    EXPECT_TRUE(jump->enabled());
    EXPECT_FALSE(thread->enabled());
    EXPECT_FALSE(both->enabled());

    // A guard whose sequence goes while it holds the lock gives the buttons back all the same.
    guard->SetEnabled(true);
    s.Frame();
    ASSERT_FALSE(jump->enabled());
    Destroy(seq);
    s.Frames(2);
    EXPECT_TRUE(jump->enabled());
    EXPECT_FALSE(thread->enabled());

    // A guard without a sequence switches itself off.
    auto* lone = SceneObject::Create("Lone")->AddComponent<game::ThreadOnlyUiGuardForSequence>();
    s.Frame();
    EXPECT_FALSE(lone->enabled());
}

// The hint text fades out only once both pinholes of the pair read connected.
TEST(TextFadeOutOnConnect, FadesOnlyWhenThePairIsComplete) {
    SeqScene s;
    auto* a = SceneObject::Create("A")->AddComponent<game::Pinhole>();
    auto* b = SceneObject::Create("B")->AddComponent<game::Pinhole>();
    a->pair = b;
    b->pair = a;
    auto* text = SceneObject::Create("Hint")->AddComponent<WorldText>();
    text->color = {1, 0.5f, 0.25f, 0.8f};
    auto* fader = SceneObject::Create("Fader")->AddComponent<game::TextFadeOutOnConnect>();
    fader->pinhole = a;
    fader->text3D = text;
    fader->fadeDuration = 10 * kFrame;
    s.Frame();
    a->isConnected = true;  // picked, unpicked, picked again: still not a pair
    s.Frame();
    a->isConnected = false;
    s.Frame();
    a->isConnected = true;
    s.Frames(3);
    EXPECT_FLOAT_EQ(text->color.a, 0.8f);
    b->isConnected = true;
    s.Frame();  // the fade starts and takes its first step
    EXPECT_NEAR(text->color.a, 0.8f * 0.9f, 1e-4f);
    s.Frames(4);
    EXPECT_NEAR(text->color.a, 0.8f * 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(text->color.g, 0.5f);
    s.Frames(10);
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
}

}  // namespace
