// Batching: triangles of one device texture and one blending go to the device in one call.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/render/DrawerDevice.h"

namespace host {

// Flush hands the batch to SDL by casting DrawVertex pointers to SDL_Vertex, so the size and the
// places of colour and texture coordinates must match; otherwise the build stops here.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_BlendMode ToSdl(Blending b) {
    switch (b) {
        case Blending::Opaque: return SDL_BLENDMODE_NONE;
        case Blending::Alpha: return SDL_BLENDMODE_BLEND;
        case Blending::Additive: return SDL_BLENDMODE_ADD;
        case Blending::Multiply: return SDL_BLENDMODE_MOD;
        case Blending::Premultiplied:
            // The source colour already carries its alpha, so it is added whole: 0.5 at alpha 0.5
            // over 1.0 gives 0.5 + 1.0 x 0.5 = 1.0.
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

// SDL's software renderer maps a triangle's texture with one 32-bit product: the texel coordinate
// of its third vertex times the triangle's doubled area in half pixels (eight times its area in
// pixels). A triangle that is large on screen overflows it (a full-screen picture of a 960-texel
// image already does), and the triangle is then sampled from the wrong place: pictures come out
// cut along their diagonals. The triangles are handed over with the vertex of the smallest texel
// coordinates last, and a triangle whose product still does not fit is halved along its longest
// edge until it does. The halves are the same affine mapping, so the picture is unchanged.
constexpr int64_t kSoftwareProductLimit = int64_t{1} << 30;  // half of the 32-bit range: rounding room

struct SoftwareTriangle {
    int64_t texelX[3], texelY[3];
    int64_t area = 0;
};

SoftwareTriangle Measure(const DrawBatch& batch, const int idx[3], int texWidth, int texHeight) {
    SoftwareTriangle t;
    int64_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const DrawVertex& v = batch.vertices[static_cast<size_t>(idx[k])];
        // As the device does it: whole pixels doubled, texels truncated.
        x[k] = static_cast<int64_t>(v.x) * 2;
        y[k] = static_cast<int64_t>(v.y) * 2;
        t.texelX[k] = static_cast<int64_t>(v.u * static_cast<float>(texWidth));
        t.texelY[k] = static_cast<int64_t>(v.v * static_cast<float>(texHeight));
    }
    t.area = std::llabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
    return t;
}

int64_t TexelSize(const SoftwareTriangle& t, int k) { return std::max(std::llabs(t.texelX[k]), std::llabs(t.texelY[k])); }

DrawVertex Midpoint(const DrawVertex& a, const DrawVertex& b) {
    auto mid8 = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p + q + 1) / 2); };
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, mid8(a.r, b.r), mid8(a.g, b.g), mid8(a.b, b.b), mid8(a.a, b.a),
            (a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f};
}

void FitForSoftwareRenderer(DrawBatch& batch, int texWidth, int texHeight, std::vector<int>& out) {
    out.clear();
    std::vector<std::array<int, 3>> pending;
    for (size_t i = 0; i + 2 < batch.indices.size(); i += 3)
        pending.push_back({batch.indices[i], batch.indices[i + 1], batch.indices[i + 2]});
    std::reverse(pending.begin(), pending.end());  // worked from the back, so drawn in order
    while (!pending.empty()) {
        std::array<int, 3> tri = pending.back();
        pending.pop_back();
        SoftwareTriangle t = Measure(batch, tri.data(), texWidth, texHeight);
        // The vertex with the smallest texel coordinates goes last (a rotation keeps the winding).
        int last = 2;
        for (int k = 0; k < 2; ++k)
            if (TexelSize(t, k) < TexelSize(t, last)) last = k;
        std::rotate(tri.begin(), tri.begin() + (last + 1) % 3, tri.end());
        if (t.area == 0 || t.area * TexelSize(t, last) < kSoftwareProductLimit || t.area <= 8) {
            out.insert(out.end(), tri.begin(), tri.end());
            continue;
        }
        // Halve along the longest edge on screen.
        int edge = 0;
        float longest = -1;
        for (int k = 0; k < 3; ++k) {
            const DrawVertex& a = batch.vertices[static_cast<size_t>(tri[static_cast<size_t>(k)])];
            const DrawVertex& b = batch.vertices[static_cast<size_t>(tri[static_cast<size_t>((k + 1) % 3)])];
            const float length = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
            if (length > longest) {
                longest = length;
                edge = k;
            }
        }
        const int a = tri[static_cast<size_t>(edge)], b = tri[static_cast<size_t>((edge + 1) % 3)],
                  c = tri[static_cast<size_t>((edge + 2) % 3)];
        batch.vertices.push_back(Midpoint(batch.vertices[static_cast<size_t>(a)], batch.vertices[static_cast<size_t>(b)]));
        const int m = static_cast<int>(batch.vertices.size()) - 1;
        pending.push_back({m, b, c});
        pending.push_back({a, m, c});
    }
}

// The area of a triangle inside the output (what the device fills of it).
double AreaInside(const DrawVertex* const t[3], float width, float height) {
    std::vector<std::array<double, 2>> poly = {{t[0]->x, t[0]->y}, {t[1]->x, t[1]->y}, {t[2]->x, t[2]->y}}, next;
    // Clipped by each edge of the output in turn: x >= 0, x <= width, y >= 0, y <= height.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        const int axis = edge / 2;
        const double limit = edge % 2 == 0 ? 0.0 : (axis == 0 ? width : height);
        auto inside = [&](const std::array<double, 2>& p) {
            return edge % 2 == 0 ? p[static_cast<size_t>(axis)] >= limit : p[static_cast<size_t>(axis)] <= limit;
        };
        next.clear();
        for (size_t k = 0; k < poly.size(); ++k) {
            const auto& p = poly[k];
            const auto& q = poly[(k + 1) % poly.size()];
            if (inside(p)) next.push_back(p);
            if (inside(p) != inside(q)) {
                const double f = (limit - p[static_cast<size_t>(axis)]) / (q[static_cast<size_t>(axis)] - p[static_cast<size_t>(axis)]);
                next.push_back({p[0] + f * (q[0] - p[0]), p[1] + f * (q[1] - p[1])});
            }
        }
        poly.swap(next);
    }
    double area = 0;
    for (size_t k = 0; k < poly.size(); ++k) {
        const auto& p = poly[k];
        const auto& q = poly[(k + 1) % poly.size()];
        area += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(area) * 0.5;
}

}  // namespace

void Drawer::Use(void* texture, Blending blending) {
    if (texture == batchTexture_ && blending == batchBlending_) return;
    // Flush draws with the stored texture and blending, so it has to run before they are replaced.
    Flush();
    batchTexture_ = texture;
    batchBlending_ = blending;
}

void Drawer::Flush() {
    if (batch_.indices.empty() || !batchTexture_) {
        batch_.Clear();
        return;
    }
    SDL_Renderer* r = R(Device());
    if (sampleX_ != 0.0f || sampleY_ != 0.0f)
        for (DrawVertex& v : batch_.vertices) {
            v.x -= sampleX_;
            v.y -= sampleY_;
        }
    if (SDL_SetTextureBlendMode(T(batchTexture_), ToSdl(batchBlending_)) != 0)
        SDL_SetTextureBlendMode(T(batchTexture_), SDL_BLENDMODE_BLEND);
    const std::vector<int>* indices = &batch_.indices;
    if (rendererName() == "software") {
        int texWidth = 0, texHeight = 0;
        SDL_QueryTexture(T(batchTexture_), nullptr, nullptr, &texWidth, &texHeight);
        FitForSoftwareRenderer(batch_, texWidth, texHeight, softwareIndices_);
        indices = &softwareIndices_;
    }
    SDL_RenderGeometry(r, T(batchTexture_), reinterpret_cast<const SDL_Vertex*>(batch_.vertices.data()),
                       static_cast<int>(batch_.vertices.size()), indices->data(), static_cast<int>(indices->size()));
    ++drawCalls_;
    triangles_ += static_cast<int>(indices->size() / 3);
    for (size_t i = 0; i + 2 < indices->size(); i += 3) {
        const DrawVertex* t[3];
        for (size_t k = 0; k < 3; ++k) t[k] = &batch_.vertices[static_cast<size_t>((*indices)[i + k])];
        filledPixels_ += AreaInside(t, fillWidth_, fillHeight_);
    }
    batch_.Clear();
}

}  // namespace host
