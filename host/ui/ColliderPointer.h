// Presses of the pointer on colliders: the mouse's primary button and every touch cast the main
// camera's ray through their screen point when they go down and when they come up. The ray
// picks the nearest solid 3D collider (trigger volumes are passed through), or a 2D collider at
// the point where it crosses the plane z = 0 when that comes first.
//   - down: OnColliderPointerDown on every component of the nearest hit collider's object;
//   - up: OnColliderPointerUp on the pressed object, wherever the release happens;
//   - click: OnColliderClick on it as well when released over the same collider.
// UI elements do not block these rays. A canceled touch gets up without click. Touches made
// from the pointer are skipped (the mouse already presses).
#pragma once

#include <vector>

#include "host/core/Math.h"
#include "host/core/Object.h"

namespace host {

class Component;
class SceneObject;

class ColliderPointer {
public:
    // Called in the input step, after input is sampled.
    void Process();
    // The collider (3D or 2D) under a screen point through the main camera, or nullptr.
    static Component* ColliderAt(Vector2 screen);

private:
    struct Press {
        int pointerId;
        Ref<SceneObject> object;
        Ref<Component> collider;
        bool seen;
    };
    void Down(int pointerId, Vector2 screen);
    void Up(int pointerId, Vector2 screen, bool canceled);

    std::vector<Press> presses_;
};

}  // namespace host
