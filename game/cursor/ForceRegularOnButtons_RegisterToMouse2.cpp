#include "game/cursor/ForceRegularOnButtons_RegisterToMouse2.h"

#include <algorithm>

#include "game/cursor/Mouse2.h"
#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiGraphic.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ForceRegularOnButtons_RegisterToMouse2, 0) {
    HOST_FIELD(t, buttons);
    HOST_FIELD(t, rectZones);
    HOST_FIELD(t, mouse2Obj);
    HOST_FIELD(t, _added);
}

namespace {
bool Holds(const std::vector<Ref<UiRect>>& list, const UiRect* r) {
    return std::any_of(list.begin(), list.end(), [r](const Ref<UiRect>& e) { return e.Get() == r; });
}
}  // namespace

void ForceRegularOnButtons_RegisterToMouse2::TryRegisterAll() {
    Mouse2* manager = Mouse2::I();
    if (!manager) return;
    // The manager's list and camera are reached by name, as any other owner of them would be.
    auto* zones = manager->Field<std::vector<Ref<UiRect>>>("disableZones");
    auto* camera = manager->Field<Ref<Camera>>("uiCamera");
    if (!zones || !camera) return;
    mouse2Obj = manager;
    disableZonesList = zones;

    // The rectangles: each button's target graphic (else the button's own), then rectZones.
    std::vector<UiRect*> collected;
    collected.reserve(buttons.size() + rectZones.size());
    for (const Ref<UiButton>& ref : buttons) {
        UiButton* b = ref.Get();
        if (!b) continue;
        UiGraphic* target = b->targetGraphic.Get();
        collected.push_back(target ? target->GetComponent<UiRect>() : b->GetComponent<UiRect>());
    }
    for (const Ref<UiRect>& ref : rectZones) collected.push_back(ref.Get());

    UiRect* firstAdded = nullptr;
    for (UiRect* r : collected) {
        if (!r || Holds(*zones, r)) continue;
        zones->emplace_back(r);
        _added.emplace_back(r);
        if (!firstAdded) firstAdded = r;
    }
    // A camera-drawn canvas gives the manager the camera for its zone tests, when it has none.
    if (!firstAdded) return;
    Canvas* canvas = firstAdded->object().GetComponentInParent<Canvas>(true);
    if (canvas && canvas->effectiveMode() != CanvasRenderMode::ScreenOverlay && canvas->camera && !*camera)
        *camera = canvas->camera.Get();
}

void ForceRegularOnButtons_RegisterToMouse2::TryUnregisterAll() {
    // The list lives in the manager: only while the manager does may it be touched.
    if (mouse2Obj && disableZonesList) {
        for (const Ref<UiRect>& added : _added) {
            if (!added) continue;  // gone: the manager's list no longer reaches it either
            auto& zones = *disableZonesList;
            auto it = std::find_if(zones.begin(), zones.end(), [&](const Ref<UiRect>& e) { return e == added; });
            if (it != zones.end()) zones.erase(it);
        }
    }
    _added.clear();
    mouse2Obj = nullptr;
    disableZonesList = nullptr;
}

}  // namespace game
