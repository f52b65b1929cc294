/*
 * Keeps the project's layer names, its collision matrix and its list of tags in one process-wide
 * state that Layers and Tags share. Masks and matrix rows are 32-bit words in which bit n stands
 * for layer n, so layer numbers are range-checked before they are used as an index or a shift.
 */
#include "host/core/Layers.h"

#include <algorithm>
#include <string>

#include "host/core/Contract.h"

namespace host {
namespace {

struct LayerState {
    std::array<std::string, kLayerCount> names;
    // Row a has bit b set when layers a and b may touch. The matrix is kept symmetric, so either
    // row gives the answer.
    std::array<uint32_t, kLayerCount> collides;
    std::vector<std::string> tags;
    LayerState() { Reset(); }
    // Restores names, matrix and tags together, whichever class asked for it.
    void Reset() {
        names = {};
        names[0] = "Default";
        collides.fill(0xFFFFFFFFu);
        tags.clear();
    }
};

// Built on first use, so it is ready even for calls made during static initialization.
LayerState& State() {
    static LayerState state;
    return state;
}

}  // namespace

void Layers::Reset() { State().Reset(); }

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) State().names[layer] = std::move(name);
}

const std::string& Layers::Name(int layer) {
    // Gives out-of-range layers a reference that stays valid after the return.
    static const std::string empty;
    return layer >= 0 && layer < kLayerCount ? State().names[layer] : empty;
}

int Layers::FromName(std::string_view name) {
    // Unnamed layers hold an empty name, so without this test an empty search would match one of
    // them. If two layers share a name, the lowest number wins.
    if (name.empty()) return -1;
    const auto& names = State().names;
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

LayerMask Layers::Mask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        int l = FromName(n);
        // With "Default" alone, layer 0 gives 1u << 0, so the mask is 1.
        if (l >= 0) m.bits |= 1u << l;
    }
    return m;
}

namespace {
std::string LayerPair(int a, int b) { return "layers " + std::to_string(a) + " and " + std::to_string(b) + " (0..31)"; }
}  // namespace

bool Layers::Collides(int a, int b) {
    if (!HOST_CHECK(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount, LayerPair(a, b))) return false;
    return (State().collides[a] & (1u << b)) != 0;
}

void Layers::SetCollides(int a, int b, bool collides) {
    if (!HOST_CHECK(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount, LayerPair(a, b))) return;
    auto& c = State().collides;
    if (collides) {
        // Both rows are changed so that the order of a and b never matters. For layers 1 and 3,
        // row 1 gets bit 3 (value 8) and row 3 gets bit 1 (value 2).
        c[a] |= 1u << b;
        c[b] |= 1u << a;
    } else {
        c[a] &= ~(1u << b);
        c[b] &= ~(1u << a);
    }
}

void Tags::Reset() { State().Reset(); }

void Tags::Add(std::string tag) {
    auto& tags = State().tags;
    // Adding a known tag changes nothing, and tags keep the order in which they were first added.
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
}

bool Tags::Known(std::string_view tag) {
    const auto& tags = State().tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

const std::vector<std::string>& Tags::All() { return State().tags; }

}  // namespace host
