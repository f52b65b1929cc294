// Canvases: the roots of UI element trees. A canvas draws on top of the screen (overlay), in
// front of a camera at a fixed distance (camera canvas), or as a flat object in the world
// (world canvas). Screen canvases are scaled from a reference resolution (1920 x 1080 by
// default): one canvas unit is `scaleFactor()` screen pixels, blending the width and height
// ratios by `matchWidthOrHeight` (0 width, 1 height) on a logarithmic scale; or, with
// `scaleMode` ShorterSide, so that the screen's shorter side spans the reference's shorter side
// (a landscape screen of any width is always 1080 units high, a portrait one 1080 units wide),
// which keeps controls at one size against the shorter side of every picture shape.
//
// A canvas nested under another canvas belongs to it (same mode, camera and scale) and draws in
// hierarchy order with it, unless `overrideSorting` gives it a sort order of its own. Disabling
// a canvas hides everything under it.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Object.h"
#include "host/core/Reflection.h"

namespace host {

class Camera;
class UiRect;

enum class CanvasRenderMode { ScreenOverlay = 0, ScreenCamera = 1, World = 2 };
enum class CanvasScaleMode { BlendWidthHeight = 0, ShorterSide = 1 };

class Canvas final : public Component {
    HOST_COMPONENT(Canvas, Component)

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    int sortOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    Ref<Camera> camera;            // camera canvases: the camera; world canvases: the event camera
    float planeDistance = 100.0f;  // camera canvases: distance in front of the camera
    bool scaleWithScreen = true;
    float referenceWidth = 1920.0f;
    float referenceHeight = 1080.0f;
    float matchWidthOrHeight = 0.5f;
    CanvasScaleMode scaleMode = CanvasScaleMode::BlendWidthHeight;

    void OnCreate() override;

    // The outermost canvas this one belongs to (itself when it is not nested).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    // The mode in effect: a nested canvas takes its root's; a camera canvas without a camera
    // behaves as an overlay.
    CanvasRenderMode effectiveMode() const;
    // The camera to convert screen points with: nullptr for overlays; for world canvases the
    // set camera, else the main camera.
    Camera* eventCamera() const;
    // Screen pixels per canvas unit (screen canvases; 1 for world canvases).
    float scaleFactor() const;
    // The sort order in effect (the root's, unless overriding).
    int effectiveSortOrder() const;
    UiRect* rectangle() const;

private:
    friend class UiRect;
    friend class UiSystem;
    // Places the root canvas's rectangle and transform for the current screen size.
    void PlaceRoot();
};

// Lets the UI ray cast see the elements of the canvas on the same object; canvases without one
// are drawn but never hit by pointers.
class UiRaycastReceiver final : public Component {
    HOST_COMPONENT(UiRaycastReceiver, Component)
};

}  // namespace host

HOST_ENUM(host::CanvasScaleMode, "CanvasScaleMode", {"BlendWidthHeight", 0}, {"ShorterSide", 1})
HOST_ENUM(host::CanvasRenderMode, "CanvasRenderMode", {"ScreenOverlay", 0}, {"ScreenCamera", 1}, {"World", 2})
