/*
 * Turns a player's entry into a checkpoint return: OnTriggerEnter checks the limits and starts
 * CoFire, which waits, calls the CheckpointService and then sets the limits for later entries.
 */
#include "game/checkpoints/CheckpointReloadTrigger.h"

#include "game/checkpoints/CheckpointService.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(CheckpointReloadTrigger, 0) {
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, triggerOnce);
    HOST_FIELD(t, cooldownSeconds);
    HOST_FIELD(t, delaySeconds);
    HOST_FIELD(t, sceneFadeSeconds);
    HOST_FIELD(t, musicFadeSeconds);
    HOST_FIELD(t, verbose);
    HOST_FIELD(t, _nextAllowedTime);
    HOST_FIELD(t, _consumed);
    HOST_FIELD(t, _col);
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
    // With a cooldown of 2 set at time 10, entries before 12 are ignored and one at exactly 12
    // fires.
    if (Time::UnscaledTime() < _nextAllowedTime) return;
    StartRoutine(CoFire());
}

Routine CheckpointReloadTrigger::CoFire() {
    // 3. The delay in game time, then the return.
    if (delaySeconds > 0.0f) co_await WaitSeconds(delaySeconds);
    // True means the return has been started through the fader, not that the scene has loaded;
    // false means the service holds no checkpoint in memory.
    bool ok = CheckpointService::Instance().ReloadToLastCheckpoint(sceneFadeSeconds, musicFadeSeconds);
    if (verbose) {
        if (ok) {
            Log::Info("[CheckpointReloadTrigger] ReloadToLastCheckpoint() invoked.");
        } else {
            Log::Warning("[CheckpointReloadTrigger] No last checkpoint to load.");
        }
    }
    // Both limits are set whatever the result, so a try without a checkpoint also uses up
    // triggerOnce.
    if (triggerOnce) _consumed = true;
    if (cooldownSeconds > 0.0f) _nextAllowedTime = static_cast<float>(Time::UnscaledTime()) + cooldownSeconds;
}

}  // namespace game
