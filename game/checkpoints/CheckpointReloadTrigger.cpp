#include "game/checkpoints/CheckpointReloadTrigger.h"

#include "game/checkpoints/CheckpointService.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(CheckpointReloadTrigger, 0) {
    t.Field("playerTag", &CheckpointReloadTrigger::playerTag);
    t.Field("triggerOnce", &CheckpointReloadTrigger::triggerOnce);
    t.Field("cooldownSeconds", &CheckpointReloadTrigger::cooldownSeconds);
    t.Field("delaySeconds", &CheckpointReloadTrigger::delaySeconds);
    t.Field("sceneFadeSeconds", &CheckpointReloadTrigger::sceneFadeSeconds);
    t.Field("musicFadeSeconds", &CheckpointReloadTrigger::musicFadeSeconds);
    t.Field("verbose", &CheckpointReloadTrigger::verbose);
    t.Field("_nextAllowedTime", &CheckpointReloadTrigger::_nextAllowedTime);
    t.Field("_consumed", &CheckpointReloadTrigger::_consumed);
    t.Field("_col", &CheckpointReloadTrigger::_col);
}

void CheckpointReloadTrigger::OnCreate() {
    // 1. The own collider is the volume.
    _col = GetComponent<Collider>();
    if (Collider* col = _col.Get(); col && !col->isTrigger()) col->SetTrigger(true);
    if (!_col.Get()) Log::Warning("[CheckpointReloadTrigger] " + Log::Quote(object().name()) + " has no collider.");
}

void CheckpointReloadTrigger::OnTriggerEnter(Collider& other) {
    // 2. The player, when the volume may fire.
    if (_consumed || !other.CompareTag(playerTag)) return;
    if (Time::UnscaledTime() < _nextAllowedTime) return;
    StartRoutine(CoFire());
}

Routine CheckpointReloadTrigger::CoFire() {
    // 3. The delay in game time, then the return.
    if (delaySeconds > 0.0f) co_await WaitSeconds(delaySeconds);
    bool ok = CheckpointService::Instance().ReloadToLastCheckpoint(sceneFadeSeconds, musicFadeSeconds);
    if (verbose) {
        if (ok) {
            Log::Info("[CheckpointReloadTrigger] ReloadToLastCheckpoint() invoked.");
        } else {
            Log::Warning("[CheckpointReloadTrigger] No last checkpoint to load.");
        }
    }
    if (triggerOnce) _consumed = true;
    if (cooldownSeconds > 0.0f) _nextAllowedTime = static_cast<float>(Time::UnscaledTime()) + cooldownSeconds;
}

}  // namespace game
