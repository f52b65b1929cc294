// Draws a strip through a list of points, facing the camera, with widths and colours running
// from the start to the end. The texture is stretched once over the whole line or tiled along
// it (one tile per world unit, times the material's texture scale).
#pragma once

#include <vector>

#include "host/render/Renderer.h"

namespace host {

enum class LineTextureMode { Stretch = 0, Tile = 1 };

class LineRenderer : public Renderer {
    HOST_COMPONENT(LineRenderer, Renderer)

    std::vector<Vector3> positions;
    bool useWorldSpace = true;  // else the points are in the object's local space
    bool loop = false;          // joins the last point to the first
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    LineTextureMode textureMode = LineTextureMode::Stretch;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin), or drops points from the end.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (read: the origin).
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    void SetColors(Color start, Color end) {
        startColor = start;
        endColor = end;
    }

    bool Gather(const RenderView& view, DrawItem& item) const override;
    void EmitTriangles(const RenderView& view, DrawBatch& batch) const override;

protected:
    const std::shared_ptr<Material>& DefaultMaterial() const override { return DefaultSpriteMaterial(); }

private:
    Vector3 WorldPoint(int index) const;
};

}  // namespace host

HOST_ENUM(host::LineTextureMode, "LineTextureMode", {"Stretch", 0}, {"Tile", 1})
