// Materials: a shader plus the values of its properties (named colours and numbers), a main
// texture with tiling, the blend settings, the depth-write flag, keywords and the render queue.
// Renderers share the authored materials; code that changes a colour for one object works on
// that renderer's own copies (Renderer::materials()).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Math.h"
#include "host/render/Shader.h"
#include "host/render/Sprite.h"

namespace host {

// How the drawer combines a material's colour with the picture.
enum class Blending { Opaque, Alpha, Additive, Premultiplied, Multiply };

class Material : public Asset {
public:
    static constexpr const char* kAssetType = "Material";
    const char* AssetType() const override { return kAssetType; }

    // A new material on the shader, with the shader's defaults.
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
    // A new material on a built-in shader by name; an unknown name gives one warning and the
    // default sprite shader.
    static std::shared_ptr<Material> Create(std::string_view shaderName);
    // An independent copy with every value (named "<name> (Copy)").
    std::shared_ptr<Material> Copy() const;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Changes the shader; properties the new shader also declares keep their values, the rest
    // of its properties take its defaults; the drawing settings take the new shader's.
    void SetShader(std::shared_ptr<Shader> shader);

    // ---- properties ----
    // A material has the properties its shader declares and any set on it since.
    bool HasColor(std::string_view property) const;
    // The colour, or white when the material has no such property.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    bool HasFloat(std::string_view property) const;
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetFloat(std::string_view property, float value);

    // The main colour: "baseColor" when present, else "mainColor", else white.
    Color color() const;
    void SetColor(Color value);
    // "emissionColor" (black when absent).
    Color emissionColor() const;
    void SetEmissionColor(Color value) { SetColor(Shader::kEmissionColor, value); }

    std::shared_ptr<Texture> mainTexture;
    Vector2 textureScale{1.0f, 1.0f};
    Vector2 textureOffset{0.0f, 0.0f};

    // ---- drawing settings ----
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    bool depthWrite = true;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    // The blending the drawer uses: the pipeline family follows "surfaceType", every other
    // shader its blend factors.
    Blending blending() const;

    const std::vector<Shader::ColorProperty>& colors() const { return colors_; }
    const std::vector<Shader::FloatProperty>& floats() const { return floats_; }

private:
    std::shared_ptr<Shader> shader_;
    std::vector<Shader::ColorProperty> colors_;
    std::vector<Shader::FloatProperty> floats_;
    std::vector<std::string> keywords_;
    int renderQueue_ = RenderQueue::Geometry;
};

}  // namespace host
