#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/render/Camera.h"
#include "tests/ui/UiTestScene.h"

namespace uitest {

class PressLog final : public host::Component {
    HOST_COMPONENT(PressLog, host::Component)
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    void OnColliderPointerDown() override { Add("down"); }
    void OnColliderPointerUp() override { Add("up"); }
    void OnColliderClick() override { Add("click"); }

private:
    void Add(const char* hook) { Lines().push_back(object().name() + ":" + hook); }
};

HOST_REGISTER_COMPONENT(PressLog, 0) {}

}  // namespace uitest

using namespace host;
using uitest::PressLog;
using uitest::UiScene;

namespace {

using Names = std::vector<std::string>;

TEST(ColliderPointer, PressReleaseAndClickThroughTheMainCamera) {
    UiScene s;
    UiSystem::Get();
    SceneObject* camObj = SceneObject::Create("Camera");
    camObj->transform().SetPosition({0, 0, -10});
    camObj->AddComponent<Camera>();
    SceneObject* near = SceneObject::Create("near");
    near->AddComponent<BoxCollider>();
    near->AddComponent<PressLog>();
    SceneObject* far = SceneObject::Create("far");  // behind "near", and also to the right
    far->transform().SetPosition({2, 0, 5});
    far->AddComponent<BoxCollider>()->SetSize({8, 1, 1});
    far->AddComponent<PressLog>();
    auto& log = PressLog::Lines();
    log.clear();
    Input& in = s.input();
    Camera* cam = Camera::Main();
    const Vector3 onNear = cam->WorldToScreenPoint({0, 0, 0});
    const Vector3 onFarOnly = cam->WorldToScreenPoint({4, 0, 5});
    const Vector2 nearPt{onNear.x, onNear.y}, farPt{onFarOnly.x, onFarOnly.y};

    in.PointerMove(nearPt);
    in.PointerDown(0);
    s.Frame();
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(log, (Names{"near:down", "near:up", "near:click"}));  // only the nearest collider

    // Pressed on one collider and released over another (or nothing): up, no click.
    log.clear();
    in.PointerDown(0);
    s.Frame();
    in.PointerMove(farPt);
    in.PointerUp(0);
    s.Frame();
    in.PointerMove({5, 5});
    in.PointerDown(0);
    s.Frame();
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(log, (Names{"near:down", "near:up"}));

    // Touches press too; a canceled one is released without a click.
    log.clear();
    in.TouchBegin(4, farPt);
    in.TouchEnd(4, farPt);
    in.TouchBegin(5, nearPt);
    s.Frame();
    s.Frame();
    in.TouchCancel(5);
    s.Frame();
    EXPECT_EQ(log, (Names{"far:down", "far:up", "far:click", "near:down", "near:up"}));

    // A 2D collider on the plane z = 0 is picked unless a 3D collider lies in front of it.
    SceneObject* flat = SceneObject::Create("flat");
    flat->transform().SetPosition({-3, 0, 0});
    flat->AddComponent<BoxCollider2D>()->SetSize({2, 2});
    flat->AddComponent<PressLog>();
    SceneObject* shield = SceneObject::Create("shield");
    shield->transform().SetPosition({-2.4f, 0.64f, -2});  // on the view ray to (-3, 0.8, 0)
    shield->AddComponent<BoxCollider>();
    shield->AddComponent<PressLog>();
    const Vector3 onFlat = cam->WorldToScreenPoint({-3, -0.5f, 0});
    const Vector3 onShield = cam->WorldToScreenPoint({-3, 0.8f, 0});
    log.clear();
    for (Vector3 at : {onFlat, onShield}) {
        in.PointerMove({at.x, at.y});
        in.PointerDown(0);
        in.PointerUp(0);
        s.Frame();
        s.Frame();
    }
    EXPECT_EQ(log, (Names{"flat:down", "flat:up", "flat:click", "shield:down", "shield:up", "shield:click"}));

    // A trigger volume in front is a region, not a thing to press: the ray passes through it.
    SceneObject* volume = SceneObject::Create("volume");
    volume->transform().SetPosition({0, 0, -3});
    auto* volumeBox = volume->AddComponent<BoxCollider>();
    volumeBox->SetSize({12, 6, 1});
    volumeBox->SetTrigger(true);
    volume->AddComponent<PressLog>();
    log.clear();
    in.PointerMove(nearPt);
    in.PointerDown(0);
    s.Frame();
    in.PointerUp(0);
    s.Frame();
    EXPECT_EQ(log, (Names{"near:down", "near:up", "near:click"}));
}

}  // namespace
