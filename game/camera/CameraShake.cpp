/*
 * Drives the shake with one routine that draws a random offset each frame, pushes it into the
 * CameraFollow on the same object and keeps a pixel version in uiOffset_ for others to read.
 * Clearing shouldShake ends the routine at its next step, while StopCameraShake ends it at once;
 * both ways zero the two offsets.
 */
#include "game/camera/CameraShake.h"

#include "game/camera/CameraFollow.h"
#include "game/settings/GameSettings.h"
#include "host/core/Engine.h"
#include "host/core/Random.h"

namespace game {

using namespace host;

namespace {
Ref<CameraShake> g_instance;
}  // namespace

HOST_REGISTER_COMPONENT(CameraShake, 0) {
    HOST_FIELD(t, shakeMagnitude);
    HOST_FIELD(t, uiPixelMultiplier);
    t.Field("shouldShaking", &CameraShake::shouldShake);  // named as the scenes have it
    t.Field("UiOffset", &CameraShake::uiOffset_);
    t.Operation("StartCameraShake", &CameraShake::StartCameraShake);
    t.Operation("StopCameraShake", &CameraShake::StopCameraShake);
}

CameraShake* CameraShake::instance() { return g_instance.Get(); }

void CameraShake::OnCreate() {
    CameraShake* other = g_instance.Get();
    // An instance already marked for destruction does not count, so its successor can register.
    if (other && other != this && !other->object().destroyPending()) {
        // One shaker per game: a duplicate takes its camera away with it.
        host::Destroy(&object());
        return;
    }
    g_instance = this;
}

void CameraShake::OnDestroy() {
    // A rejected duplicate also comes through here and must leave the registered instance in
    // place.
    if (g_instance.Get() == this) g_instance = nullptr;
}

void CameraShake::OnBeforeFirstFrame() { shouldShake = false; }

void CameraShake::StartCameraShake() {
    // A restart replaces the running routine; two at once would both draw and overwrite each
    // other's offsets.
    StopRoutine(shaking_);
    shouldShake = true;
    shaking_ = StartRoutine(Shake());
}

void CameraShake::StopCameraShake() {
    shouldShake = false;
    StopRoutine(shaking_);
    shaking_ = {};
    // The stopped routine cannot reach its own zeroing, so the last offset would stay.
    ZeroOffsets();
}

void CameraShake::ZeroOffsets() {
    if (CameraFollow* follow = GetComponent<CameraFollow>()) follow->SetShakeOffset(Vector3::Zero());
    uiOffset_ = Vector2::Zero();
}

Routine CameraShake::Shake() {
    for (;;) {
        if (!shouldShake) {
            ZeroOffsets();
            co_return;
        }
        // The draws are taken with reduced motion too, so the random source runs the same.
        float rx = Random::Signed();
        float ry = Random::Signed();
        const float magnitude = GameSettings::reducedMotion() ? 0.0f : shakeMagnitude;
        if (CameraFollow* follow = GetComponent<CameraFollow>())
            follow->SetShakeOffset({rx * magnitude, ry * magnitude, 0.0f});
        // With the defaults 0.1 and 30, a draw of 0.5 moves the camera 0.05 units and the UI 1.5
        // pixels.
        uiOffset_ = {rx * magnitude * uiPixelMultiplier, ry * magnitude * uiPixelMultiplier};
        co_await NextFrame();
    }
}

}  // namespace game
