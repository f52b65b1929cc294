// Keeps one authored material at a fixed drawing order. The material is the shared one, so
// every object that uses it draws at that queue.
#pragma once

#include <memory>

#include "host/core/Component.h"
#include "host/render/Material.h"

namespace game {

class ForceRenderQueue : public host::Component {
    HOST_COMPONENT(ForceRenderQueue, host::Component)

    std::shared_ptr<host::Material> targetMaterial;
    int renderQueue = 4000;

    void Apply();

    void OnEnable() override { Apply(); }
    void OnFrame() override { Apply(); }
};

}  // namespace game
