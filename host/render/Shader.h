// Shaders: named drawing programs grouped in families. A shader declares the colour and number
// properties its materials carry and the drawing settings a new material starts with.
//
// Built-in shaders (names are what materials and scene files refer to):
//   "Classic/Lit"      lit, colour "mainColor", emission "emissionColor", number "renderingMode"
//   "Pipeline/Lit"     lit, colour "baseColor", emission "emissionColor", numbers "surfaceType",
//                      "depthWrite"
//   "Pipeline/Unlit"   colour "baseColor", number "surfaceType"
//   "Sprites/Default"  colour "mainColor", alpha blended, transparent queue
//   "Unlit/Color"      colour "mainColor"
//   "Particles/Glow"   colour "mainColor", additive, transparent queue
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

enum class ShaderFamily { Classic = 0, Pipeline = 1, Sprite = 2, Unlit = 3, Particle = 4 };

// How a drawn colour combines with what is already there: result = src * srcFactor + dst * dstFactor.
enum class BlendFactor {
    Zero = 0,
    One = 1,
    SrcColor = 2,
    OneMinusSrcColor = 3,
    SrcAlpha = 4,
    OneMinusSrcAlpha = 5,
    DstColor = 6,
    OneMinusDstColor = 7,
    DstAlpha = 8,
    OneMinusDstAlpha = 9,
};

// Values of the classic family's "renderingMode" property.
enum class RenderingMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };
// Values of the pipeline family's "surfaceType" property.
enum class SurfaceType { Opaque = 0, Transparent = 1 };

// Drawing order bands: lower queues draw first.
struct RenderQueue {
    static constexpr int Background = 1000;
    static constexpr int Geometry = 2000;
    static constexpr int AlphaTest = 2450;
    static constexpr int Transparent = 3000;
    // Queues from here on draw after every other queue, whatever their sorting layer.
    static constexpr int Overlay = 4000;
};

class Shader : public Asset {
public:
    static constexpr const char* kAssetType = "Shader";
    const char* AssetType() const override { return kAssetType; }

    static constexpr const char* kClassicLit = "Classic/Lit";
    static constexpr const char* kPipelineLit = "Pipeline/Lit";
    static constexpr const char* kPipelineUnlit = "Pipeline/Unlit";
    static constexpr const char* kSpriteDefault = "Sprites/Default";
    static constexpr const char* kUnlitColor = "Unlit/Color";
    static constexpr const char* kParticleGlow = "Particles/Glow";
    // The family name every pipeline shader's name contains.
    static constexpr const char* kPipelineFamilyName = "Pipeline";

    // Property names used by the built-in shaders.
    static constexpr const char* kMainColor = "mainColor";
    static constexpr const char* kBaseColor = "baseColor";
    static constexpr const char* kEmissionColor = "emissionColor";
    static constexpr const char* kRenderingMode = "renderingMode";
    static constexpr const char* kSurfaceType = "surfaceType";
    static constexpr const char* kDepthWrite = "depthWrite";

    struct ColorProperty {
        std::string name;
        Color value;
    };
    struct FloatProperty {
        std::string name;
        float value;
    };

    const std::string& shaderName() const { return name(); }
    ShaderFamily family = ShaderFamily::Unlit;
    bool lit = false;  // shaded by a fixed key light
    std::vector<ColorProperty> colors;  // declared colour properties with their defaults
    std::vector<FloatProperty> floats;  // declared number properties with their defaults
    // Settings a new material starts with.
    int renderQueue = RenderQueue::Geometry;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    bool depthWrite = true;

    bool HasColor(std::string_view property) const;
    bool HasFloat(std::string_view property) const;

    // A built-in shader by name, or nullptr.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Every built-in shader, in a fixed order.
    static const std::vector<std::shared_ptr<Shader>>& All();
    // Prepares every shader for drawing at once, so that no first use stalls a frame; returns
    // how many are ready.
    static int PrepareAll();
};

}  // namespace host

HOST_ENUM(host::ShaderFamily, "ShaderFamily", {"Classic", 0}, {"Pipeline", 1}, {"Sprite", 2}, {"Unlit", 3},
          {"Particle", 4})
HOST_ENUM(host::BlendFactor, "BlendFactor", {"Zero", 0}, {"One", 1}, {"SrcColor", 2}, {"OneMinusSrcColor", 3},
          {"SrcAlpha", 4}, {"OneMinusSrcAlpha", 5}, {"DstColor", 6}, {"OneMinusDstColor", 7}, {"DstAlpha", 8},
          {"OneMinusDstAlpha", 9})
