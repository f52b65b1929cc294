#include "game/checkpoints/Checkpoint.h"

#include "game/checkpoints/CheckpointService.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(Checkpoint, 0) {
    HOST_FIELD(t, spawnPoint);
    HOST_FIELD(t, yOverride);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, verbose);
}

void Checkpoint::OnCreate() {
    // The volume is a trigger: the player walks through it.
    if (auto* col = GetComponent<Collider>(); col && !col->isTrigger()) col->SetTrigger(true);
}

void Checkpoint::OnTriggerEnter(Collider& other) { Record(other); }

void Checkpoint::OnTriggerStay(Collider& other) { Record(other); }

CheckpointInfo Checkpoint::Info() const {
    // 2. The point: the spawn point, else this transform.
    const Transform& at = spawnPoint.Get() ? *spawnPoint.Get() : transform();
    Vector3 p = at.position();
    // 3. The height override replaces the point's height.
    CheckpointInfo info;
    info.sceneName = Engine::Current().ActiveScene().name();
    info.worldPosition = {p.x, yOverride != 0.0f ? yOverride : p.y, p.z};
    info.worldRotation = at.rotation();
    info.yOverride = yOverride;
    return info;
}

void Checkpoint::Record(Collider& other) {
    // 1. Only the player.
    if (!other.CompareTag(playerTag)) return;
    // 2.-4. Recorded and saved.
    CheckpointInfo info = Info();
    CheckpointService& service = CheckpointService::Instance();
    // A quiet volume keeps the service quiet for this save too; its flag is its own again after.
    const bool serviceVerbose = service.verbose;
    service.verbose = serviceVerbose && verbose;
    const bool saved = service.SetLastCheckpoint(info);
    service.verbose = serviceVerbose;
    // 5. Logged when the service and this volume are verbose. (A save that failed has been
    // reported by the store, once.)
    if (saved && serviceVerbose && verbose)
        Log::Info("[Checkpoint] 存档成功：" + info.sceneName + " @ " + FormatPosition(info.worldPosition));
}

}  // namespace game
