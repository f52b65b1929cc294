#include <gtest/gtest.h>

#include <string>

#include "game/threads/PointerPick.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::PickOrder;
using game::PickRule;
using game::PickUnderPointer;

namespace {

constexpr int kSolidLayer = 3;  // the 3D colliders
constexpr int kFlatLayer = 4;   // the 2D collider

// Everything under the middle of the screen, seen from a camera at z = -10: a UI image, a 3D
// trigger volume at z = 0 in front of a solid box at z = 2, and a 2D box.
struct PickScene : gametest::GameScene {
    Vector2 middle;

    PickScene() {
        NameLayers();
        UiSystem::Get();
        AddCamera(false);
        Box("Trigger", 0.0f)->SetTrigger(true);
        Box("Solid", 2.0f);
        SceneObject* flat = SceneObject::Create("Flat");
        flat->SetLayer(kFlatLayer);
        flat->AddComponent<BoxCollider2D>();
        SceneObject* canvasObj = SceneObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
        canvasObj->AddComponent<UiRaycastReceiver>();
        EventSystem::Ensure();
        SceneObject* overlay = SceneObject::Create("Overlay");
        overlay->transform().SetParent(&canvasObj->transform(), false);
        overlay->AddComponent<UiRect>()->sizeDelta = {120, 120};
        overlay->AddComponent<UiImage>();
        Frame();
        middle = {960, 540};
    }

    Collider* Box(const std::string& name, float z) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition({0, 0, z});
        o->SetLayer(kSolidLayer);
        return o->AddComponent<BoxCollider>();
    }

    // The name of the object picked, "" for none; with `refuseSolid` the solid box is passed over.
    std::string Pick(const PickRule& rule) {
        Component* c = PickUnderPointer(middle, rule, [](SceneObject& o) -> Component* {
            return o.name() == "Solid" && refuseSolid ? nullptr : &o.transform();
        });
        return c ? c->object().name() : std::string();
    }
    static inline bool refuseSolid = false;
};

}  // namespace

TEST(PointerPick, OrderTriggersAndMaskDecideWhatIsPicked) {
    const LayerMask both(LayerMask::Of(kSolidLayer).bits | LayerMask::Of(kFlatLayer).bits);
    const LayerMask flatOnly = LayerMask::Of(kFlatLayer);
    const LayerMask none(0u);
    struct Case {
        PickRule rule;
        bool refuseSolid;
        const char* picked;
    } cases[] = {
        {{PickOrder::SceneFirst, both, QueryTriggers::Ignore}, false, "Solid"},     // the ray passes the trigger
        {{PickOrder::SceneFirst, both, QueryTriggers::Collide}, false, "Trigger"},  // the trigger is nearer
        {{PickOrder::UiFirst, both, QueryTriggers::Collide}, false, "Overlay"},
        {{PickOrder::SceneFirst, flatOnly, QueryTriggers::Ignore}, false, "Flat"},  // no 3D hit: the 2D query
        {{PickOrder::SceneFirst, both, QueryTriggers::Ignore}, true, "Flat"},       // a refused hit goes on
        {{PickOrder::SceneFirst, none, QueryTriggers::Collide}, false, "Overlay"},  // nothing in the scene: the UI
    };
    PickScene s;
    for (const Case& c : cases) {
        PickScene::refuseSolid = c.refuseSolid;
        EXPECT_EQ(s.Pick(c.rule), c.picked) << "order " << static_cast<int>(c.rule.order) << " triggers "
                                            << static_cast<int>(c.rule.rayTriggers) << " mask " << c.rule.mask.bits;
    }
    PickScene::refuseSolid = false;
}

TEST(PointerPick, WithoutACameraOnlyTheUiIsAsked) {
    PickScene s;
    Destroy(&Camera::Main()->object());
    s.Frame();
    ASSERT_EQ(Camera::Main(), nullptr);
    const LayerMask all = LayerMask::All();
    EXPECT_EQ(s.Pick({PickOrder::SceneFirst, all, QueryTriggers::Collide}), "Overlay");
    EXPECT_EQ(s.Pick({PickOrder::UiFirst, all, QueryTriggers::Collide}), "Overlay");
}
