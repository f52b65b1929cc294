/*
 * Paints the UI system's draw lists and the world texts through a ScreenPainter. The painter
 * registers itself as a screen layer, and is then called with a camera (PaintWorld) or without one
 * (PaintScreen). Both pick the canvases that belong to that pass and give PaintCanvas a
 * projection: through the camera for world corners, or straight through for corners already in
 * screen pixels. PaintCanvas then handles masks, images and texts the same way for either pass.
 * World texts are not part of a canvas, so PaintWorld places them itself from their transforms.
 */
#include "app/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/render/Camera.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "host/ui/WorldText.h"

namespace app {

using namespace host;

namespace {

// Relies on the anchors being numbered row by row, three to a row: the remainder is the column and
// the quotient in VerticalOf the row. Value 5 gives 5 % 3 = 2, Right, and 5 / 3 = 1, Middle.
TextAlign HorizontalOf(TextAnchor a) {
    switch (static_cast<int>(a) % 3) {
        case 1: return TextAlign::Center;
        case 2: return TextAlign::Right;
        default: return TextAlign::Left;
    }
}

TextVerticalAlign VerticalOf(TextAnchor a) {
    switch (static_cast<int>(a) / 3) {
        case 1: return TextVerticalAlign::Middle;
        case 2: return TextVerticalAlign::Bottom;
        default: return TextVerticalAlign::Top;
    }
}

// The largest type size, from the style's down to a third of it, at which the text wrapped at
// `width` fits inside width x height (the smallest tried when none does). Sizes go down by about
// a tenth a step, whole pixels.
float FittingSize(ScreenPainter& p, const std::string& text, TextStyle style, float width, float height) {
    const float full = style.size;
    if (width <= 0.0f || height <= 0.0f || full <= 1.0f) return full;
    // From 40 the sizes tried are 40, 36, 32, 28, 25, 22, 19, 17 and 15. The next, 13, is below 40
    // / 3, so the loop ends and the fallback returns 13 unmeasured.
    for (float size = full; size >= full / 3.0f; size = std::floor(size * 0.9f)) {
        style.size = size;
        const Vector2 m = p.MeasureText(text, style, width);
        // The half pixel of slack keeps rounding in the measured size from shrinking a text that
        // just fits.
        if (m.x <= width + 0.5f && m.y <= height + 0.5f) return size;
        if (size <= 1.0f) break;
    }
    return std::max(1.0f, std::floor(full / 3.0f));
}

// The items of one canvas; `project` turns an item's corner into a screen point.
template <typename Project>
void PaintCanvas(const UiCanvasDraw& canvas, ScreenPainter& p, Project&& project) {
    bool clipped = false;
    Rect2D clip;
    for (const UiDrawItem& item : canvas.items) {
        if (!item.graphic || item.color.a <= 0.0f) continue;
        // At most one clip is pushed at a time, and `clip` has meaning only while `clipped` is
        // true. Neighbouring items with the same mask share one push. This runs before the corners
        // are projected, so an item skipped below still leaves the two variables matching the
        // painter's stack.
        if (item.masked != clipped || (item.masked && !(item.mask == clip))) {
            if (clipped) p.PopClip();
            clipped = item.masked;
            clip = item.mask;
            if (clipped) p.PushClip({clip.xMin, clip.yMin, clip.width(), clip.height()});
        }
        // UI corners come bottom-left, top-left, top-right, bottom-right.
        Vector2 bl, tl, tr, br;
        // One corner that can't be projected drops the whole item; nothing is cut at the view's
        // edge.
        if (!project(item.corners[0], bl) || !project(item.corners[1], tl) || !project(item.corners[2], tr) ||
            !project(item.corners[3], br))
            continue;
        if (auto* image = dynamic_cast<const UiImage*>(item.graphic)) {
            const Sprite* sprite = image->sprite.get();
            if (image->preserveAspect && sprite && sprite->rectWidth > 0 && sprite->rectHeight > 0) {
                // Fit inside, centred (for rectangles that are not turned).
                float w = br.x - bl.x, h = tl.y - bl.y;
                // A square sprite in a 200 x 100 rectangle has aspect 1 against 2, so the width
                // becomes 100 and the height stays 100. This branch ends the item, so
                // preserveAspect wins when coverRect is set as well.
                float aspect = sprite->rectWidth / sprite->rectHeight;
                float fw = w, fh = h;
                if (w / h > aspect) fw = h * aspect; else fh = w / aspect;
                Vector2 c{(bl.x + tr.x) * 0.5f, (bl.y + tr.y) * 0.5f};
                p.SpriteRect({c.x - fw * 0.5f, c.y - fh * 0.5f, fw, fh}, sprite, item.color);
                continue;
            }
            // The painter takes the corners in the order bottom-left, bottom-right, top-right,
            // top-left, which differs from the UI's. Without a usable texture, `tex` stays null
            // and the quad is still painted with the item's colour.
            const Vector2 quad[4] = {bl, br, tr, tl};
            Vector4 uv{0, 0, 1, 1};
            const Texture* tex = nullptr;
            if (sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0) {
                const float tw = static_cast<float>(sprite->texture->width);
                const float th = static_cast<float>(sprite->texture->height);
                // Texture fractions: x and y hold the lower corner, z and w the upper one. A
                // 64-pixel-wide sprite at x 64 in a 256-pixel texture runs from 0.25 to 0.5.
                uv = {sprite->rectX / tw, sprite->rectY / th, (sprite->rectX + sprite->rectWidth) / tw,
                      (sprite->rectY + sprite->rectHeight) / th};
                tex = sprite->texture.get();
                const float w = Vector2::Distance(bl, br), h = Vector2::Distance(bl, tl);
                if (image->coverRect && w > 0 && h > 0 && sprite->rectWidth > 0 && sprite->rectHeight > 0) {
                    // Keep the middle part of the sprite that has the rectangle's shape.
                    const float rectAspect = w / h, spriteAspect = sprite->rectWidth / sprite->rectHeight;
                    // For a 200 x 100 rectangle and a square sprite using its whole texture, keep
                    // is 0.5 and trim 0.25, so v runs from 0.25 to 0.75 and u stays whole.
                    if (rectAspect > spriteAspect) {
                        const float keep = spriteAspect / rectAspect, trim = (uv.w - uv.y) * (1 - keep) * 0.5f;
                        uv.y += trim;
                        uv.w -= trim;
                    } else {
                        const float keep = rectAspect / spriteAspect, trim = (uv.z - uv.x) * (1 - keep) * 0.5f;
                        uv.x += trim;
                        uv.z -= trim;
                    }
                }
            }
            p.Quad(quad, tex, uv, item.color);
        } else if (auto* text = dynamic_cast<const UiText*>(item.graphic)) {
            if (text->text.empty()) continue;
            // Screen pixels per canvas unit: the canvas's scale on overlays, else measured on
            // the projected rectangle.
            float perUnit = canvas.scaleFactor;
            // A rectangle 50 units high that covers 100 pixels on screen gives 2 pixels a unit, so
            // font size 14 is drawn at 28. With no rectangle or no height to divide by, the
            // canvas's scale is used.
            if (canvas.camera) {
                UiRect* rect = text->rectangle();
                float units = rect ? rect->rect().height() : 0.0f;
                perUnit = units > 0 ? Vector2::Distance(bl, tl) / units : canvas.scaleFactor;
            }
            TextStyle style;
            style.font = text->font.get();
            style.size = static_cast<float>(text->fontSize) * perUnit;
            style.color = item.color;
            style.align = HorizontalOf(text->alignment);
            style.verticalAlign = VerticalOf(text->alignment);
            style.wrap = true;
            // Text is laid out in an upright box spanning the projected corners, not in the quad
            // itself.
            float x0 = std::fmin(bl.x, tl.x), x1 = std::fmax(br.x, tr.x);
            float y0 = std::fmin(bl.y, br.y), y1 = std::fmax(tl.y, tr.y);
            // Must come after the font and wrapping are set, since the fitting measures with this
            // style. It works on a copy; only the size comes back.
            if (text->fitToRect) style.size = FittingSize(p, text->text, style, x1 - x0, y1 - y0);
            p.Text(text->text, {x0, y0, x1 - x0, y1 - y0}, style);
        }
    }
    if (clipped) p.PopClip();
}

}  // namespace

// The drawer is given a plain pointer to this object, so the destructor has to take it out again.
UiPainter::UiPainter(Engine& engine) : engine_(engine) { engine.Service<Drawer>().AddScreenLayer(this, 0); }

UiPainter::~UiPainter() {
    // Looks the drawer up without assuming it still exists when the painter is destroyed.
    if (Drawer* d = engine_.FindService<Drawer>()) d->RemoveScreenLayer(this);
}

void UiPainter::PaintWorld(const Camera& camera, ScreenPainter& p) {
    auto project = [&](Vector3 world, Vector2& out) {
        Vector3 s = camera.WorldToScreenPoint(world);
        // A point at or behind the camera has no usable screen position; the caller then leaves
        // out the whole item or text.
        if (s.z <= 0.0f) return false;
        out = {s.x, s.y};
        return true;
    };
    if (UiSystem* ui = engine_.FindService<UiSystem>()) {
        for (const UiCanvasDraw& c : ui->canvases()) {
            // A ScreenCamera canvas shows only in its own camera's view, a World canvas in each
            // view whose culling mask includes its layer.
            const bool mine = (c.mode == CanvasRenderMode::ScreenCamera && c.camera == &camera) ||
                              (c.mode == CanvasRenderMode::World && c.canvas &&
                               camera.cullingMask.Contains(c.canvas->object().layer()));
            if (mine) PaintCanvas(c, p, project);
        }
    }
    engine_.ForEachOfType(WorldText::StaticType(), false, [&](Component* comp) {
        auto* t = static_cast<const WorldText*>(comp);
        if (!t->isActiveAndEnabled() || t->text.empty() || !camera.cullingMask.Contains(t->object().layer())) return;
        TextStyle style;
        style.font = t->font.get();
        // The fallback of 64 also keeps the division by style.size below from being by zero.
        style.size = static_cast<float>(t->fontSize > 0 ? t->fontSize : 64);
        style.color = t->color;
        style.align = t->alignment == TextAlignment::Center  ? TextAlign::Center
                      : t->alignment == TextAlignment::Right ? TextAlign::Right
                                                             : TextAlign::Left;
        Vector2 raster = p.RasterSize(t->text, style);
        if (raster.x <= 0 || raster.y <= 0) return;
        // One raster pixel is characterSize / fontSize world units.
        const float k = t->characterSize / style.size;
        // With characterSize 1 and size 64, a raster of 128 x 64 pixels becomes 2 x 1 units before
        // the transform is applied.
        const float w = raster.x * k, h = raster.y * k;
        const float ax = static_cast<float>(static_cast<int>(t->anchor) % 3) * 0.5f;       // 0 left .. 1 right
        const float ay = 1.0f - static_cast<float>(static_cast<int>(t->anchor) / 3) * 0.5f;  // 1 upper .. 0 lower
        const Transform& tr = t->transform();
        const Vector3 origin = tr.position();
        const Vector3 right = tr.TransformVector({w, 0, 0}), up = tr.TransformVector({0, h, 0});
        // Steps back from the anchor point to the bottom-left corner. For the upper-left anchor ax
        // is 0 and ay is 1, so the text hangs below the object's position.
        const Vector3 bl = origin - right * ax - up * ay;
        Vector2 c[4];
        const Vector3 corners[4] = {bl, bl + right, bl + right + up, bl + up};
        for (int i = 0; i < 4; ++i)
            if (!project(corners[i], c[i])) return;
        p.TextQuad(t->text, style, c);
    });
}

void UiPainter::PaintScreen(ScreenPainter& p) {
    UiSystem* ui = engine_.FindService<UiSystem>();
    if (!ui) return;
    auto asIs = [](Vector3 corner, Vector2& out) {
        out = {corner.x, corner.y};
        return true;
    };
    // A ScreenCamera canvas without a camera matches no view in PaintWorld, so it is painted here
    // like an overlay.
    for (const UiCanvasDraw& c : ui->canvases())
        if (c.mode == CanvasRenderMode::ScreenOverlay || !c.camera) PaintCanvas(c, p, asIs);
}

}  // namespace app
