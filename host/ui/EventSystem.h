// The UI event system: follows the mouse and every touch as pointers, ray casts the UI under
// each of them once per frame (in the input step, right after input is sampled) and calls the
// pointer hooks of the components under them:
//   - enter / exit: to every object from the topmost hit up to its root, as objects join or
//     leave that chain (exits first, deepest first; then enters, outermost first);
//   - down: to the nearest object from the hit upwards whose components handle presses (or,
//     failing that, clicks); that object is the press target;
//   - up: to the press target, wherever the pointer is released;
//   - click: when released over the same nearest click handler that was under the press.
// The mouse takes part only through its primary button; a canceled touch gets up but no click.
// Only one event system works at a time: the first active one. Touches made from the pointer
// (Input::simulateTouchWithPointer) are skipped, since the mouse is already a pointer.
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/core/Object.h"
#include "host/ui/PointerEvent.h"
#include "host/ui/UiSystem.h"

namespace host {

class EventSystem final : public Component {
    HOST_COMPONENT(EventSystem, Component)

    // The working event system: the first active and enabled one, or nullptr.
    static EventSystem* current();
    // The working event system, made on an object "EventSystem" when none exists.
    static EventSystem& Ensure();

    // Everything under the screen point, topmost first (UiSystem::RaycastAll).
    void RaycastAll(Vector2 screen, std::vector<UiRaycastHit>& out) const;
    // Whether the pointer (the mouse by default, or a touch's finger id) was over a UI element
    // that takes pointer rays in this frame's input step.
    bool IsPointerOverUi(int pointerId = PointerEvent::kMouse) const;
    // The topmost UI object under the pointer in this frame's input step, or nullptr.
    SceneObject* HoveredObject(int pointerId = PointerEvent::kMouse) const;
    // The pointer's state, or nullptr when it is not being followed.
    const PointerEvent* Pointer(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    struct PointerState {
        PointerEvent event;
        std::vector<Ref<SceneObject>> hoverChain;  // from the topmost hit up to its root
        Ref<SceneObject> clickTarget;
        bool seen = false;
    };
    void Process(UiSystem& ui);
    PointerState& StateFor(int pointerId);
    void Handle(UiSystem& ui, PointerState& s, Vector2 position, bool down, bool up, bool canceled);
    void UpdateHover(PointerState& s, SceneObject* top);
    void ExitAll(PointerState& s, bool forgetHit);

    std::vector<PointerState> pointers_;
    std::vector<UiRaycastHit> hits_;
    std::vector<Ref<SceneObject>> chain_;
    bool processing_ = false;
    bool clearAfter_ = false;
};

}  // namespace host
