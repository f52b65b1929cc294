// Draws one of the simple primitive shapes with its first material: lit shaders are shaded by
// a fixed key light, emission adds to the colour. Closed shapes hide their back faces; the
// quad and the plane show both sides.
#pragma once

#include <vector>

#include "host/render/Renderer.h"

namespace host {

// Quad: 1 x 1 in x/y facing -z. Cube: 1 x 1 x 1. Sphere: diameter 1. Cylinder and capsule:
// diameter 1, height 2 along y. Plane: 10 x 10 in x/z facing +y.
enum class PrimitiveShape { None = 0, Quad = 1, Cube = 2, Sphere = 3, Cylinder = 4, Capsule = 5, Plane = 6 };

struct MeshData {
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<int> triangles;
    bool closed = true;  // back faces are never seen
    Vector3 boundsMin, boundsMax;

    static const MeshData& Primitive(PrimitiveShape shape);
};

class MeshRenderer : public Renderer {
    HOST_COMPONENT(MeshRenderer, Renderer)

    PrimitiveShape mesh = PrimitiveShape::Cube;

    bool Gather(const RenderView& view, DrawItem& item) const override;
    void EmitTriangles(const RenderView& view, DrawBatch& batch) const override;
};

}  // namespace host

HOST_ENUM(host::PrimitiveShape, "PrimitiveShape", {"None", 0}, {"Quad", 1}, {"Cube", 2}, {"Sphere", 3},
          {"Cylinder", 4}, {"Capsule", 5}, {"Plane", 6})
