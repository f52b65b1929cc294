// Layers 0..31 with project-wide names, layer masks and the set of known tags.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int kLayerCount = 32;

struct LayerMask {
    uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Of(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits & (1u << layer)) != 0;
    }
    constexpr bool Empty() const { return bits == 0; }
    constexpr bool operator==(const LayerMask&) const = default;
};

// Project layer names: layer 0 is "Default", the rest are named by the project settings.
class Layers {
public:
    static void Reset();
    static void SetName(int layer, std::string name);
    static const std::string& Name(int layer);
    // -1 when no layer has this name.
    static int FromName(std::string_view name);
    // Mask of the named layers; unknown names are left out.
    static LayerMask Mask(std::initializer_list<std::string_view> names);

    // The collision matrix: whether colliders on layers a and b may touch (default all).
    static bool Collides(int a, int b);
    static void SetCollides(int a, int b, bool collides);
};

// The project's tags. An object with an empty tag is untagged.
class Tags {
public:
    static void Reset();
    static void Add(std::string tag);
    static bool Known(std::string_view tag);
    static const std::vector<std::string>& All();
};

}  // namespace host
