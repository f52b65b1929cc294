/*
 * Runs the respawn as one routine started from a trigger callback, with the state shared between
 * that routine and the helper on the cancel volume. The start-up callback captures the cart's pose
 * and attaches the helper, so it has to run before a respawn can put the cart back. From then on
 * `_busy` keeps a second routine from starting, and the helper's callback can end a running one
 * from outside. Because of that, both the routine and the helper have to leave the image hidden
 * and `_busy` cleared.
 */
#include "game/checkpoints/Respawn.h"

#include <algorithm>

#include "game/mechanisms/ButtonBlower.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/Tween.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/ui/UiImage.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(Respawn, 0) {
    HOST_FIELD(t, respawnLocation);
    HOST_FIELD(t, blackoutImage);
    HOST_FIELD(t, fadeTime);
    HOST_FIELD(t, cart);
    HOST_FIELD(t, button);
    HOST_FIELD(t, playerRoot);
    HOST_FIELD(t, cancelTrigger);
    HOST_FIELD(t, debugLog);
    HOST_FIELD(t, cartPos);
    HOST_FIELD(t, cartRot);
    // Named by hand, so the described names go without the members' leading underscore.
    t.Field("busy", &Respawn::_busy);
    t.Field("permanentlyDisabled", &Respawn::_permanentlyDisabled);
    t.Field("cancelFrame", &Respawn::_cancelFrame);
}

// The helper's type is named after its place inside the respawn, as scenes name it.
void host_describe_CancelHelper(TypeBuilder<Respawn::CancelHelper>& t);
const TypeInfo& Respawn::CancelHelper::StaticType() {
    static const TypeInfo* info = detail::MakeTypeInfo<Respawn::CancelHelper, Respawn::CancelHelper::Base>(
        "Respawn.CancelHelper", 0, &host_describe_CancelHelper);
    return *info;
}
// The bool exists only to force the `StaticType()` call during static initialization, which builds
// the type info before any scene code asks for it.
[[maybe_unused]] static const bool host_registered_CancelHelper = (Respawn::CancelHelper::StaticType(), true);
void host_describe_CancelHelper(TypeBuilder<Respawn::CancelHelper>& t) {
    HOST_FIELD(t, respawn);
}

namespace {

int64_t FrameNumber() { return static_cast<int64_t>(Time::FrameCount()); }

// Climbs from the tagged object to its topmost transform, so a tag on a child still moves the
// whole player. Null when nothing carries the tag.
Transform* TopOfPlayer() {
    SceneObject* tagged = Engine::Current().FindWithTag("Player");
    return tagged ? tagged->transform().root() : nullptr;
}

}  // namespace

void Respawn::OnBeforeFirstFrame() {
    // 1. The cart's starting pose, the player, the cancel volume's helper.
    if (Transform* c = cart.Get()) {
        cartPos = c->position();
        cartRot = c->rotation();
    }
    // A player root set beforehand wins. If the look-up finds none here, `TeleportPlayerTo` tries
    // again at each respawn.
    if (!playerRoot.Get()) playerRoot = TopOfPlayer();
    if (Collider* cancel = cancelTrigger.Get()) {
        auto* helper = cancel->object().AddComponent<CancelHelper>();
        helper->respawn = this;
    }
}

void Respawn::OnTriggerEnter(Collider& other) {
    // 2. The player, unless switched off, canceled in this very frame, or already respawning.
    if (!other.CompareTag("Player")) return;
    if (_permanentlyDisabled) {
        if (debugLog) Log::Info("[Respawn] Permanently disabled, ignore.");
        return;
    }
    if (CanceledThisFrame()) {
        if (debugLog) Log::Info("[Respawn] Canceled same frame, ignore.");
        return;
    }
    // An entry during a running respawn is dropped, not queued.
    if (_busy) return;
    StartRoutine(RespawnToCheckpoint());
}

// True only within the frame of the cancel: entered in frame 500, it holds in 500 and no longer in
// 501. The initial -1 matches no frame count.
bool Respawn::CanceledThisFrame() const { return FrameNumber() == _cancelFrame; }

Routine Respawn::CoFadeBlackout(float from, float to, bool cancellable) {
    UiImage* image = blackoutImage.Get();
    if (!image) co_return;
    Color c = image->color;
    Tween fade;
    fade.duration = fadeTime;
    fade.timeBase = TimeBase::Real;
    // Captured as a `Ref` and looked up on each write, because the image may be destroyed while
    // the fade runs.
    Ref<UiImage> target(image);
    fade.write = [target, c, from, to](float k, bool atEnd) {
        UiImage* img = target.Get();
        if (!img) return false;
        img->color = Color{c.r, c.g, c.b, std::clamp(TweenValue(from, to, k, atEnd), 0.0f, 1.0f)};
        return true;
    };
    if (cancellable) fade.stopWhen = [this] { return CanceledThisFrame(); };
    co_await RunTween(std::move(fade));
}

Routine Respawn::RespawnToCheckpoint() {
    // 3.1
    _busy = true;
    // 3.2 Black out, unless the cancel volume is entered meanwhile.
    if (UiImage* image = blackoutImage.Get()) {
        image->object().SetActive(true);
        co_await CoFadeBlackout(0.0f, 1.0f, true);
        // Nothing has been moved yet at this point, so hiding the image is all there is to undo.
        if (CanceledThisFrame()) {
            ForceCloseBlackout();
            _busy = false;
            co_return;
        }
    }
    // 3.3 The cart and the blower as they started.
    if (Transform* c = cart.Get()) c->SetPositionAndRotation(cartPos, cartRot);
    if (ButtonBlower* b = button.Get()) b->RestoreOriginalState();
    // 3.4-3.5 The player, settled by one physics step.
    TeleportPlayerTo(respawnLocation.Get());
    co_await NextPhysicsStep();
    // 3.6 Clear again; no cancel check in this half.
    if (blackoutImage.Get()) {
        co_await CoFadeBlackout(1.0f, 0.0f, false);
        // Looked up again after the wait, since the image may have gone during the fade.
        if (UiImage* still = blackoutImage.Get()) still->object().SetActive(false);
    }
    // 3.7
    _busy = false;
}

void Respawn::TeleportPlayerTo(Transform* target) {
    if (!target) {
        if (debugLog) Log::Warning("[Respawn] respawnLocation 未设置");
        return;
    }
    Transform* root = playerRoot.Get() ? playerRoot.Get() : TopOfPlayer();
    if (!root) {
        if (debugLog) Log::Warning("[Respawn] 玩家根未找到");
        return;
    }
    Vector3 p = target->position();
    Quaternion r = target->rotation();
    // The kind of body found decides how the player is moved: a character controller first, then a
    // rigid body, then the bare transform.
    if (auto* cc = root->object().GetComponentInChildren<CharacterController>(false)) {
        bool was = cc->enabled();
        // The pose is set with the controller switched off. Its earlier state is put back
        // afterwards, so a controller that was disabled stays disabled.
        cc->SetEnabled(false);
        root->SetPositionAndRotation(p, r);
        cc->SetEnabled(was);
        if (debugLog) Log::Info("[Respawn] Teleport via CharacterController");
    } else if (auto* rb = root->object().GetComponentInChildren<RigidBody>(false)) {
        // Cleared so that the speed of a fall is not carried on at the new place.
        rb->SetVelocity(Vector3{});
        rb->SetAngularVelocity(Vector3{});
        rb->SetPosition(p);
        rb->SetRotation(r);
        if (debugLog) Log::Info("[Respawn] Teleport via Rigidbody");
    } else {
        root->SetPositionAndRotation(p, r);
        if (debugLog) Log::Info("[Respawn] Teleport via Transform");
    }
}

void Respawn::ForceCloseBlackout() {
    UiImage* image = blackoutImage.Get();
    if (!image) return;
    image->color.a = 0.0f;
    image->object().SetActive(false);
}

void Respawn::CancelHelper::OnTriggerEnter(Collider& other) {
    Respawn* r = respawn.Get();
    if (!r || !other.CompareTag("Player")) return;
    r->_permanentlyDisabled = true;
    r->_cancelFrame = static_cast<int>(FrameNumber());
    // Stopping the routine skips its closing steps, so they are done here; with `_busy` left true,
    // the state would report a respawn that no longer runs. A player already teleported is not
    // moved back.
    if (r->_busy) {
        r->StopAllRoutines();
        r->ForceCloseBlackout();
        r->_busy = false;
    }
    if (r->debugLog) Log::Info("[Respawn] CancelTrigger hit -> Permanently disabled.");
}

}  // namespace game
