/*
 * Plays a cut sound through the owning player when the primary button goes down over a cuttable
 * collider, unless the pointer is over the UI.
 */
#include "game/player/ScissorBladeTrigger.h"

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/ui/EventSystem.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ScissorBladeTrigger, 0) {
    HOST_FIELD(t, cuttableMask);
    HOST_FIELD(t, owner);
    HOST_FIELD(t, overrideCutClip);
    HOST_FIELD(t, cutCooldown);
    HOST_FIELD(t, lastCutTime);
}

void ScissorBladeTrigger::OnTriggerStay(Collider& other) {
    if (!Input::Get().GetButtonDown(0)) return;
    if (EventSystem* es = EventSystem::current(); es && es->IsPointerOverUi()) return;
    if (!cuttableMask.Contains(other.object().layer())) return;
    const float now = static_cast<float>(Time::GameTime());
    // The callback comes once per overlapping collider, so a press over two would sound twice; the
    // second sees 0 seconds elapsed and stops here.
    if (now - lastCutTime < cutCooldown) return;
    lastCutTime = now;
    if (PlayerController* p = owner.Get()) p->PlayScissorCutSfx(overrideCutClip);
}

}  // namespace game
