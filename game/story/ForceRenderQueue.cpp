/*
 * Reapplies the configured queue to the shared material on enable and on each frame, writing only
 * when the value differs.
 */
#include "game/story/ForceRenderQueue.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ForceRenderQueue, 0) {
    HOST_FIELD(t, targetMaterial);
    HOST_FIELD(t, renderQueue);
    t.Operation("Apply", &ForceRenderQueue::Apply);
}

void ForceRenderQueue::Apply() {
    Material* m = targetMaterial.get();
    if (m && m->renderQueue() != renderQueue) m->SetRenderQueue(renderQueue);
}

}  // namespace game
