// Registers UI buttons and rectangles as disable zones of the cursor manager while enabled, so
// that the pointer shows its regular look over them (and the scissor mode does not count there).
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiRect.h"

namespace game {

class ForceRegularOnButtons_RegisterToMouse2 : public host::Component {
    HOST_COMPONENT(ForceRegularOnButtons_RegisterToMouse2, host::Component)

    std::vector<host::Ref<host::UiButton>> buttons;
    std::vector<host::Ref<host::UiRect>> rectZones;

    // Adds every collected rectangle that the manager's list does not hold yet.
    void TryRegisterAll();
    // Takes out again exactly the rectangles this component added.
    void TryUnregisterAll();

    void OnEnable() override { TryRegisterAll(); }
    void OnDisable() override { TryUnregisterAll(); }
    void OnDestroy() override { TryUnregisterAll(); }

private:
    // The manager registered with (a component reached by name: `disableZones`, `uiCamera`).
    host::Ref<host::Component> mouse2Obj;
    std::vector<host::Ref<host::UiRect>>* disableZonesList = nullptr;
    std::vector<host::Ref<host::UiRect>> _added;
};

}  // namespace game
