// Keeps listed shaders and materials loaded for the whole run and prepares every shader at once,
// so that nothing is dropped between scenes or prepared on its first use in the middle of play.
// Its own object moves to the persistent scene.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Component.h"
#include "host/render/Material.h"
#include "host/render/Shader.h"

namespace game {

class BuildKeepRefs : public host::Component {
    HOST_COMPONENT(BuildKeepRefs, host::Component)

    std::vector<std::shared_ptr<host::Shader>> shaders;
    std::vector<std::shared_ptr<host::Material>> materials;

    // Everything kept (the listed materials and one made on each listed shader), shared by every
    // instance and never emptied.
    static const std::vector<std::shared_ptr<host::Material>>& KeptAlive();

    void OnCreate() override;

private:
    static std::vector<std::shared_ptr<host::Material>>& _keepAlive();
};

}  // namespace game
