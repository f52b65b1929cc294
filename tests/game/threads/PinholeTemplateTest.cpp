/*
 * Checks the pinhole templates as the project ships them, where PinholeTest.cpp builds its
 * pinholes by hand. The fixture loads the real project settings and content before each test and
 * clears that shared state afterwards. One test instantiates the templates and looks for missing
 * sprites or logged errors; the other two send pointer presses through camera, input and
 * colliders, stepping frames so that the pinholes can react. The scene must hold a camera and a
 * player in the thread state before a click can count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/fade/FadeIn.h"
#include "game/player/PlayerController.h"
#include "game/threads/Pinhole.h"
#include "game/threads/PinholeWithUI.h"
#include "game/threads/PulseLight.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/Template.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiSystem.h"
#include "tests/game/GameScene.h"

using namespace host;

namespace {

// The guide line of a pinhole, read by name as the state dump reads it.
Ref<LineRenderer>& LineOf(game::Pinhole* p) { return *p->Field<Ref<LineRenderer>>("lr"); }

std::shared_ptr<Template> Load(const std::string& path) { return Assets::Load<Template>(path); }

// The game's own content: the project's layers and tags, the authored and generated folders.
class PinholeTemplates : public ::testing::Test, public gametest::GameScene {
protected:
    void SetUp() override {
        Assets::UseDefaultRoots();
        Assets::ClearCache();
        // A fatal failure here makes gtest skip the test body, so no test runs on half-loaded
        // project settings.
        ASSERT_TRUE(Project::Load());
    }
    // Layers, tags and cached assets are global: left in place, they would leak into later tests
    // in the same process, such as those that name their own layers.
    void TearDown() override {
        Assets::ClearCache();
        Project::Reset();
        Layers::Reset();
        Tags::Reset();
    }
};

TEST_F(PinholeTemplates, LoadWithTheirArtAndWiring) {
    // Drops lines captured earlier, so that the check after the loop sees only errors from loading
    // and instantiating these templates.
    Log::ClearCapture();
    for (const char* path : {"templates/Pinhole.json", "templates/PinholeLight.json", "templates/PinholeNear.json",
                             "templates/Thread.json", "templates/PlayerIcon.json"}) {
        SCOPED_TRACE(path);
        std::shared_ptr<Template> t = Load(path);
        ASSERT_NE(t, nullptr);
        SceneObject* root = Instantiate(t);
        ASSERT_NE(root, nullptr);
        for (SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>(true)) EXPECT_NE(s->sprite, nullptr);
    }
    for (const LogLine& line : Log::Captured()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

// Two pinholes from the template, paired in code, threaded with the mouse through their 2D
// trigger colliders: each release is handled once, the pair completes and the icons appear.
TEST_F(PinholeTemplates, APairFromTheTemplateIsThreadedWithTheMouse) {
    Screen::SetSize(1280, 720);
    UiSystem::Get();
    SceneObject* camObj = SceneObject::Create("Camera");
    camObj->transform().SetPosition({0, 0, -10});
    Camera* cam = camObj->AddComponent<Camera>();
    auto* player = SceneObject::Create("Player")->AddComponent<game::PlayerController>();
    std::shared_ptr<Template> pinholeT = Load("templates/Pinhole.json");
    std::shared_ptr<Template> iconT = Load("templates/PlayerIcon.json");
    ASSERT_TRUE(pinholeT && iconT);
    // Staging holds creation back until EndStaging, so the pinholes already have their pair and
    // icons when their creation code runs.
    engine.BeginStaging();
    game::Pinhole* a = Instantiate(pinholeT, {-2, 0, 0}, Quaternion::Identity())->GetComponent<game::Pinhole>();
    game::Pinhole* b = Instantiate(pinholeT, {2, 1, 0}, Quaternion::Identity())->GetComponent<game::Pinhole>();
    a->pair = b;
    b->pair = a;
    a->playerIcon = Instantiate(iconT);
    b->playerIcon = Instantiate(iconT);
    engine.EndStaging();
    Frame();
    player->SetPlayerState(game::PlayerState::Thread);
    // The completed pair destroys itself, after which a and b must not be used. The Refs turn
    // false at that point, and the icon pointers are fetched now because the pinholes holding them
    // will be gone.
    Ref<SceneObject> objA(&a->object()), objB(&b->object());
    SceneObject* iconA = a->playerIcon.Get();
    SceneObject* iconB = b->playerIcon.Get();

    // Press and release need a frame each, since the pinhole acts on the release of a press it has
    // seen.
    auto click = [&](game::Pinhole* p) {
        const Vector3 s = cam->WorldToScreenPoint(p->transform().position());
        Input::Get().PointerMove({s.x, s.y});
        Input::Get().PointerDown(0);
        Frame();
        Input::Get().PointerUp(0);
        Frame();
    };
    click(a);
    EXPECT_TRUE(a->isConnected);
    EXPECT_TRUE(a->lightObject->activeSelf());
    EXPECT_TRUE(b->lightObject->activeSelf());  // same light group
    ASSERT_TRUE(LineOf(a));
    click(b);
    EXPECT_TRUE(a->isConnected && b->isConnected);
    // With 1.5 s fades, the pinholes fading out and the two icons fading in one after the other
    // take about 3 * 90 = 270 frames, so 360 leave room to spare.
    Frames(60 * 6);
    EXPECT_FALSE(objA);
    EXPECT_FALSE(objB);
    EXPECT_TRUE(iconA->activeSelf() && iconB->activeSelf());
    EXPECT_FLOAT_EQ(iconA->GetComponent<SpriteRenderer>()->color.a, 1.0f);
}

// The proximity pinhole lights up and takes clicks while the player is near, but only a press on
// the pinhole itself threads it, not one on the empty paper inside its proximity volume.
TEST_F(PinholeTemplates, AProximityPinholeIsPickedOnlyOnThePinholeItself) {
    Screen::SetSize(1280, 720);
    UiSystem::Get();
    SceneObject* camObj = SceneObject::Create("Camera");
    camObj->transform().SetPosition({0, 0, -10});
    Camera* cam = camObj->AddComponent<Camera>();
    SceneObject* playerObj = SceneObject::Create("Player");
    playerObj->SetTag("Player");
    playerObj->transform().SetPosition({1.5f, -1.0f, 0});
    playerObj->AddComponent<RigidBody>()->SetKinematic(true);
    playerObj->AddComponent<SphereCollider>()->SetRadius(0.3f);
    auto* player = playerObj->AddComponent<game::PlayerController>();
    std::shared_ptr<Template> nearT = Load("templates/PinholeNear.json");
    ASSERT_TRUE(nearT);
    game::Pinhole* p = Instantiate(nearT)->GetComponent<game::Pinhole>();
    Frames(5);
    player->SetPlayerState(game::PlayerState::Thread);
    // Must hold before the clicks below: a pinhole that refused every click would pass the
    // empty-paper checks for the wrong reason.
    ASSERT_TRUE(p->canClick);  // the player stands in the proximity volume

    auto clickAt = [&](Vector3 world) {
        const Vector3 s = cam->WorldToScreenPoint(world);
        Input::Get().PointerMove({s.x, s.y});
        Input::Get().PointerDown(0);
        Frame();
        Input::Get().PointerUp(0);
        Frame();
    };
    // Checked after each click, because a click toggles isConnected and two wrong picks would
    // cancel out.
    for (Vector3 paper : {Vector3{1.2f, 0.8f, 0}, Vector3{-2.0f, 0, 0}, Vector3{0, -1.5f, 0}}) {
        clickAt(paper);
        EXPECT_FALSE(p->isConnected) << paper.x << ", " << paper.y;
    }
    // Slightly off centre, so the pick has to work across the pinhole's area and not just at its
    // exact origin.
    clickAt({0.1f, 0.1f, 0});
    EXPECT_TRUE(p->isConnected);
}

}  // namespace
