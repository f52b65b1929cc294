/*
 * Builds simple shapes in code and projects them into the draw batch as coloured triangles. Each
 * shape is made once and shared by the renderers that show it, so it holds nothing about a single
 * object. Gather turns away shapes without triangles; EmitTriangles then projects the vertices,
 * colours them and adds the triangles. The builders of closed shapes and the culling rely on the
 * same winding, so they must change together.
 */
#include "host/render/MeshRenderer.h"

#include <array>

#include "host/core/SceneObject.h"

namespace host {
namespace {

void AddVertex(MeshData& m, Vector3 p, Vector3 n, Vector2 uv) { m.vertices.push_back({p, n, uv}); }

// Call after the last vertex. The bounds start at a real vertex, since starting at zero would
// always take in the origin; an empty mesh gets zero bounds.
void Finish(MeshData& m) {
    m.boundsMin = m.boundsMax = m.vertices.empty() ? Vector3{} : m.vertices[0].position;
    for (const auto& v : m.vertices) {
        m.boundsMin = Vector3::Min(m.boundsMin, v.position);
        m.boundsMax = Vector3::Max(m.boundsMax, v.position);
    }
}

// A face of four corners given counter-clockwise as seen from outside.
void AddFace(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Taken before the corners go in, so the indices point at this face. Faces share no vertices,
    // which lets each keep its own flat normal.
    int base = static_cast<int>(m.vertices.size());
    AddVertex(m, a, n, {0, 1});
    AddVertex(m, b, n, {1, 1});
    AddVertex(m, c, n, {1, 0});
    AddVertex(m, d, n, {0, 0});
    for (int i : {0, 1, 2, 0, 2, 3}) m.triangles.push_back(base + i);
}

MeshData MakeQuad() {
    MeshData m;
    // A single sheet has no inside, so EmitTriangles must draw it from both sides.
    m.closed = false;
    AddFace(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    Finish(m);
    return m;
}

MeshData MakePlane() {
    MeshData m;
    m.closed = false;
    AddFace(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    Finish(m);
    return m;
}

MeshData MakeCube() {
    MeshData m;
    const float h = 0.5f;
    AddFace(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front
    AddFace(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});      // back
    AddFace(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});  // left
    AddFace(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});      // right
    AddFace(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});      // top
    AddFace(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});  // bottom
    Finish(m);
    return m;
}

// A surface of revolution around y: `profile` gives (radius, y, normal) from bottom to top.
MeshData MakeRevolved(const std::vector<std::array<float, 4>>& profile, int segments) {
    MeshData m;
    int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        auto [radius, y, nr, ny] = profile[static_cast<size_t>(r)];
        // One vertex more than there are segments: the last lies where the first does but has u =
        // 1 instead of 0, so the texture closes without running backwards.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::cos(a), cz = std::sin(a);
            AddVertex(m, {radius * cx, y, radius * cz}, Vector3{nr * cx, ny, nr * cz}.Normalized(),
                      {static_cast<float>(s) / static_cast<float>(segments),
                       1.0f - static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and b are neighbours on one ring, c and d their partners on the next. The
            // triangles face outward only because the profile runs from bottom to top.
            int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            for (int i : {a, b, c, b, d, c}) m.triangles.push_back(i);
        }
    Finish(m);
    return m;
}

MeshData MakeSphere() {
    std::vector<std::array<float, 4>> profile;
    const int rings = 10;
    for (int r = 0; r <= rings; ++r) {
        // From -90 to 90 degrees in steps of 18, giving 11 rings; with 17 vertices each, the
        // sphere has 187.
        float phi = -kPi / 2 + kPi * static_cast<float>(r) / rings;
        profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return MakeRevolved(profile, 16);
}

MeshData MakeCylinder() {
    // The rim points appear twice with different normals, which gives a hard edge between cap and
    // side. The quads between such twin rings have no area and are culled.
    MeshData m = MakeRevolved({{0.0f, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0},
                               {0.5f, 1, 0, 1}, {0.0f, 1, 0, 1}},
                              16);
    return m;
}

MeshData MakeCapsule() {
    std::vector<std::array<float, 4>> profile;
    const int cap = 5;
    for (int r = 0; r <= cap; ++r) {
        float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / cap;
        profile.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    // Starts again at phi = 0 with the centre moved up to 0.5. The step from the last ring at y =
    // -0.5 to this one at 0.5 becomes the straight side.
    for (int r = 0; r <= cap; ++r) {
        float phi = (kPi / 2) * static_cast<float>(r) / cap;
        profile.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return MakeRevolved(profile, 16);
}

// Direction towards the fixed key light that shades lit shaders: above, left, in front.
const Vector3 kKeyLight = Vector3{-0.35f, 0.75f, -0.55f}.Normalized();

}  // namespace

// The first call builds all the shapes, and the references stay valid until the program exits.
// None, or a value not listed, gives the empty mesh that Gather rejects.
const MeshData& MeshData::Primitive(PrimitiveShape shape) {
    static const MeshData none{};
    static const MeshData quad = MakeQuad(), cube = MakeCube(), sphere = MakeSphere(), cylinder = MakeCylinder(),
                          capsule = MakeCapsule(), plane = MakePlane();
    switch (shape) {
        case PrimitiveShape::Quad: return quad;
        case PrimitiveShape::Cube: return cube;
        case PrimitiveShape::Sphere: return sphere;
        case PrimitiveShape::Cylinder: return cylinder;
        case PrimitiveShape::Capsule: return capsule;
        case PrimitiveShape::Plane: return plane;
        case PrimitiveShape::None: break;
    }
    return none;
}

HOST_REGISTER_COMPONENT(MeshRenderer, 0) { HOST_FIELD(t, mesh); }

bool MeshRenderer::Gather(const RenderView& view, DrawItem& item) const {
    const MeshData& data = MeshData::Primitive(mesh);
    if (data.triangles.empty()) return false;
    FillItem(view, item, transform().position());
    item.texture = drawMaterial().mainTexture.get();
    item.mayAtlas = false;  // texture scale and offset may reach outside the texture
    return true;
}

void MeshRenderer::EmitTriangles(const RenderView& view, DrawBatch& batch) const {
    const MeshData& data = MeshData::Primitive(mesh);
    const Material& m = drawMaterial();
    const bool lit = m.shader() && m.shader()->lit;
    const Color base = m.color();
    const Color emission = m.emissionColor();
    const bool opaque = m.blending() == Blending::Opaque;
    const Transform& t = transform();
    const Matrix4x4& model = t.localToWorld();
    const Matrix4x4 mvp = view.viewProjection * model;
    const Quaternion rot = t.rotation();
    const Vector2 scale = m.textureScale, offset = m.textureOffset;

    const size_t first = batch.vertices.size();
    for (const auto& v : data.vertices) {
        float x, y;
        if (!view.Project(mvp, v.position, x, y)) {
            batch.vertices.resize(first);  // part of it is behind the camera: leave it out
            return;
        }
        Color c = base;
        if (lit) {
            // Runs from 0.55 facing away from the light to 1.0 facing it. The top of an unrotated
            // cube has a dot product of about 0.75, which gives about 0.89.
            float shade = 0.55f + 0.45f * std::fmax(0.0f, Vector3::Dot(rot * v.normal, kKeyLight));
            c = {c.r * shade, c.g * shade, c.b * shade, c.a};
        }
        // Emission is added after the shading, so it keeps its full strength on dark sides.
        c = {c.r + emission.r, c.g + emission.g, c.b + emission.b, opaque ? 1.0f : c.a};
        batch.Add(x, y, c, v.uv.x * scale.x + offset.x, v.uv.y * scale.y + offset.y);
    }
    // Triangles go in only once every vertex is projected, so the early return above leaves none
    // pointing at removed vertices.
    const int base0 = static_cast<int>(first);
    for (size_t i = 0; i + 2 < data.triangles.size(); i += 3) {
        int a = base0 + data.triangles[i], b = base0 + data.triangles[i + 1], c = base0 + data.triangles[i + 2];
        if (data.closed) {
            // Faces wind counter-clockwise seen from outside; output y points down, so a face
            // turned to the camera has a negative signed area there.
            const DrawVertex &va = batch.vertices[static_cast<size_t>(a)], &vb = batch.vertices[static_cast<size_t>(b)],
                             &vc = batch.vertices[static_cast<size_t>(c)];
            // Corners at (0, 1), (1, 1) and (1, 0) in the output give 1 x -1 - 0 x 1 = -1, so that
            // triangle is kept; edge-on ones give 0 and are dropped. The closed shapes are convex,
            // so the kept triangles do not cover one another and need no sorting.
            float cross = (vb.x - va.x) * (vc.y - va.y) - (vb.y - va.y) * (vc.x - va.x);
            if (cross >= 0.0f) continue;
        }
        batch.Triangle(a, b, c);
    }
}

}  // namespace host
