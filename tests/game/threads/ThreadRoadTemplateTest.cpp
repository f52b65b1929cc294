/*
 * Places thread, cage and plank templates in a live scene and checks that the references between
 * their parts are set and that triggering them has the intended effect. The fixture empties static
 * state, listeners and the asset cache around each test, and loads the project so that layer and
 * tag names resolve. Each test starts with Place, which instantiates a template and runs one frame
 * before handing back its root. A test then either reads the wiring or sets it off and runs more
 * frames to see the outcome. Log lines above Info captured during a test fail it at teardown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/threads/EntangledObject.h"
#include "game/threads/Entangler.h"
#include "game/threads/LineRemovalEvent.h"
#include "game/threads/PinholeRoadRepeat.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/Template.h"
#include "host/packages/BreakableBody.h"
#include "host/packages/WaveAlign.h"
#include "host/physics/RigidBody.h"
#include "host/render/SpriteRenderer.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::EntangledObject;
using game::Entangler;
using game::EntanglerType;
using game::LineRemovalEvent;
using game::LineRemovalEventType;
using game::PinholeRoadRepeat;

namespace {

// The templates of the thread roads, the cages and the held planks, with the game's own
// content (layers, tags, generated art).
class ThreadRoadTemplates : public ::testing::Test, public gametest::GameScene {
protected:
    // The log capture is cleared last, so lines written while the project loads do not count
    // against the test. A failed load stops here and the test body is skipped, but TearDown still
    // runs.
    void SetUp() override {
        PinholeRoadRepeat::ResetStatics();
        BreakableBody::AnyDemolished().Clear();
        Assets::UseDefaultRoots();
        Assets::ClearCache();
        ASSERT_TRUE(Project::Load());
        Log::ClearCapture();
    }
    void TearDown() override {
        // A test whose own checks all hold still fails here if loading or running a template
        // logged a warning or an error.
        for (const LogLine& line : Log::Captured()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        Assets::ClearCache();
        Project::Reset();
        Layers::Reset();
        Tags::Reset();
        PinholeRoadRepeat::ResetStatics();
        BreakableBody::AnyDemolished().Clear();
    }
    SceneObject* Place(const std::string& path) {
        std::shared_ptr<Template> t = Assets::Load<Template>(path);
        // An ASSERT cannot be used in a function that returns a pointer, so a missing template is
        // recorded here and null goes back. Callers must stop on null themselves.
        EXPECT_NE(t, nullptr) << path;
        if (!t) return nullptr;
        SceneObject* root = Instantiate(t);
        for (SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>(true))
            EXPECT_NE(s->sprite, nullptr) << path << ": " << s->object().name();
        Frame();
        return root;
    }
};

TEST_F(ThreadRoadTemplates, ARoadPairIsWiredToItsThreadItsBackupAndItsWall) {
    SceneObject* root = Place("templates/RoadPinholePair.json");
    ASSERT_NE(root, nullptr);
    auto* a = root->transform().Find("PinholeA")->object().GetComponent<PinholeRoadRepeat>();
    auto* b = root->transform().Find("PinholeB")->object().GetComponent<PinholeRoadRepeat>();
    ASSERT_TRUE(a && b);
    // The link has to hold in both directions, and both ends share one thread object, which is
    // still inactive after the first frame.
    EXPECT_EQ(a->pair.Get(), b);
    EXPECT_EQ(b->pair.Get(), a);
    EXPECT_FALSE(a->destroyAfterConnect || b->destroyAfterConnect);  // the pinholes stay for the next pass
    EXPECT_EQ(a->object().layer(), Layers::FromName("Pinhole"));
    SceneObject* thread = a->thread.Get();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(b->thread.Get(), thread);
    EXPECT_FALSE(thread->activeSelf());
    EXPECT_NE(thread->GetComponent<BreakableBody>(), nullptr);  // the scissors cut it
    EXPECT_NE(engine.FindByName("RoadThread_backup", true), nullptr);
    ASSERT_NE(b->invisibleWall.Get(), nullptr);
    EXPECT_TRUE(b->invisibleWall->activeSelf());
}

TEST_F(ThreadRoadTemplates, TheCageHangsOnTwoCuttableLines) {
    SceneObject* root = Place("templates/LineCage.json");
    ASSERT_NE(root, nullptr);
    auto* ev = root->GetComponent<LineRemovalEvent>();
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->eventType, LineRemovalEventType::DropCage);
    ASSERT_EQ(ev->rigidList.size(), 2u);
    ASSERT_NE(ev->cage.Get(), nullptr);
    // Taken before the lines are cut, as the reference for the drop measured below.
    const float hung = ev->cage->position().y;
    for (const Ref<BreakableBody>& line : ev->rigidList) {
        ASSERT_TRUE(line);
        EXPECT_EQ(line->object().layer(), Layers::FromName("Interactable"));  // what the blade slices
        line->Demolish();
    }
    Frames(150);
    // The drop is a fixed distance, not an open fall: a cage hung at y = 5 would be at y = 2 by
    // now.
    EXPECT_FLOAT_EQ(ev->cage->position().y, hung - 3.0f);
}

TEST_F(ThreadRoadTemplates, VinesAndWiresHoldAFloatingPlank) {
    for (const char* path : {"templates/VinePlank.json", "templates/WirePlank.json"}) {
        SCOPED_TRACE(path);
        SceneObject* root = Place(path);
        ASSERT_NE(root, nullptr);
        Entangler* tangle = root->GetComponentInChildren<Entangler>();
        ASSERT_NE(tangle, nullptr);
        EntangledObject* plank = tangle->entangledObject.Get();
        ASSERT_NE(plank, nullptr);
        EXPECT_TRUE(plank->object().CompareTag("FloatingWood"));  // the player rides it
        EXPECT_EQ(plank->object().layer(), Layers::FromName("Ground"));
        // The field is looked up by its registered name, so a rename shows up only when the test
        // runs.
        RigidBody* body = plank->Field<Ref<RigidBody>>("rb")->Get();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic());  // held until released
        // Only the vine template has to supply this reference; for the wire plank it is left
        // unchecked.
        if (tangle->type == EntanglerType::Vine) {
            EXPECT_NE(plank->Field<Ref<WaveAlign>>("waveAlign")->Get(), nullptr);
        }
        // Sinking 1 unit at its speed takes 0.6 s; three quarters of a second later the plank falls.
        const Ref<Entangler> held = tangle;
        tangle->TriggerDisappear();
        // At 60 frames a second this is 0.75 s, which leaves 0.15 s of margin after the sinking
        // ends.
        Frames(45);
        // The Ref reads false once the entangler is destroyed. The raw pointer must not be used
        // from here on, while the plank's body outlives it.
        EXPECT_FALSE(held);
        EXPECT_FALSE(body->isKinematic());
        // The first plank is removed, and a frame run, before the next template is placed in the
        // same scene.
        Destroy(root);
        Frame();
    }
}

}  // namespace
