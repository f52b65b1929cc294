#include "game/story/BuildKeepRefs.h"

#include <algorithm>

#include "host/core/Engine.h"

namespace game {

using namespace host;

namespace {

// The keeper that persists; the menu makes a new one each time it loads.
Ref<BuildKeepRefs>& KeeperRef() {
    static Ref<BuildKeepRefs> keeper;
    return keeper;
}

}  // namespace

HOST_REGISTER_COMPONENT(BuildKeepRefs, 0) {
    HOST_FIELD(t, shaders);
    HOST_FIELD(t, materials);
    t.Static("_keepAlive", &BuildKeepRefs::_keepAlive());
    t.Static("keeper", &KeeperRef());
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
    // 1. A material made on each shader keeps the shader in use; a shader or material kept
    //    already is not added again, so loading the same scene again does not grow the list.
    for (const auto& shader : shaders) {
        if (!shader) continue;
        bool inUse = std::any_of(kept.begin(), kept.end(), [&](const auto& m) { return m->shader() == shader; });
        if (!inUse) kept.push_back(Material::Create(shader));
    }
    for (const auto& material : materials)
        if (material && std::find(kept.begin(), kept.end(), material) == kept.end()) kept.push_back(material);
    Shader::PrepareAll();
    // 2. One keeper persists: a later one goes once its lists are kept.
    if (BuildKeepRefs* existing = KeeperRef().Get(); existing && existing != this) {
        Destroy(&object());
        return;
    }
    KeeperRef() = this;
    Engine::Current().MarkPersistent(object());
}

}  // namespace game
