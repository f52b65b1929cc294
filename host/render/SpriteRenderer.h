// Draws a sprite on its object's plane (x right, y up), tinted by a colour and optionally
// mirrored, sized by the sprite's pixels-per-unit and placed by its pivot.
#pragma once

#include <memory>

#include "host/render/Renderer.h"
#include "host/render/Sprite.h"

namespace host {

class SpriteRenderer : public Renderer {
    HOST_COMPONENT(SpriteRenderer, Renderer)

    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    bool Gather(const RenderView& view, DrawItem& item) const override;
    void EmitTriangles(const RenderView& view, DrawBatch& batch) const override;
    bool SpriteQuad(const RenderView& view, DrawVertex* corners, const Sprite*& sprite) const override;

protected:
    const std::shared_ptr<Material>& DefaultMaterial() const override { return DefaultSpriteMaterial(); }
};

}  // namespace host
