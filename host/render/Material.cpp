/*
 * Keeps a material's named colours and numbers in short lists searched by name, and derives from
 * them what drawing needs. Setting a shader rebuilds both lists from its declarations and resets
 * the drawing settings, so custom settings must come after it. Reading a missing property gives a
 * default, while writing one adds it.
 */
#include "host/render/Material.h"

#include <algorithm>

#include "host/core/Log.h"

namespace host {

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
    auto m = std::make_shared<Material>();
    // The lines below use the shader at once, so Shader::Find must know the default sprite shader.
    if (!shader) shader = Shader::Find(Shader::kSpriteDefault);
    m->SetName(shader->name());
    m->SetShader(std::move(shader));
    return m;
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    std::shared_ptr<Shader> shader = Shader::Find(shaderName);
    if (!shader) Log::Warning("[Material] Unknown shader " + Log::Quote(std::string(shaderName)) + "; using " +
                              Shader::kSpriteDefault + ".");
    return Create(std::move(shader));
}

// Copies the fields directly, not through SetShader, which would put back the shader's own queue,
// blend factors and depth flag. The shader and the texture are shared with the source, not
// duplicated.
std::shared_ptr<Material> Material::Copy() const {
    auto m = std::make_shared<Material>();
    m->SetName(name() + " (Copy)");
    m->shader_ = shader_;
    m->colors_ = colors_;
    m->floats_ = floats_;
    m->keywords_ = keywords_;
    m->renderQueue_ = renderQueue_;
    m->mainTexture = mainTexture;
    m->textureScale = textureScale;
    m->textureOffset = textureOffset;
    m->srcBlend = srcBlend;
    m->dstBlend = dstBlend;
    m->depthWrite = depthWrite;
    return m;
}

// A null shader changes nothing. Properties set by hand that the new shader does not declare are
// dropped; texture, scale, offset and keywords stay.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    // The new lists are built aside because HasColor and GetColor still read the old values from
    // colors_; assigning first would lose them.
    std::vector<Shader::ColorProperty> colors = shader->colors;
    for (auto& c : colors)
        if (HasColor(c.name)) c.value = GetColor(c.name);
    std::vector<Shader::FloatProperty> floats = shader->floats;
    for (auto& f : floats)
        if (HasFloat(f.name)) f.value = GetFloat(f.name);
    colors_ = std::move(colors);
    floats_ = std::move(floats);
    renderQueue_ = shader->renderQueue;
    srcBlend = shader->srcBlend;
    dstBlend = shader->dstBlend;
    depthWrite = shader->depthWrite;
    shader_ = std::move(shader);
}

bool Material::HasColor(std::string_view property) const {
    return std::any_of(colors_.begin(), colors_.end(), [&](const auto& c) { return c.name == property; });
}

Color Material::GetColor(std::string_view property) const {
    for (const auto& c : colors_)
        if (c.name == property) return c.value;
    return Color::White();
}

void Material::SetColor(std::string_view property, Color value) {
    for (auto& c : colors_)
        if (c.name == property) {
            c.value = value;
            return;
        }
    colors_.push_back({std::string(property), value});
}

bool Material::HasFloat(std::string_view property) const {
    return std::any_of(floats_.begin(), floats_.end(), [&](const auto& f) { return f.name == property; });
}

float Material::GetFloat(std::string_view property, float fallback) const {
    for (const auto& f : floats_)
        if (f.name == property) return f.value;
    return fallback;
}

void Material::SetFloat(std::string_view property, float value) {
    for (auto& f : floats_)
        if (f.name == property) {
            f.value = value;
            return;
        }
    floats_.push_back({std::string(property), value});
}

Color Material::color() const {
    for (const char* p : {Shader::kBaseColor, Shader::kMainColor})
        for (const auto& c : colors_)
            if (c.name == p) return c.value;
    return Color::White();
}

// Writes kMainColor only when it is the sole one of the two, and adds kBaseColor when neither
// exists, so color() returns what was set here.
void Material::SetColor(Color value) {
    SetColor(HasColor(Shader::kBaseColor) || !HasColor(Shader::kMainColor) ? Shader::kBaseColor : Shader::kMainColor,
             value);
}

// Falls back to black, not GetColor's white, because emission is added to the surface colour and
// black adds nothing.
Color Material::emissionColor() const {
    for (const auto& c : colors_)
        if (c.name == Shader::kEmissionColor) return c.value;
    return Color{0, 0, 0, 1};
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::any_of(keywords_.begin(), keywords_.end(), [&](const std::string& k) { return k == keyword; });
}

// The pipeline family ignores the blend factors, and a missing kSurfaceType reads as 0, which is
// opaque. Otherwise the pair decides: SrcAlpha with One is additive, and an unlisted pair, such as
// the default One with Zero, is opaque.
Blending Material::blending() const {
    if (shader_ && shader_->family == ShaderFamily::Pipeline) {
        return GetFloat(Shader::kSurfaceType, 0.0f) >= 0.5f ? Blending::Alpha : Blending::Opaque;
    }
    using B = BlendFactor;
    if (srcBlend == B::SrcAlpha && dstBlend == B::OneMinusSrcAlpha) return Blending::Alpha;
    if (srcBlend == B::One && dstBlend == B::OneMinusSrcAlpha) return Blending::Premultiplied;
    if ((srcBlend == B::One || srcBlend == B::SrcAlpha) && dstBlend == B::One) return Blending::Additive;
    if (srcBlend == B::DstColor && dstBlend == B::Zero) return Blending::Multiply;
    return Blending::Opaque;
}

}  // namespace host
