/*
 * Reapplies the chosen queue to the material on enable and on each frame, writing only when the
 * two differ; without a material nothing happens.
 */
#include "game/story/ForceRenderQueue.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ForceRenderQueue, 0) {
    t.Field("targetMaterial", &ForceRenderQueue::targetMaterial);
    t.Field("renderQueue", &ForceRenderQueue::renderQueue);
    t.Operation("Apply", &ForceRenderQueue::Apply);
}

void ForceRenderQueue::Apply() {
    Material* m = targetMaterial.get();
    if (m && m->renderQueue() != renderQueue) m->SetRenderQueue(renderQueue);
}

}  // namespace game
