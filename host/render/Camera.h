// Cameras: perspective or orthographic views along the object's forward (+z) axis. Screen
// points are in pixels with the origin at the bottom left and y up; their z is the distance
// in front of the camera along its forward axis.
#pragma once

#include <memory>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

class RenderTarget;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class ClearMode { Color = 0, Nothing = 1 };

class Camera : public Component {
    HOST_COMPONENT(Camera, Component)

    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half of the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0.0f;             // cameras draw in increasing depth
    bool main = false;              // the main camera when several are enabled
    LayerMask cullingMask = LayerMask::All();  // layers of the objects it draws
    ClearMode clearMode = ClearMode::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // The main camera: the first enabled camera marked `main`, else the first enabled camera.
    static Camera* Main();

    // The render target the camera draws into instead of the screen (none: the screen).
    const std::shared_ptr<RenderTarget>& target() const { return target_; }
    void SetTarget(std::shared_ptr<RenderTarget> target);

    // Size of what the camera draws to: its target's size when set, else the screen's.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // A render target of this size instead of the screen; 0 x 0 draws to the screen.
    void SetTargetSize(int width, int height) {
        targetWidth_ = width;
        targetHeight_ = height;
    }
    bool hasTarget() const { return target_ || (targetWidth_ > 0 && targetHeight_ > 0); }

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const { return ProjectionMatrix(aspect()); }
    // The projection for an output of the given width / height.
    Matrix4x4 ProjectionMatrix(float aspect) const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // Viewport coordinates: 0..1 across the target, z as for screen points.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Ray ScreenPointToRay(Vector2 screen) const;

private:
    std::shared_ptr<RenderTarget> target_;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
};

}  // namespace host

HOST_ENUM(host::ClearMode, "ClearMode", {"Color", 0}, {"Nothing", 1})
