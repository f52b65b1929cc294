// A checkpoint volume: while the player is inside its trigger (on entry and on every physics
// step after), the checkpoint service records this point and saves it. The point is
// `spawnPoint`, or the checkpoint's own transform; a `yOverride` other than 0 is the exact
// height of the return.
#pragma once

#include <string>

#include "host/core/Component.h"

namespace game {

struct CheckpointInfo;

class Checkpoint : public host::Component {
    HOST_COMPONENT(Checkpoint, host::Component)

    host::Ref<host::Transform> spawnPoint;
    float yOverride = 0.0f;
    std::string playerTag = "Player";
    // Whether this volume's saves are logged: its own line and the service's lines of the
    // save. The service is made on demand, so no scene can set its flag; a scene keeps its
    // checkpoints quiet through them, since they save on every physics step inside.
    bool verbose = true;

    // The checkpoint this volume records.
    CheckpointInfo Info() const;

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerStay(host::Collider& other) override;

private:
    void Record(host::Collider& other);
};

}  // namespace game
