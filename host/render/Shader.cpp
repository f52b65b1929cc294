/*
 * Holds the table of built-in shaders and the lookups over it. The table is built by the first
 * call that reaches Shader::All, and Find and PrepareAll both read it from there. Callers of Find
 * therefore share the same Shader objects rather than receiving copies. HasColor and HasFloat
 * answer from the properties a shader declares, which the table fills in along with their
 * defaults.
 */
#include "host/render/Shader.h"

namespace host {
namespace {

// The one name becomes both asset path and asset name; Find compares against the latter.
std::shared_ptr<Shader> Make(const char* name, ShaderFamily family, bool lit, std::vector<Shader::ColorProperty> colors,
                             std::vector<Shader::FloatProperty> floats, int queue, BlendFactor src, BlendFactor dst,
                             bool depthWrite) {
    auto s = std::make_shared<Shader>();
    s->SetPath(name);
    s->SetName(name);
    s->family = family;
    s->lit = lit;
    s->colors = std::move(colors);
    s->floats = std::move(floats);
    s->renderQueue = queue;
    s->srcBlend = src;
    s->dstBlend = dst;
    s->depthWrite = depthWrite;
    return s;
}

}  // namespace

bool Shader::HasColor(std::string_view property) const {
    for (const auto& c : colors)
        if (c.name == property) return true;
    return false;
}

bool Shader::HasFloat(std::string_view property) const {
    for (const auto& f : floats)
        if (f.name == property) return true;
    return false;
}

const std::vector<std::shared_ptr<Shader>>& Shader::All() {
    // The lambda runs once, and the language guarantees that even when several threads arrive
    // together. The vector is const but the shaders it points to are not, so a change to one is
    // seen by every holder.
    static const std::vector<std::shared_ptr<Shader>> all = [] {
        const Color white = Color::White();
        const Color black{0, 0, 0, 1};
        using B = BlendFactor;
        std::vector<std::shared_ptr<Shader>> v;
        v.push_back(Make(kClassicLit, ShaderFamily::Classic, true, {{kMainColor, white}, {kEmissionColor, black}},
                         {{kRenderingMode, 0.0f}}, RenderQueue::Geometry, B::One, B::Zero, true));
        v.push_back(Make(kPipelineLit, ShaderFamily::Pipeline, true, {{kBaseColor, white}, {kEmissionColor, black}},
                         {{kSurfaceType, 0.0f}, {kDepthWrite, 1.0f}}, RenderQueue::Geometry, B::One, B::Zero, true));
        v.push_back(Make(kPipelineUnlit, ShaderFamily::Pipeline, false, {{kBaseColor, white}}, {{kSurfaceType, 0.0f}},
                         RenderQueue::Geometry, B::One, B::Zero, true));
        // With these factors an alpha of 0.25 gives a quarter of the sprite plus three quarters of
        // what is behind it.
        v.push_back(Make(kSpriteDefault, ShaderFamily::Sprite, false, {{kMainColor, white}}, {},
                         RenderQueue::Transparent, B::SrcAlpha, B::OneMinusSrcAlpha, false));
        v.push_back(Make(kUnlitColor, ShaderFamily::Unlit, false, {{kMainColor, white}}, {}, RenderQueue::Geometry,
                         B::One, B::Zero, true));
        v.push_back(Make(kParticleGlow, ShaderFamily::Particle, false, {{kMainColor, white}}, {},
                         RenderQueue::Transparent, B::SrcAlpha, B::One, false));
        return v;
    }();
    return all;
}

// Matching is exact and case-sensitive.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (const auto& s : All())
        if (s->name() == name) return s;
    return nullptr;
}

int Shader::PrepareAll() {
    // Built-in shaders are plain descriptions drawn through the device's fixed blending, so
    // there is nothing to compile: every one is ready as soon as it exists.
    return static_cast<int>(All().size());
}

}  // namespace host
