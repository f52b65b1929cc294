#include "game/story/BuildKeepRefs.h"

#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(BuildKeepRefs, 0) {
    t.Field("shaders", &BuildKeepRefs::shaders);
    t.Field("materials", &BuildKeepRefs::materials);
    t.Static("_keepAlive", &BuildKeepRefs::_keepAlive());
}

std::vector<std::shared_ptr<Material>>& BuildKeepRefs::_keepAlive() {
    // Held for the process; a second instance (another scene) adds to the same list.
    static auto* kept = [] {
        auto* v = new std::vector<std::shared_ptr<Material>>();
        v->reserve(64);
        return v;
    }();
    return *kept;
}

const std::vector<std::shared_ptr<Material>>& BuildKeepRefs::KeptAlive() { return _keepAlive(); }

void BuildKeepRefs::OnCreate() {
    auto& kept = _keepAlive();
    // A material made on each shader keeps the shader in use.
    for (const auto& shader : shaders)
        if (shader) kept.push_back(Material::Create(shader));
    for (const auto& material : materials)
        if (material) kept.push_back(material);
    Shader::PrepareAll();
    Engine::Current().MarkPersistent(object());
}

}  // namespace game
