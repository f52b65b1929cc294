/*
 * Turns a list of points into a strip of quads in output coordinates. Gather turns away lines with
 * fewer than two points; EmitTriangles then measures the whole line and walks it segment by
 * segment, adding a pair of vertices at each end of a piece. Distance along the line, not the
 * point's index, sets the width, colour and texture position.
 */
#include "host/render/LineRenderer.h"
#include "host/core/Log.h"

#include "host/core/Contract.h"
#include "host/core/SceneObject.h"

namespace host {
namespace {
// A line never splits into more tiles than this, however long it is.
constexpr int kMaxTiles = 2048;
}  // namespace

HOST_REGISTER_COMPONENT(LineRenderer, 0) {
    HOST_FIELD(t, positions);
    HOST_FIELD(t, useWorldSpace);
    HOST_FIELD(t, loop);
    HOST_FIELD(t, startWidth);
    HOST_FIELD(t, endWidth);
    HOST_FIELD(t, startColor);
    HOST_FIELD(t, endColor);
    HOST_FIELD(t, textureMode);
}

// Growing {A, B} to four gives {A, B, B, B}. The repeated points make segments of zero length,
// which EmitTriangles skips, so the picture stays the same until they are set. A negative count
// empties the list.
void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    Vector3 fill = positions.empty() ? Vector3{} : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

namespace {
std::string PointOf(const LineRenderer& line, int index) {
    return Log::Quote(line.object().name()) + ": point " + std::to_string(index) + " of " +
           std::to_string(line.positionCount());
}
}  // namespace

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (!HOST_CHECK(index >= 0 && index < positionCount(), PointOf(*this, index))) return;
    positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (!HOST_CHECK(index >= 0 && index < positionCount(), PointOf(*this, index))) return Vector3{};
    return positions[static_cast<size_t>(index)];
}

// Does not check the index; callers keep it from 0 to positionCount() - 1.
Vector3 LineRenderer::WorldPoint(int index) const {
    Vector3 p = positions[static_cast<size_t>(index)];
    return useWorldSpace ? p : transform().TransformPoint(p);
}

bool LineRenderer::Gather(const RenderView& view, DrawItem& item) const {
    if (positions.size() < 2) return false;
    Vector3 centre = (WorldPoint(0) + WorldPoint(positionCount() - 1)) * 0.5f;
    FillItem(view, item, centre);
    item.texture = drawMaterial().mainTexture.get();
    return true;
}

void LineRenderer::EmitTriangles(const RenderView& view, DrawBatch& batch) const {
    const int n = positionCount();
    // A loop has one more segment, from the last point back to the first, which the % n below
    // wraps to.
    const int segments = loop ? n : n - 1;
    const Material& m = drawMaterial();
    const Color tint = m.color();
    const bool opaque = m.blending() == Blending::Opaque;

    float total = 0;
    for (int i = 0; i < segments; ++i) total += Vector3::Distance(WorldPoint(i), WorldPoint((i + 1) % n));
    if (total <= 0.0f) return;
    // With textureScale.x = 2 a tile is 0.5 long, so a single segment of length 1.2 becomes pieces
    // of 0.5, 0.5 and 0.2, the last with u from 0 to 0.4. Past kMaxTiles the texture is stretched
    // instead.
    const float tileLength = m.textureScale.x > 0 ? 1.0f / m.textureScale.x : 1.0f;
    const bool tiled = textureMode == LineTextureMode::Tile && m.mainTexture && total / tileLength <= kMaxTiles;

    const Matrix4x4& vp = view.viewProjection;
    // One cross-section of the strip at distance `s` along the line, at world point p going in
    // direction dir; emits two vertices and returns the first index (-1 behind the camera).
    auto section = [&](Vector3 p, Vector3 dir, float s, float u) -> int {
        float k = s / total;
        float width = startWidth + (endWidth - startWidth) * k;
        Color c = Color::Lerp(startColor, endColor, k) * tint;
        if (opaque) c.a = 1.0f;
        Vector3 toCamera = view.orthographic ? -view.forward : (view.position - p);
        Vector3 side = Vector3::Cross(dir, toCamera).Normalized() * (width * 0.5f);
        float x0, y0, x1, y1;
        if (!view.Project(vp, p + side, x0, y0) || !view.Project(vp, p - side, x1, y1)) return -1;
        int a = batch.Add(x0, y0, c, u, 0.0f);
        batch.Add(x1, y1, c, u, 1.0f);
        return a;
    };

    float s = 0;
    for (int i = 0; i < segments; ++i) {
        Vector3 a = WorldPoint(i), b = WorldPoint((i + 1) % n);
        float len = Vector3::Distance(a, b);
        if (len <= 0.0f) continue;
        Vector3 dir = (b - a) / len;
        if (!tiled) {
            int p = section(a, dir, s, s / total);
            int q = section(b, dir, s + len, (s + len) / total);
            // section adds its two vertices together, so p + 1 and q + 1 lie on the other edge and
            // this order walks round the quad. If either end cannot be projected, the piece is
            // left out.
            if (p >= 0 && q >= 0) batch.Quad(p, q, q + 1, p + 1);
        } else {
            // The device does not repeat textures, so each tile is its own quad.
            float done = 0;
            while (done < len) {
                // s carries over from earlier segments, so a tile cut off at a corner continues on
                // the next one.
                float into = std::fmod(s + done, tileLength);
                float step = std::fmin(tileLength - into, len - done);
                // Rounding can leave almost nothing of the current tile; a longer step keeps the
                // loop moving.
                if (step <= 1e-6f) step = std::fmin(tileLength, len - done);
                float u0 = into / tileLength, u1 = (into + step) / tileLength;
                int p = section(a + dir * done, dir, s + done, u0);
                int q = section(a + dir * (done + step), dir, s + done + step, u1);
                if (p >= 0 && q >= 0) batch.Quad(p, q, q + 1, p + 1);
                done += step;
            }
        }
        s += len;
    }
}

}  // namespace host
