/*
 * Builds test scenes in code: the makers create named objects and return raw pointers for further
 * set-up, and hits come back as names.
 */
#include "tests/ui/UiTestScene.h"

#include "host/core/SceneObject.h"

using namespace host;

namespace uitest {

Canvas* UiScene::MakeCanvas(const std::string& name, int sortOrder, bool receiver, CanvasRenderMode mode) {
    SceneObject* o = SceneObject::Create(name);
    auto* c = o->AddComponent<Canvas>();
    c->sortOrder = sortOrder;
    c->renderMode = mode;
    // Without this component the canvas's images are never hit, even when its sort order puts it
    // on top.
    if (receiver) o->AddComponent<UiRaycastReceiver>();
    return c;
}

UiRect* UiScene::MakeRect(SceneObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    auto* r = o->AddComponent<UiRect>();
    // Directly under a 1920 x 1080 overlay canvas, {-660, -240} centres the rectangle at pixel
    // (300, 300).
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

UiImage* UiScene::MakeImage(SceneObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    return MakeRect(parent, name, pos, size)->object().AddComponent<UiImage>();
}

std::vector<std::string> UiScene::HitNames(Vector2 screen) {
    std::vector<UiRaycastHit> hits;
    UiSystem::Get().RaycastAll(screen, hits);
    std::vector<std::string> names;
    // Keeps the raycast's order; a miss gives an empty list.
    for (const auto& h : hits) names.push_back(h.object->name());
    return names;
}

}  // namespace uitest
