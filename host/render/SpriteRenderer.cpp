/*
 * Turns a sprite into one textured, tinted quad. Gather refuses an object without a usable texture
 * and otherwise fills the draw item, and EmitTriangles appends the four corners computed by
 * SpriteQuad to a batch. SpriteQuad reads the sprite and its texture without checking them, so it
 * relies on what Gather checks.
 */
#include "host/render/SpriteRenderer.h"

#include "host/core/SceneObject.h"

namespace host {

HOST_REGISTER_COMPONENT(SpriteRenderer, 0) {
    HOST_FIELD(t, sprite);
    HOST_FIELD(t, color);
    HOST_FIELD(t, flipX);
    HOST_FIELD(t, flipY);
}

bool SpriteRenderer::Gather(const RenderView& view, DrawItem& item) const {
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) return false;
    FillItem(view, item, transform().position());
    item.texture = sprite->texture.get();
    const Sprite& s = *sprite;
    // A rectangle reaching outside its texture would sample the atlas's neighbours.
    item.mayAtlas = s.rectX >= 0 && s.rectY >= 0 && s.rectX + s.rectWidth <= static_cast<float>(s.texture->width) &&
                    s.rectY + s.rectHeight <= static_cast<float>(s.texture->height);
    return true;
}

void SpriteRenderer::EmitTriangles(const RenderView& view, DrawBatch& batch) const {
    DrawVertex corners[4];
    const Sprite* shown = nullptr;
    if (!SpriteQuad(view, corners, shown)) return;
    // Taken before the insert, because the batch may already hold other vertices and the quad's
    // indices count from its start.
    const int first = static_cast<int>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), corners, corners + 4);
    batch.Quad(first, first + 1, first + 2, first + 3);
}

bool SpriteRenderer::SpriteQuad(const RenderView& view, DrawVertex* corners, const Sprite*& shown) const {
    const Sprite& s = *sprite;
    const Texture& tex = *s.texture;
    Vector2 size = s.worldSize();
    // The pivot lands on the object's origin: 200 x 100 pixels at 100 pixels per unit with pivot
    // 0.5, 0.5 spans x -1 to 1 and y -0.5 to 0.5.
    float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
    float tw = static_cast<float>(tex.width), th = static_cast<float>(tex.height);
    float u0 = s.rectX / tw, u1 = (s.rectX + s.rectWidth) / tw;
    float vTop = s.rectY / th, vBottom = (s.rectY + s.rectHeight) / th;
    // Mirroring swaps texture coordinates only, so the corners keep their places and order.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);

    const Material& m = drawMaterial();
    Color c = color * m.color();
    if (m.blending() == Blending::Opaque) c.a = 1.0f;
    Matrix4x4 mvp = view.viewProjection * transform().localToWorld();
    float px[4], py[4];
    const Vector3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    // One corner that cannot be projected drops the whole sprite.
    for (int i = 0; i < 4; ++i)
        if (!view.Project(mvp, local[i], px[i], py[i])) return false;
    const float u[4] = {u0, u1, u1, u0}, v[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i)
        corners[i] = {px[i], py[i], ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a), u[i], v[i]};
    shown = &s;
    return true;
}

}  // namespace host
