/*
 * Tests the small story effects by calling their trigger handlers directly and stepping the engine
 * in known amounts of time, so that fades, delays and blinks can be compared with worked numbers.
 * A shared stage supplies a tagged player collider and an untagged one, and further helpers build
 * a blinking hint and a camera with blood and a border. Components that need their fields at
 * creation are built between BeginStaging and EndStaging, with the fields set before the bracket
 * closes. The last tests cover materials held at a render queue or kept alive in a list that
 * outlasts a single test.
 */
#include <gtest/gtest.h>

#include "game/story/BuildKeepRefs.h"
#include "game/story/GlowBlinkWithScale.h"
#include "game/story/ForceRenderQueue.h"
#include "game/story/GuideTrigger.h"
#include "game/story/ToggleCameraBloodOnTrigger.h"
#include "game/story/TogglePlayerLightsOnTrigger.h"
#include "game/story/UIBlinkLight.h"
#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/ui/CanvasGroup.h"
#include "tests/game/GameScene.h"

using namespace host;

namespace {

// Twenty frames make one second; the times noted beside the frame counts below all follow from
// this.
constexpr float kStep = 0.05f;

// Holds the engine and the two colliders that tests pass to OnTriggerEnter and OnTriggerExit by
// hand, so no physics contact is needed to enter a volume.
struct Stage : gametest::GameScene {
    BoxCollider* player = nullptr;  // the entering collider, tagged "Player"
    BoxCollider* other = nullptr;   // an untagged one

    Stage() {
        SceneObject* p = SceneObject::Create("Player");
        p->SetTag("Player");
        player = p->AddComponent<BoxCollider>();
        other = SceneObject::Create("Crate")->AddComponent<BoxCollider>();
    }
    // Closes the staging bracket before returning, so whatever the caller sets on the component
    // comes after its creation. A test that needs fields in place earlier must open its own
    // bracket, as BloodStage does.
    template <typename T>
    T* Make(const char* name, SceneObject* parent = nullptr) {
        engine.BeginStaging();
        SceneObject* o = SceneObject::Create(name);
        if (parent) o->transform().SetParent(&parent->transform(), false);
        T* c = o->AddComponent<T>();
        engine.EndStaging();
        return c;
    }
    // These stages step in frames of their own length.
    void Frames(int n) { engine.RunFrames(n, kStep); }
};

// The hint: a canvas group that blinks, under a root that starts hidden.
game::UIBlinkLight* MakeHint(Stage& s, SceneObject*& root) {
    root = SceneObject::Create("Hint");
    root->AddComponent<CanvasGroup>();
    s.engine.BeginStaging();
    SceneObject* light = SceneObject::Create("Glow");
    light->transform().SetParent(&root->transform(), false);
    light->AddComponent<CanvasGroup>()->alpha = 0.9f;
    auto* blink = light->AddComponent<game::UIBlinkLight>();
    s.engine.EndStaging();
    // Hidden only after the bracket has closed, so the light is created under an active root.
    // GuideTrigger has to show the root again before the light can be seen.
    root->SetActive(false);
    return blink;
}

TEST(UIBlinkLight, TriangleAlphaOnRealTimeAndStopRestores) {
    Stage s;
    s.Frames(1);  // real time runs from here on; the light reads the time since start
    s.engine.BeginStaging();
    SceneObject* o = SceneObject::Create("Blink");
    // A scale other than 1 makes the check after Stop meaningful.
    o->transform().SetLocalScale({2, 2, 2});
    CanvasGroup* group = o->AddComponent<CanvasGroup>();
    auto* blink = o->AddComponent<game::UIBlinkLight>();
    s.engine.EndStaging();
    blink->mode = game::UIBlinkLight::Mode::AlphaBlink;
    blink->Play();
    Time::SetScale(0.0f);  // it blinks while the game is paused
    struct Case {
        double u;  // real seconds since the start
        float alpha;
    };
    // blinkHz 2: one sweep from 0.3 to 1 takes half a second.
    for (const Case& c : {Case{0.5, 1.0f}, Case{0.75, 0.65f}, Case{1.0, 0.3f}, Case{1.25, 0.65f}}) {
        SCOPED_TRACE(c.u);
        // Steps by what is left to the absolute time, so rounding does not add up from case to
        // case. At 0.75 s the light is half-way down again: 1 - 0.5 * 0.7 = 0.65.
        s.engine.Tick(static_cast<float>(c.u - Time::UnscaledTime()));
        EXPECT_NEAR(group->alpha, c.alpha, 1e-3f);
    }
    // The last case left alpha at 0.65, so the 1 expected below can only come from the restore.
    blink->Stop();
    EXPECT_FALSE(blink->isRunning());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(blink->transform().localScale(), (Vector3{2, 2, 2}));
}

TEST(UIBlinkLight, StopButtonHidesOrDestroys) {
    struct Case {
        const char* name;
        bool destroy, parent;
        // The value of hidden is compared only when the object survives; in the two destroying
        // rows it is not read.
        bool ownGone, parentGone, hidden;
    };
    const Case cases[] = {
        {"hide", false, false, false, false, true},
        {"destroy itself", true, false, true, false, false},
        {"destroy the parent", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        SceneObject* parent = SceneObject::Create("Panel");
        auto* blink = s.Make<game::UIBlinkLight>("Blink", parent);
        // Refs are taken before the call because they read as null once their object is destroyed,
        // while the raw blink pointer would dangle.
        Ref<SceneObject> own = &blink->object();
        Ref<SceneObject> up = parent;
        blink->destroyOnButtonClick = c.destroy;
        blink->destroyParentIfNeeded = c.parent;
        blink->StopByButton();
        // The objects are examined a frame later, when a requested destruction has taken place.
        s.Frames(1);
        EXPECT_EQ(!own, c.ownGone);
        EXPECT_EQ(!up, c.parentGone);
        if (own) {
            EXPECT_EQ(!own->activeSelf(), c.hidden);
        }
    }
}

TEST(GuideTrigger, BlinksFromTheDelayUntilTheTimedStop) {
    Stage s;
    SceneObject* root = nullptr;
    game::UIBlinkLight* blink = MakeHint(s, root);
    auto* guide = s.Make<game::GuideTrigger>("Guide");
    // Only the root is handed over; the guide fills in uiLight itself when the player enters, as
    // checked below.
    guide->uiLightRoot = root;
    guide->startDelay = 1.0f;
    // Counted from the start of the blinking, not from the entry: 1 s of delay plus 3 s puts the
    // stop at 4 s, or frame 80.
    guide->autoStopAfter = 3.0f;

    guide->OnTriggerEnter(*s.other);
    EXPECT_FALSE(root->activeSelf()) << "only the player starts it";
    guide->OnTriggerEnter(*s.player);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(guide->uiLight.Get(), blink) << "found in the hint";
    EXPECT_FALSE(blink->isRunning());
    s.Frames(19);  // 0.95 s
    EXPECT_FALSE(blink->isRunning());
    s.Frames(1);  // 1.0 s
    EXPECT_TRUE(blink->isRunning());
    s.Frames(59);  // 3.95 s
    EXPECT_TRUE(blink->isRunning());
    s.Frames(1);  // 4.0 s
    EXPECT_FALSE(blink->isRunning());

    // One shot: a second entry starts nothing.
    guide->OnTriggerEnter(*s.player);
    // These 1.5 s are longer than the 1 s delay, so a second schedule would have started the light
    // by now.
    s.Frames(30);
    EXPECT_FALSE(blink->isRunning());
}

TEST(GuideTrigger, ASecondEntryRestartsTheScheduleAndExitCanStop) {
    Stage s;
    SceneObject* root = nullptr;
    game::UIBlinkLight* blink = MakeHint(s, root);
    auto* guide = s.Make<game::GuideTrigger>("Guide");
    guide->uiLightRoot = root;
    // Without this the second entry would be ignored, as the test above shows.
    guide->oneShot = false;
    guide->autoStopAfter = 1.0f;

    guide->OnTriggerEnter(*s.player);
    EXPECT_TRUE(blink->isRunning()) << "no delay: at once";
    s.Frames(10);  // 0.5 s: enter again; the pending stop moves to 1.5 s
    guide->OnTriggerEnter(*s.player);
    s.Frames(15);  // 1.25 s
    // The first entry's stop was due at 1.0 s. Still running at 1.25 s means that the second entry
    // replaced it and did not merely add another.
    EXPECT_TRUE(blink->isRunning());
    s.Frames(5);  // 1.5 s
    EXPECT_FALSE(blink->isRunning());

    guide->stopWhenExit = true;
    guide->OnTriggerEnter(*s.player);
    // The light is checked with no frame in between, so the exit has to stop it within the call.
    guide->OnTriggerExit(*s.player);
    EXPECT_FALSE(blink->isRunning());
}

TEST(GlowBlinkWithScale, GlowsAndPulsesOnTheEnabledAxes) {
    Stage s;
    s.engine.BeginStaging();
    SceneObject* o = SceneObject::Create("Glow");
    o->transform().SetLocalScale({2, 3, 4});
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* mesh = o->AddComponent<MeshRenderer>();
    auto* glow = o->AddComponent<game::GlowBlinkWithScale>();
    glow->spriteRenderer = sprite;
    glow->meshRenderer = mesh;
    // The z scale must stay at 4 while x and y grow by a tenth at the peak, from 2 to 2.2 and from
    // 3 to 3.3.
    glow->affectZ = false;
    s.engine.EndStaging();
    // blinkSpeed 2: the peak of the sine at g = 0.125 s, the trough at 0.375 s.
    Time::SetMaxFrameTime(1.0f);
    // Lands on 0.125 s of game time whatever has already passed. The frame limit was raised above
    // because a clamped step would miss the peak and the trough.
    s.engine.Tick(0.125f - static_cast<float>(Time::GameTime()));
    EXPECT_NEAR(sprite->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(o->transform().localScale().x, 2.2f, 1e-3f);
    EXPECT_NEAR(o->transform().localScale().y, 3.3f, 1e-3f);
    EXPECT_FLOAT_EQ(o->transform().localScale().z, 4.0f);
    // 0.125 + 0.25 = 0.375 s, the trough.
    s.engine.Tick(0.25f);
    EXPECT_NEAR(sprite->color.a, 0.3f, 1e-3f);
    // On the sprite the glow changes alpha and leaves green at its full value; on the mesh it
    // scales the emitted colour, so green there is 0.3 * 235 / 255, about 0.276.
    EXPECT_NEAR(sprite->color.g, 235.0f / 255.0f, 1e-5f);
    // The trough brings back the original size; the pulse does not shrink the object below it.
    EXPECT_NEAR(o->transform().localScale().x, 2.0f, 1e-3f);
    const Color e = mesh->material()->emissionColor();
    EXPECT_NEAR(e.r, 0.3f, 1e-3f);
    EXPECT_NEAR(e.a, 0.3f, 1e-3f);
    EXPECT_NEAR(mesh->emissiveContribution().g, 0.3f * 235.0f / 255.0f, 1e-3f);
}

// Adds a main camera with an inactive blood effect under it, a border, and one volume in the given
// role.
struct BloodStage : Stage {
    SceneObject* blood = nullptr;
    ParticleSystem* particles = nullptr;
    SceneObject* border = nullptr;
    game::ToggleCameraBloodOnTrigger* volume = nullptr;

    explicit BloodStage(game::ToggleCameraBloodOnTrigger::Role role) {
        SceneObject* cam = SceneObject::Create("Camera");
        cam->AddComponent<Camera>()->main = true;
        blood = SceneObject::Create("Blood");
        blood->transform().SetParent(&cam->transform(), false);
        particles = blood->AddComponent<ParticleSystem>();
        blood->SetActive(false);
        border = SceneObject::Create("Border");
        // Role and border are set inside the bracket because the volume prepares the border's
        // canvas group on creation. The blood is not assigned; the volume has to find it.
        engine.BeginStaging();
        volume = SceneObject::Create("Volume")->AddComponent<game::ToggleCameraBloodOnTrigger>();
        volume->role = role;
        volume->canvasBorder = border;
        engine.EndStaging();
    }
};

TEST(ToggleCameraBloodOnTrigger, ShowsBloodAndBorderWhileInside) {
    BloodStage s(game::ToggleCameraBloodOnTrigger::Role::BloodAndKnockShow);
    ASSERT_TRUE(s.volume->borderGroup) << "added on creation";
    // Starts the border both faint and inactive, so the entry has to undo both.
    s.volume->borderGroup->alpha = 0.2f;
    s.border->SetActive(false);
    s.volume->OnTriggerEnter(*s.player);
    EXPECT_TRUE(s.blood->activeSelf());
    EXPECT_TRUE(s.particles->isPlaying());
    EXPECT_TRUE(s.border->activeSelf());
    EXPECT_FLOAT_EQ(s.volume->borderGroup->alpha, 1.0f);
    s.volume->OnTriggerExit(*s.player);
    EXPECT_FALSE(s.blood->activeSelf());
    EXPECT_FALSE(s.particles->isPlaying());
    EXPECT_TRUE(s.border->activeSelf()) << "the border stays until a knock volume fades it";
}

TEST(ToggleCameraBloodOnTrigger, KnockVolumeFadesTheBorderFromFullWhenItReadsZero) {
    BloodStage s(game::ToggleCameraBloodOnTrigger::Role::KnockFadeOutOnly);
    s.volume->fadeOutDuration = 0.5f;
    // A fade from 0 would show nothing. The 0.5 expected half-way proves that it starts from full:
    // 1 - 0.25 / 0.5.
    s.volume->borderGroup->alpha = 0.0f;
    s.volume->OnTriggerEnter(*s.player);
    EXPECT_FALSE(s.blood->activeSelf()) << "this role leaves the blood alone";
    s.Frames(5);  // 0.25 s of 0.5
    EXPECT_NEAR(s.volume->borderGroup->alpha, 0.5f, 1e-3f);
    // Showing the border stops the fade.
    s.volume->ShowBorderImmediate();
    // One second is twice the fade time, so a fade that had not been stopped would have reached 0.
    s.Frames(20);
    EXPECT_FLOAT_EQ(s.volume->borderGroup->alpha, 1.0f);
    s.volume->StartBorderFadeOut();
    // 0.55 s, one frame more than the fade needs, so rounding in the summed steps cannot leave it
    // unfinished.
    s.Frames(11);
    EXPECT_FLOAT_EQ(s.volume->borderGroup->alpha, 0.0f);
    EXPECT_FALSE(s.border->activeSelf());
}

// Two volumes of one border, the way a level places them: the player backs out of the showing
// volume into the fading one and comes back while the edge fades. The fading volume's fade stops
// (the border stays whole while the player is back inside); then the showing volume is switched
// off with the player still in it, as when the pricking thread is cut: the blood stops, the
// border waits for the fading volume.
TEST(ToggleCameraBloodOnTrigger, VolumesOfOneBorderShareItsFade) {
    BloodStage s(game::ToggleCameraBloodOnTrigger::Role::BloodAndKnockShow);
    s.engine.BeginStaging();
    auto* fade = SceneObject::Create("FadeVolume")->AddComponent<game::ToggleCameraBloodOnTrigger>();
    fade->role = game::ToggleCameraBloodOnTrigger::Role::KnockFadeOutOnly;
    fade->canvasBorder = s.border;
    fade->fadeOutDuration = 0.5f;
    s.engine.EndStaging();
    s.Frames(1);
    s.volume->OnTriggerEnter(*s.player);
    s.volume->OnTriggerExit(*s.player);
    fade->OnTriggerEnter(*s.player);
    // 0.2 s of the 0.5 s fade: begun, but far from done.
    s.Frames(4);
    // The fade belongs to the other volume but is read through this one's group: both act on the
    // single canvas group of the border.
    ASSERT_LT(s.volume->borderGroup->alpha, 1.0f);
    s.volume->OnTriggerEnter(*s.player);  // back inside while the edge fades
    // Long enough for the old fade to have ended and hidden the border, had the return not stopped
    // it.
    s.Frames(20);
    EXPECT_TRUE(s.border->activeSelf());
    EXPECT_FLOAT_EQ(s.volume->borderGroup->alpha, 1.0f);
    EXPECT_TRUE(s.blood->activeSelf());

    s.volume->object().SetActive(false);  // no exit comes
    EXPECT_FALSE(s.blood->activeSelf());
    EXPECT_FALSE(s.particles->isPlaying());
    EXPECT_TRUE(s.border->activeSelf());
    // The earlier interruption must not keep the fading volume from starting a new fade.
    fade->OnTriggerEnter(*s.player);
    s.Frames(11);
    EXPECT_FALSE(s.border->activeSelf());
}

TEST(TogglePlayerLightsOnTrigger, NamedLightsGoOffInsideAndOnOutside) {
    Stage s;
    // Nothing on the volume is configured, so it has to pick out this lamp under the player by its
    // default settings.
    SceneObject* lamp = SceneObject::Create("Spot Light (3)");
    lamp->transform().SetParent(&s.player->transform(), false);
    Light* light = lamp->AddComponent<Light>();
    auto* volume = s.Make<game::TogglePlayerLightsOnTrigger>("Dark");
    volume->OnTriggerEnter(*s.player);
    EXPECT_FALSE(light->enabled());
    volume->OnTriggerExit(*s.other);
    EXPECT_FALSE(light->enabled()) << "someone else leaving changes nothing";
    volume->OnTriggerExit(*s.player);
    EXPECT_TRUE(light->enabled());
}

TEST(ForceRenderQueueAndBuildKeepRefs, HoldTheirMaterials) {
    Stage s;
    auto shared = Material::Create(Shader::kSpriteDefault);
    auto* force = s.Make<game::ForceRenderQueue>("Queue");
    force->targetMaterial = shared;
    s.Frames(1);
    EXPECT_EQ(shared->renderQueue(), 4000);
    // Changes the queue from outside; the next frame must put 4000 back.
    shared->SetRenderQueue(3000);
    s.Frames(1);
    EXPECT_EQ(shared->renderQueue(), 4000) << "held every frame";

    // The kept list is static and may hold entries from other tests, so the checks below are
    // relative to this size.
    const size_t before = game::BuildKeepRefs::KeptAlive().size();
    s.engine.BeginStaging();
    auto* keep = SceneObject::Create("Keep")->AddComponent<game::BuildKeepRefs>();
    // Each list carries a null that must be skipped: four entries go in and two materials are
    // kept. The one made for the shader comes first and the given material last.
    keep->shaders = {Shader::Find(Shader::kPipelineLit), nullptr};
    keep->materials = {shared, nullptr};
    s.engine.EndStaging();
    const auto& kept = game::BuildKeepRefs::KeptAlive();
    ASSERT_EQ(kept.size(), before + 2);
    EXPECT_EQ(kept.back(), shared);
    Material* made = kept[before].get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->shader(), Shader::Find(Shader::kPipelineLit));
    EXPECT_EQ(keep->object().scene(), &s.engine.PersistentScene());
}

TEST(BuildKeepRefs, ASecondKeeperOfTheSameListsAddsNothingAndGoes) {
    Stage s;
    auto shared = Material::Create(Shader::kSpriteDefault);
    auto make = [&](const char* name) {
        s.engine.BeginStaging();
        auto* keep = SceneObject::Create(name)->AddComponent<game::BuildKeepRefs>();
        keep->shaders = {Shader::Find(Shader::kParticleGlow)};
        keep->materials = {shared};
        s.engine.EndStaging();
        return keep;
    };
    auto* first = make("Keep");
    // Counted after the first keeper has added its entries, so any growth would come from the
    // second.
    const size_t kept = game::BuildKeepRefs::KeptAlive().size();
    // A Ref, because the second keeper is expected to be destroyed and a raw pointer could not
    // show that.
    Ref<game::BuildKeepRefs> again;
    again = make("KeepAgain");  // the menu loaded a second time
    s.Frames(1);
    EXPECT_EQ(game::BuildKeepRefs::KeptAlive().size(), kept);
    EXPECT_EQ(again.Get(), nullptr) << "the later keeper goes";
    // The first keeper must survive the arrival of its duplicate and stay in the persistent scene.
    EXPECT_EQ(first->object().scene(), &s.engine.PersistentScene());
}

}  // namespace
