// The screen painter: quads, sprites and texts in screen pixels, added to the drawer's batch,
// and the clip rectangles of the UI.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "host/render/DrawerDevice.h"

namespace host {

// Corners run bottom left, bottom right, top right, top left, with y growing upwards; uv holds
// left, top, right and bottom as x, y, z, w. Nothing is drawn when no device texture can be
// resolved.
void ScreenPainter::Quad(const Vector2 corners[4], const Texture* texture, Vector4 uv, Color color, Blending blending) {
    Drawer& d = drawer_;
    // The flag tells whether uv stays within the image. In an atlas, a coordinate outside 0..1
    // would land outside the image's own area.
    const Drawer::Source src = d.Resolve(texture, uv.x >= 0 && uv.y >= 0 && uv.z <= 1 && uv.w <= 1);
    if (!src.texture) return;
    d.Use(src.texture, blending);
    const float h = static_cast<float>(height_);
    DrawBatch& b = d.batch_;
    const size_t first = b.vertices.size();
    // A large image (a panel, a frame) is drawn without its clear parts (Overdraw.h).
    if (texture && d.TrimmedQuad(*texture, corners, scale_, h, uv, color, blending)) {
        src.Remap(b, first);
        return;
    }
    // Moves uv from the image's own range into its atlas area: with u0 0.25 and u1 0.5, a u of 0.5
    // becomes 0.375. TrimmedQuad is given the unmoved values, so this comes after it.
    if (src.atlased)
        uv = {src.u0 + uv.x * (src.u1 - src.u0), src.v0 + uv.y * (src.v1 - src.v0), src.u0 + uv.z * (src.u1 - src.u0),
              src.v0 + uv.w * (src.v1 - src.v0)};
    // Scales to pixels and flips y, as the output counts down from the top: with height 600 and
    // scale 2, y 100 becomes 400.
    int i0 = b.Add(corners[0].x * scale_, h - corners[0].y * scale_, color, uv.x, uv.w);
    int i1 = b.Add(corners[1].x * scale_, h - corners[1].y * scale_, color, uv.z, uv.w);
    int i2 = b.Add(corners[2].x * scale_, h - corners[2].y * scale_, color, uv.z, uv.y);
    int i3 = b.Add(corners[3].x * scale_, h - corners[3].y * scale_, color, uv.x, uv.y);
    b.Quad(i0, i1, i2, i3);
}

void ScreenPainter::SpriteRect(const ScreenRect& r, const Sprite* sprite, Color color) {
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) {
        Rect(r, nullptr, {0, 0, 1, 1}, color);
        return;
    }
    // Turns texture pixels into 0..1: a sprite at x 32, 32 wide, in a texture 128 wide gets u from
    // 0.25 to 0.5.
    const float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
    Rect(r, sprite->texture.get(),
         {sprite->rectX / tw, sprite->rectY / th, (sprite->rectX + sprite->rectWidth) / tw,
          (sprite->rectY + sprite->rectHeight) / th},
         color);
}

Vector2 ScreenPainter::RasterSize(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    const int px = std::max(1, static_cast<int>(std::lround(style.size)));
    auto* f = static_cast<TTF_Font*>(drawer_.FontHandle(style.font, px));
    if (!f) return {};
    Drawer::TextEntry* e = drawer_.TextTexture(text, style.font, px, 0, style.align);
    if (!e) return {};
    return {static_cast<float>(e->width), static_cast<float>(e->height)};
}

Vector2 ScreenPainter::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    if (text.empty()) return {};
    const int px = std::max(1, static_cast<int>(std::lround(style.size * scale_)));
    // 0 means no wrapping, so a positive width is kept at 1 or more: 0.3 at scale 1 would
    // otherwise truncate to 0.
    const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth * scale_)) : 0;
    Drawer::TextEntry* e = drawer_.TextTexture(text, style.font, px, wrap, style.align);
    if (!e) return {};
    return {static_cast<float>(e->width) / scale_, static_cast<float>(e->height) / scale_};
}

// Rounds the font size and wrap width as MeasureText does, so with wrapping on and r.width as the
// wrap width, the size drawn equals the size measured.
void ScreenPainter::Text(std::string_view text, const ScreenRect& r, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0.0f) return;
    const int px = std::max(1, static_cast<int>(std::lround(style.size * scale_)));
    const int wrap = style.wrap && r.width > 0 ? std::max(1, static_cast<int>(r.width * scale_)) : 0;
    auto* f = static_cast<TTF_Font*>(drawer_.FontHandle(style.font, px));
    if (!f) return;
    Drawer::TextEntry* e = drawer_.TextTexture(text, style.font, px, wrap, style.align);
    if (!e || !e->slot.handle) return;
    const float w = static_cast<float>(e->width) / scale_, h = static_cast<float>(e->height) / scale_;
    float x = r.x;
    if (style.align == TextAlign::Center) x = r.x + (r.width - w) * 0.5f;
    if (style.align == TextAlign::Right) x = r.x + r.width - w;
    // The text's upper edge, at first the top of the box. Middle with y 10, height 40 and text 20
    // high gives 40, so the text spans 20 to 40.
    float top = r.y + r.height;
    if (style.verticalAlign == TextVerticalAlign::Middle) top = r.y + (r.height + h) * 0.5f;
    if (style.verticalAlign == TextVerticalAlign::Bottom) top = r.y + h;
    const Vector2 c[4] = {{x, top - h}, {x + w, top - h}, {x + w, top}, {x, top}};
    drawer_.Use(e->slot.handle, Blending::Alpha);
    const float oh = static_cast<float>(height_);
    DrawBatch& b = drawer_.batch_;
    int i0 = b.Add(c[0].x * scale_, oh - c[0].y * scale_, style.color, 0, 1);
    int i1 = b.Add(c[1].x * scale_, oh - c[1].y * scale_, style.color, 1, 1);
    int i2 = b.Add(c[2].x * scale_, oh - c[2].y * scale_, style.color, 1, 0);
    int i3 = b.Add(c[3].x * scale_, oh - c[3].y * scale_, style.color, 0, 0);
    b.Quad(i0, i1, i2, i3);
}

// The corners alone decide size and angle, so text may be turned or stretched; the raster does not
// get finer with scale_.
void ScreenPainter::TextQuad(std::string_view text, const TextStyle& style, const Vector2 corners[4]) {
    if (text.empty() || style.color.a <= 0.0f) return;
    const int px = std::max(1, static_cast<int>(std::lround(style.size)));
    auto* f = static_cast<TTF_Font*>(drawer_.FontHandle(style.font, px));
    if (!f) return;
    // Line breaks in the text make lines; nothing else wraps.
    Drawer::TextEntry* e = drawer_.TextTexture(text, style.font, px, 0, style.align);
    if (!e || !e->slot.handle) return;
    drawer_.Use(e->slot.handle, Blending::Alpha);
    const float h = static_cast<float>(height_);
    DrawBatch& b = drawer_.batch_;
    int i0 = b.Add(corners[0].x * scale_, h - corners[0].y * scale_, style.color, 0, 1);
    int i1 = b.Add(corners[1].x * scale_, h - corners[1].y * scale_, style.color, 1, 1);
    int i2 = b.Add(corners[2].x * scale_, h - corners[2].y * scale_, style.color, 1, 0);
    int i3 = b.Add(corners[3].x * scale_, h - corners[3].y * scale_, style.color, 0, 0);
    b.Quad(i0, i1, i2, i3);
}

// Each stored clip is already cut to the one below it: 80 to 130 inside 0 to 100 leaves 80 to 100.
// PopClip therefore only has to restore the last entry.
void ScreenPainter::PushClip(const ScreenRect& r) {
    ScreenRect c = r;
    if (!clips_.empty()) {
        const ScreenRect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.width, p.x + p.width), y1 = std::min(c.y + c.height, p.y + p.height);
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    drawer_.SetClip(&clips_.back());
}

void ScreenPainter::PopClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    drawer_.SetClip(clips_.empty() ? nullptr : &clips_.back());
}

void Drawer::SetClip(const ScreenRect* clip) {
    // Triangles batched so far belong to the old clip, so they must be drawn before it changes.
    Flush();
    SDL_Renderer* r = R(Device());
    if (!clip) {
        SDL_RenderSetClipRect(r, nullptr);
        return;
    }
    const float s = painter_.scale_;
    // The device wants the top edge, measured downwards: with output height 600, scale 2, y 50 and
    // height 100 it is 300, and the pixel height is 200.
    SDL_Rect rect{static_cast<int>(std::floor(clip->x * s)),
                  static_cast<int>(std::floor(static_cast<float>(outputHeight_) - (clip->y + clip->height) * s)),
                  static_cast<int>(std::ceil(clip->width * s)), static_cast<int>(std::ceil(clip->height * s))};
    // An empty clip rectangle would mean "no clipping" to the device: clip to one pixel
    // outside the picture instead.
    if (rect.w <= 0 || rect.h <= 0) rect = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(r, &rect);
}
}  // namespace host
