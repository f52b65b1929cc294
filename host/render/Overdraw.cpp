#include "host/render/Overdraw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/render/Sprite.h"

namespace host::overdraw {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A sixteenth of the rectangle's width a slice, at least this many texels: narrow enough to
// follow a skyline or leave out a frame's middle, few enough triangles.
constexpr int kSlices = 16;
constexpr int kFewestSliceTexels = 4;
// Clear rows between two shown runs that are fewer than this are drawn: a quad more would cost
// more than it saves.
constexpr int kSmallestGap = 4;
// Quads smaller than this on screen are drawn whole: slicing them saves too little.
constexpr float kSmallestSlicedArea = 96.0f * 96.0f;
// How far beyond the cover's edge a cut piece still reaches (pixels): the seam belongs to
// both, whatever the rasteriser's rounding.
constexpr float kSeam = 1.0f;

}  // namespace

Outline Trace(const Texture& texture, int x, int y, int width, int height) {
    Outline out;
    out.x = x;
    out.y = y;
    out.width = width;
    out.height = height;
    const int tw = texture.width, th = texture.height;
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > tw || y + height > th ||
        texture.rgba.size() < static_cast<size_t>(tw) * static_cast<size_t>(th) * 4)
        return out;
    auto alpha = [&](int cx, int cy) {
        return texture.rgba[(static_cast<size_t>(cy) * static_cast<size_t>(tw) + static_cast<size_t>(cx)) * 4 + 3];
    };
    const int sliceWidth = std::max(kFewestSliceTexels, (width + kSlices - 1) / kSlices);
    for (int sx = x; sx < x + width; sx += sliceWidth) {
        Slice s;
        s.x0 = sx;
        s.x1 = std::min(sx + sliceWidth, x + width);
        // A sample inside the slice reads a texel column either side of it (the texture's edge
        // repeats beyond the texture, as the device samples it).
        const int c0 = std::max(0, s.x0 - 1), c1 = std::min(tw, s.x1 + 1);
        // Rows from one above the rectangle to one below it: samples at its edge read them.
        const int r0 = std::max(0, y - 1), r1 = std::min(th, y + height + 1);
        int runTop = r0;
        int shownFrom = -1, shownTo = -1;  // the run of shown rows being followed
        auto endShown = [&]() {
            if (shownFrom < 0) return;
            // A sample reads the rows half a texel either side of it.
            s.shown.push_back({std::max(y, shownFrom - 1), std::min(y + height, shownTo + 2)});
            shownFrom = -1;
        };
        for (int r = r0; r < r1; ++r) {
            bool any = false, all = true;
            for (int c = c0; c < c1; ++c) {
                const uint8_t a = alpha(c, r);
                any = any || a != 0;
                all = all && a == 255;
            }
            if (any) {
                if (shownFrom >= 0 && r - shownTo > kSmallestGap) endShown();
                if (shownFrom < 0) shownFrom = r;
                shownTo = r;
            }
            if (!all || r < y || r >= y + height) {
                runTop = r + 1;
            } else if (r + 1 - runTop > s.opaque.bottom - s.opaque.top) {
                s.opaque = {runTop, r + 1};
            }
        }
        endShown();
        out.slices.push_back(s);
    }
    return out;
}

void Cover::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    top_.assign(static_cast<size_t>(width_), kInfinity);
    bottom_.assign(static_cast<size_t>(width_), -kInfinity);
}

void Cover::Add(float x0, float x1, float top, float bottom) {
    if (!(x1 > x0) || !(bottom > top)) return;
    // Beyond the picture's edges nothing is drawn: a run that reaches one reaches past it.
    if (top <= 0.0f) top = -kInfinity;
    if (bottom >= static_cast<float>(height_)) bottom = kInfinity;
    // The columns whose pixel centres lie inside.
    const int c0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int c1 = std::min(width_ - 1, static_cast<int>(std::floor(x1 - 0.5f)));
    for (int c = c0; c <= c1; ++c) {
        float& t = top_[static_cast<size_t>(c)];
        float& b = bottom_[static_cast<size_t>(c)];
        if (t > b || (top <= b && bottom >= t)) {
            // None yet, or the runs meet: one run.
            const bool none = t > b;
            t = none ? top : std::min(t, top);
            b = none ? bottom : std::max(b, bottom);
        } else {
            // Two runs apart: the column keeps the longer one (what it may hide is less).
            const float h = static_cast<float>(height_);
            const float kept = std::min(b, h) - std::max(t, 0.0f);
            const float added = std::min(bottom, h) - std::max(top, 0.0f);
            if (added > kept) {
                t = top;
                b = bottom;
            }
        }
    }
}

bool Cover::Common(float x0, float x1, float& top, float& bottom) const {
    // The columns whose pixels the span touches.
    const int c0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int c1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) - 1);
    if (c0 > c1) return false;
    top = -kInfinity;
    bottom = kInfinity;
    for (int c = c0; c <= c1; ++c) {
        top = std::max(top, top_[static_cast<size_t>(c)]);
        bottom = std::min(bottom, bottom_[static_cast<size_t>(c)]);
        if (top > bottom) return false;
    }
    return true;
}

namespace {

// The quad as a map from texel coordinates to the output: position and texture coordinates
// are both affine in (s, t) on a parallelogram.
struct QuadMap {
    float ox, oy, sx, sy, tx, ty;  // output = o + s' * (sx, sy) + t' * (tx, ty)
    float s0, sw, t0, th;          // s' = (s - s0) / sw, t' = (t - t0) / th (texels)
    float texW, texH;
    DrawVertex base;

    DrawVertex At(float s, float t) const {
        const float a = (s - s0) / sw, b = (t - t0) / th;
        DrawVertex v = base;
        v.x = ox + a * sx + b * tx;
        v.y = oy + a * sy + b * ty;
        v.u = s / texW;
        v.v = t / texH;
        return v;
    }
};

void AddQuad(DrawBatch& batch, const DrawVertex& bl, const DrawVertex& br, const DrawVertex& tr, const DrawVertex& tl) {
    const int first = static_cast<int>(batch.vertices.size());
    batch.vertices.push_back(bl);
    batch.vertices.push_back(br);
    batch.vertices.push_back(tr);
    batch.vertices.push_back(tl);
    batch.Quad(first, first + 1, first + 2, first + 3);
}

}  // namespace

bool Emit(const Quad& quad, int textureWidth, int textureHeight, const Outline& outline, bool trimClear, bool opaque,
          Cover& cover, DrawBatch& batch) {
    const DrawVertex* c = quad.corners;
    // A parallelogram: the far corner is where the two edges from the first one lead.
    const float farX = c[1].x + c[3].x - c[0].x, farY = c[1].y + c[3].y - c[0].y;
    if (std::fabs(farX - c[2].x) > 0.01f || std::fabs(farY - c[2].y) > 0.01f) return false;
    if (textureWidth <= 0 || textureHeight <= 0 || outline.slices.empty()) return false;

    QuadMap m;
    m.texW = static_cast<float>(textureWidth);
    m.texH = static_cast<float>(textureHeight);
    m.base = c[0];
    m.ox = c[0].x;
    m.oy = c[0].y;
    m.sx = c[1].x - c[0].x;
    m.sy = c[1].y - c[0].y;
    m.tx = c[3].x - c[0].x;
    m.ty = c[3].y - c[0].y;
    // Texel coordinates of the first corner and how far they run along the two edges (the
    // quad may show the texture mirrored).
    m.s0 = c[0].u * m.texW;
    m.sw = (c[1].u - c[0].u) * m.texW;
    m.t0 = c[0].v * m.texH;
    m.th = (c[3].v - c[0].v) * m.texH;
    if (std::fabs(m.sw) < 0.5f || std::fabs(m.th) < 0.5f || std::fabs(c[2].u - c[1].u) > 1e-6f ||
        std::fabs(c[2].v - c[3].v) > 1e-6f)
        return false;
    // The outline must be of the rectangle the quad shows.
    const float sLo = std::min(m.s0, m.s0 + m.sw), sHi = std::max(m.s0, m.s0 + m.sw);
    const float tLo = std::min(m.t0, m.t0 + m.th), tHi = std::max(m.t0, m.t0 + m.th);
    if (std::fabs(sLo - static_cast<float>(outline.x)) > 0.01f ||
        std::fabs(sHi - static_cast<float>(outline.x + outline.width)) > 0.01f ||
        std::fabs(tLo - static_cast<float>(outline.y)) > 0.01f ||
        std::fabs(tHi - static_cast<float>(outline.y + outline.height)) > 0.01f)
        return false;

    const float area = std::fabs(m.sx * m.ty - m.sy * m.tx);
    // Cuts of what is hidden need the quad upright on screen (texel rows as pixel rows).
    const bool upright = std::fabs(m.sy) < 0.01f && std::fabs(m.tx) < 0.01f;

    // Screen x of a texel column and y of a texel row, on an upright quad.
    auto screenX = [&](float s) { return m.ox + (s - m.s0) / m.sw * m.sx; };
    auto screenY = [&](float t) { return m.oy + (t - m.t0) / m.th * m.ty; };

    if (area < kSmallestSlicedArea) {
        AddQuad(batch, c[0], c[1], c[2], c[3]);
    } else {
        const std::vector<Rows> whole = {{outline.y, outline.y + outline.height}};
        for (const Slice& s : outline.slices)
            for (const Rows& rows : trimClear ? s.shown : whole) {
                float top = static_cast<float>(rows.top);
                float bottom = static_cast<float>(rows.bottom);
                if (!(bottom > top)) continue;
                const float x0 = static_cast<float>(s.x0), x1 = static_cast<float>(s.x1);
                if (upright) {
                    // Leave out what the cover hides at the slice's top or bottom end on screen.
                    const float sa = screenX(x0), sb = screenX(x1);
                    float hiddenTop = 0, hiddenBottom = 0;
                    if (cover.Common(std::min(sa, sb), std::max(sa, sb), hiddenTop, hiddenBottom)) {
                        const float ya = screenY(top), yb = screenY(bottom);
                        const float y0 = std::min(ya, yb), y1 = std::max(ya, yb);
                        if (hiddenTop <= y0 && hiddenBottom >= y1) continue;  // all of it
                        float keep0 = y0, keep1 = y1;
                        if (hiddenBottom >= y1 && hiddenTop > y0) keep1 = std::min(y1, hiddenTop + kSeam);
                        else if (hiddenTop <= y0 && hiddenBottom < y1) keep0 = std::max(y0, hiddenBottom - kSeam);
                        // Back to texel rows (the map may turn the texture upside down).
                        const float ta = m.t0 + (keep0 - m.oy) / m.ty * m.th, tb = m.t0 + (keep1 - m.oy) / m.ty * m.th;
                        top = std::max(top, std::min(ta, tb));
                        bottom = std::min(bottom, std::max(ta, tb));
                        if (!(bottom > top)) continue;
                    }
                }
                // The piece's corners in the quad's order: its first corner lies at the texel row
                // `bottom` when the quad runs up the texture from its first corner (an upright
                // sprite), and at the column `x0` unless the quad shows the texture mirrored.
                const float first = m.th < 0 ? bottom : top, last = m.th < 0 ? top : bottom;
                const float from = m.sw > 0 ? x0 : x1, to = m.sw > 0 ? x1 : x0;
                AddQuad(batch, m.At(from, first), m.At(to, first), m.At(to, last), m.At(from, last));
            }
    }

    if (opaque && upright) {
        for (const Slice& s : outline.slices) {
            if (s.opaque.bottom - s.opaque.top < 2) continue;
            // Samples inside the run read only its texels half a texel in from its ends.
            const float ya = screenY(static_cast<float>(s.opaque.top) + 0.5f);
            const float yb = screenY(static_cast<float>(s.opaque.bottom) - 0.5f);
            const float xa = screenX(static_cast<float>(s.x0)), xb = screenX(static_cast<float>(s.x1));
            cover.Add(std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb));
        }
    }
    return true;
}

}  // namespace host::overdraw
