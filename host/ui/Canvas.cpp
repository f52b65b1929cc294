/*
 * Works out how a canvas maps to the screen or to a camera's view, and places the root canvas to
 * match. Mode, camera and scale are read from the outermost canvas, so nested canvases follow it
 * whatever their own fields say. PlaceRoot turns the resulting scale into a rectangle in canvas
 * units and a transform that stretches those units back over the whole picture.
 */
#include "host/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"

namespace host {

HOST_REGISTER_COMPONENT(Canvas, 0) {
    HOST_FIELD(t, renderMode);
    HOST_FIELD(t, sortOrder);
    HOST_FIELD(t, overrideSorting);
    HOST_FIELD(t, camera);
    HOST_FIELD(t, planeDistance);
    HOST_FIELD(t, scaleWithScreen);
    HOST_FIELD(t, referenceWidth);
    HOST_FIELD(t, referenceHeight);
    HOST_FIELD(t, matchWidthOrHeight);
    HOST_FIELD(t, scaleMode);
}

HOST_REGISTER_COMPONENT(UiRaycastReceiver, 0) {}

// The rectangle is added here if the object has none, because PlaceRoot does nothing without one.
void Canvas::OnCreate() {
    if (!GetComponent<UiRect>()) object().AddComponent<UiRect>();
    UiSystem::Get();  // the layout runs every frame from now on
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // The walk goes on to the top instead of stopping at the first canvas found, so the last match
    // is the outermost, even with plain objects in between.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->object().GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

CanvasRenderMode Canvas::effectiveMode() const {
    const Canvas* root = rootCanvas();
    // This fallback also guards the code that dereferences the root's camera: ScreenCamera is
    // returned only while that camera is set.
    if (root->renderMode == CanvasRenderMode::ScreenCamera && !root->camera) return CanvasRenderMode::ScreenOverlay;
    return root->renderMode;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (effectiveMode()) {
        case CanvasRenderMode::ScreenOverlay: return nullptr;
        case CanvasRenderMode::ScreenCamera: return root->camera.Get();
        case CanvasRenderMode::World: return root->camera ? root->camera.Get() : Camera::Main();
    }
    return nullptr;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    const CanvasRenderMode mode = effectiveMode();
    if (mode == CanvasRenderMode::World || !root->scaleWithScreen) return 1.0f;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    if (mode == CanvasRenderMode::ScreenCamera) {
        w = static_cast<float>(root->camera->pixelWidth());
        h = static_cast<float>(root->camera->pixelHeight());
    }
    // A zero-sized picture or reference would give a zero or infinite scale, and PlaceRoot divides
    // by the result.
    if (w <= 0 || h <= 0 || root->referenceWidth <= 0 || root->referenceHeight <= 0) return 1.0f;
    if (root->scaleMode == CanvasScaleMode::ShorterSide)
        return std::min(w, h) / std::min(root->referenceWidth, root->referenceHeight);
    // Blending logarithms makes doubling and halving cancel out. With a 1920 x 1080 reference, a
    // 3840 x 1080 picture gives logW = 1 and logH = 0; a match of 0.5 yields 2^0.5, about 1.41,
    // where a plain average would give 1.5.
    const float logW = std::log2(w / root->referenceWidth);
    const float logH = std::log2(h / root->referenceHeight);
    return std::exp2(logW + (logH - logW) * Clamp01(root->matchWidthOrHeight));
}

int Canvas::effectiveSortOrder() const {
    const Canvas* root = rootCanvas();
    return (root == this || overrideSorting) ? sortOrder : root->sortOrder;
}

UiRect* Canvas::rectangle() const { return GetComponent<UiRect>(); }

// Meant for a root canvas: it reads its own camera and plane distance, while the mode and scale
// come from the root.
void Canvas::PlaceRoot() {
    UiRect* r = rectangle();
    if (!r) return;
    const CanvasRenderMode mode = effectiveMode();
    if (mode == CanvasRenderMode::World) {
        // Placed by its own transform; its size is its sizeDelta.
        r->local_ = r->LocalFor(Rect2D{});
        return;
    }
    Transform& t = transform();
    const float s = scaleFactor();
    Vector3 position, scale;
    Quaternion rotation;
    float w, h;
    if (mode == CanvasRenderMode::ScreenOverlay) {
        w = static_cast<float>(Screen::Width());
        h = static_cast<float>(Screen::Height());
        position = {w * 0.5f, h * 0.5f, 0.0f};
        scale = {s, s, s};
    } else {
        const Camera& cam = *camera;
        w = static_cast<float>(cam.pixelWidth());
        h = static_cast<float>(cam.pixelHeight());
        const Transform& ct = cam.transform();
        // Height of the camera's view in world units; in perspective it grows with the distance to
        // the plane.
        const float worldHeight = cam.orthographic
                                      ? 2.0f * cam.orthographicSize
                                      : 2.0f * planeDistance * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
        // The canvas is h / s units high, so this unit makes it span worldHeight exactly. An
        // orthographic size of 5 on 1080 pixels at scale 1 gives 10 / 1080, about 0.0093.
        const float unit = h > 0 ? worldHeight * s / h : 1.0f;  // world units per canvas unit
        position = ct.position() + ct.forward() * planeDistance;
        rotation = ct.rotation();
        scale = {unit, unit, unit};
    }
    // The canvas covers the screen: centred pivot, size in canvas units.
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {};
    r->sizeDelta = {w / s, h / s};
    r->local_ = r->LocalFor(Rect2D{});
    if (t.position() != position) t.SetPosition(position);
    if (t.rotation() != rotation) t.SetRotation(rotation);
    // A root canvas may still sit under a scaled object. Dividing by that scale cancels it: under
    // a parent scaled by 2, a wanted scale of 1 is stored as 0.5. An axis with zero parent scale
    // can't be cancelled and takes the wanted value.
    Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::One();
    Vector3 local{parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                  parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                  parentScale.z != 0 ? scale.z / parentScale.z : scale.z};
    if (t.localScale() != local) t.SetLocalScale(local);
    // Read back only after the transform is set, so the record holds the final local position.
    r->written_ = {t.localPosition().x, t.localPosition().y};
    r->hasWritten_ = true;
}

}  // namespace host
