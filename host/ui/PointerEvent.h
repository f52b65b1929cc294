// What a pointer hook receives: which pointer (the mouse or a touch), where it is and where it
// was pressed, and what the UI ray cast hit under it.
#pragma once

#include "host/core/Math.h"
#include "host/core/Object.h"

namespace host {

class SceneObject;
class UiGraphic;

struct PointerEvent {
    static constexpr int kMouse = -1;

    int pointerId = kMouse;   // kMouse, or the touch's finger id
    int button = 0;           // mouse button; 0 for touches
    Vector2 position;         // screen pixels, origin bottom-left
    Vector2 delta;            // movement since the previous frame
    Vector2 pressPosition;    // where the press began (while pressed, and for the release)
    bool pressed = false;     // the pointer is held down
    Ref<SceneObject> pressObject;  // the object that took the press, if any
    Ref<SceneObject> hitObject;    // the topmost element under the pointer, if any
    Ref<UiGraphic> hitGraphic;
};

}  // namespace host
