// What renderers hand to the drawer: the view they are drawn for, the sort key of each item
// and the triangles it emits. Vertices are in output pixels (origin top left, y down, as the
// device expects) with 8-bit colours and normalised texture coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Math.h"
#include "host/render/Material.h"

namespace host {

class Camera;
class Texture;
class Component;

struct DrawVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// One camera's view onto an output of `width` x `height` pixels.
struct RenderView {
    const Camera* camera = nullptr;
    Matrix4x4 viewProjection;
    Vector3 position;
    Vector3 forward;
    Vector3 right;
    Vector3 up;
    bool orthographic = false;
    float nearClip = 0.3f;
    float width = 0, height = 0;

    // Output pixel position of a world point; false when it lies behind the near plane.
    bool Project(const Matrix4x4& mvp, Vector3 local, float& x, float& y) const {
        Vector4 c = mvp.Multiply({local.x, local.y, local.z, 1.0f});
        if (orthographic ? c.z < -1.0001f : c.w < nearClip * 0.5f) return false;
        float w = orthographic ? 1.0f : c.w;
        x = (c.x / w * 0.5f + 0.5f) * width;
        y = (0.5f - c.y / w * 0.5f) * height;
        return true;
    }
    // Distance in front of the camera along its forward axis.
    float Depth(Vector3 world) const { return Vector3::Dot(world - position, forward); }
};

inline uint8_t ColorByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

// Triangles collected for one device call (one texture, one blending).
struct DrawBatch {
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    int Add(float x, float y, Color c, float u, float v) {
        vertices.push_back({x, y, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a), u, v});
        return static_cast<int>(vertices.size()) - 1;
    }
    void Triangle(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // Two triangles over four vertices in order around the quad.
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// One thing to draw, with what decides its place in the painter's order.
struct DrawItem {
    const Component* source = nullptr;
    const Texture* texture = nullptr;  // nullptr draws untextured (white)
    Blending blending = Blending::Alpha;
    bool overlay = false;       // a queue of the overlay band: drawn after everything else
    int sortingLayer = 0;       // the sorting layer's place in the project's order
    int sortingOrder = 0;
    float depth = 0;            // far first
    int queue = 0;
    uint64_t sequence = 0;      // creation order breaks every tie
    int kind = 0;               // which drawing routine emits it (the drawer's own use)
    // Its texture coordinates stay inside the texture, so the texture may be drawn from the
    // drawer's shared atlas (not for tiled or offset textures).
    bool mayAtlas = true;

    // The painter's order: overlay band, sorting layer, order in layer, far to near, queue,
    // creation.
    friend bool operator<(const DrawItem& a, const DrawItem& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.sequence < b.sequence;
    }
};

}  // namespace host
