/*
 * Converts points between world, viewport and screen for one camera, and picks the camera that
 * counts as the main one. A world point passes through ViewMatrix and ProjectionMatrix to viewport
 * coordinates and is then scaled by the pixel size. ScreenToWorldPoint goes back straight from the
 * lens settings, without inverting a matrix. Both directions take their size and aspect from
 * pixelWidth and pixelHeight, so they agree only while that size stays the same between calls.
 */
#include "host/render/Camera.h"

#include "host/core/Engine.h"
#include "host/render/RenderTarget.h"
#include "host/render/Screen.h"

namespace host {

HOST_REGISTER_COMPONENT(Camera, 0) {
    HOST_FIELD(t, orthographic);
    HOST_FIELD(t, fieldOfView);
    HOST_FIELD(t, orthographicSize);
    HOST_FIELD(t, nearClip);
    HOST_FIELD(t, farClip);
    HOST_FIELD(t, depth);
    HOST_FIELD(t, main);
    HOST_FIELD(t, cullingMask);
    HOST_FIELD(t, clearMode);
    HOST_FIELD(t, backgroundColor);
}

// Returns null when no camera is active and enabled, so callers have to check.
Camera* Camera::Main() {
    Camera* first = nullptr;
    Camera* marked = nullptr;
    Engine::Current().ForEachOfType(StaticType(), false, [&](Component* c) {
        if (!c->isActiveAndEnabled()) return;
        auto* cam = static_cast<Camera*>(c);
        if (!first) first = cam;
        if (!marked && cam->main) marked = cam;
    });
    return marked ? marked : first;
}

void Camera::SetTarget(std::shared_ptr<RenderTarget> target) { target_ = std::move(target); }

int Camera::pixelWidth() const {
    if (target_) return target_->width();
    // Both sizes must be above zero to count: 640 x 0 falls back to the screen for width and
    // height alike.
    return targetWidth_ > 0 && targetHeight_ > 0 ? targetWidth_ : Screen::Width();
}
int Camera::pixelHeight() const {
    if (target_) return target_->height();
    return targetWidth_ > 0 && targetHeight_ > 0 ? targetHeight_ : Screen::Height();
}
float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::ViewMatrix() const {
    // World to camera space: the inverse of the camera's position and rotation (scale ignored).
    const Transform& t = transform();
    Quaternion inv = Quaternion::Inverse(t.rotation());
    // The translation acts first on a point: the camera has to sit at the origin before the world
    // is turned about it.
    return Matrix4x4::Rotate(inv) * Matrix4x4::Translate(-t.position());
}

Matrix4x4 Camera::ProjectionMatrix(float aspectRatio) const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspectRatio;
        return Matrix4x4::Orthographic(-w, w, -h, h, nearClip, farClip);
    }
    return Matrix4x4::Perspective(fieldOfView, aspectRatio, nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
    Vector4 clip = ProjectionMatrix().Multiply({view.x, view.y, view.z, 1.0f});
    float w = orthographic ? 1.0f : clip.w;
    // The tiny divisor avoids a division by zero; x and y then come out huge.
    if (w == 0.0f) w = 1e-6f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    Vector3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, screen.z};
    } else {
        // Half the view height at distance z: 60 degrees and z = 10 give tan(30 degrees) * 10,
        // about 5.77, so at 16:9 the right edge lies about 10.26 to the side.
        float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f) * screen.z;
        view = {nx * halfH * aspect(), ny * halfH, screen.z};
    }
    const Transform& t = transform();
    return t.position() + t.rotation() * view;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    if (orthographic) {
        Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClip});
        return {origin, transform().forward()};
    }
    // This ray starts at the camera itself, not on the near plane as the orthographic one does.
    Vector3 origin = transform().position();
    Vector3 through = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    return {origin, (through - origin).Normalized()};
}

}  // namespace host
