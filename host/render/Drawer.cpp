/*
 * Draws the picture: cameras with a target of their own first, then the other cameras in order of
 * depth, then the screen layers. For each camera, DrawCamera gathers items, sorts them into
 * painter's order, lets PlanPieces cut away hidden or clear parts of sprites, and collects the
 * triangles in one shared batch that Flush ends. The device is fetched through Device, which drops
 * cached device objects when the window has a new renderer. The view, item list, batch and painter
 * are members reused by each camera, so one camera's drawing must not start in the middle of
 * another's.
 */
#include "host/render/Drawer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "host/render/Camera.h"
#include "host/render/DrawerDevice.h"
#include "host/render/Light.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Renderer.h"
#include "host/render/Window.h"

namespace host {
namespace {

enum ItemKind { kRendererItem = 0, kLightItem = 1 };

// The glow of a light: a camera-facing square of the soft dot, drawn additively.
void EmitGlow(const RenderView& view, const Light& light, DrawBatch& batch) {
    float radius = light.glowRadius();
    Vector3 centre = light.transform().position();
    Color c = light.glowColor();
    Vector3 r = view.right * radius, u = view.up * radius;
    // The corners run bottom left, bottom right, top right, top left; the lower two get v = 1
    // below because texture coordinates grow downwards.
    const Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
    float x[4], y[4];
    // A single corner behind the near plane drops the whole glow. All four are projected before
    // any is added, so that a dropped glow leaves no stray vertices in the batch.
    for (int i = 0; i < 4; ++i)
        if (!view.Project(view.viewProjection, corners[i], x[i], y[i])) return;
    int a = batch.Add(x[0], y[0], c, 0, 1);
    int b = batch.Add(x[1], y[1], c, 1, 1);
    int d = batch.Add(x[2], y[2], c, 1, 0);
    int e = batch.Add(x[3], y[3], c, 0, 0);
    batch.Quad(a, b, d, e);
}

}  // namespace

Drawer::Drawer(Engine& engine) : engine_(engine), painter_(*this) {
    engine_.Service<Window>();  // made first, so that it outlives the drawer
    white_ = Texture::Make(1, 1, Color::White());
    white_->SetName("White");
}

// The fonts have to be closed before TTF_Quit, which shuts down the library they belong to.
Drawer::~Drawer() {
    texts_.clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(font));
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

Drawer& Drawer::Current() { return Engine::Current().Service<Drawer>(); }

// Asking has a side effect: through Device it tries to open a closed window.
bool Drawer::Ready() { return Device() != nullptr; }

const std::string& Drawer::rendererName() const { return engine_.Service<Window>().rendererName(); }

// Returns null when the window cannot be opened. The generation check comes before the handle is
// given out, so a caller never mixes a new renderer with textures of the old one. Fetch the handle
// afresh rather than keeping it across frames.
void* Drawer::Device() {
    Window& w = engine_.Service<Window>();
    if (!w.isOpen() && !w.EnsureOpen()) return nullptr;
    if (w.generation() != generation_) {
        ForgetDeviceObjects();
        generation_ = w.generation();
    }
    return w.sdlRenderer();
}

void Drawer::ForgetDeviceObjects() {
    // The renderer these belonged to is gone, and its textures with it.
    texts_.clear();
    atlas_.clear();
    // A fresh number tells the new atlas from the one just cleared.
    atlasEpoch_ = NextAtlasEpoch();
    // Triangles still waiting were meant for a texture that no longer exists, so they are dropped,
    // not flushed.
    batch_.Clear();
    batchTexture_ = nullptr;
}

// The counter is shared by the whole process and starts at 1, so 0 is not given out unless it
// wraps.
uint32_t Drawer::NextAtlasEpoch() {
    static uint32_t next = 0;
    return ++next;
}

// Removing first keeps a layer from being listed twice, so adding it again moves it. Equal orders
// keep the order of adding: with A and B both at 0, adding A again at 0 gives B, A. Only the
// pointer is stored: a layer must be removed before it is destroyed, and must not add or remove
// layers while painting, as the paint loops walk this list.
void Drawer::AddScreenLayer(ScreenLayer* layer, int order) {
    RemoveScreenLayer(layer);
    layers_.push_back({layer, order});
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
}

void Drawer::RemoveScreenLayer(ScreenLayer* layer) {
    std::erase_if(layers_, [&](const Layer& l) { return l.layer == layer; });
}

// ---- the picture ----

void Drawer::Draw() {
    // Unlike Ready, this does not open a closed window. A headless window is drawn only when
    // drawEveryFrame asks for it, and is not presented even then.
    Window& w = engine_.Service<Window>();
    if (!w.isOpen()) return;
    if (w.headless() && !drawEveryFrame) return;
    if (RenderFrame(nullptr, 1.0f) && !w.headless()) w.Present();
}

// Draws into the given target, or into the window when it is null. False means that no device or
// target texture was to be had and nothing was drawn.
bool Drawer::RenderFrame(RenderTarget* target, float scale) {
    SDL_Renderer* r = R(Device());
    if (!r) return false;
    SDL_Texture* out = nullptr;
    int w = 0, h = 0;
    if (target) {
        out = T(TargetHandle(*target));
        if (!out) return false;
        w = target->width();
        h = target->height();
    } else {
        SDL_SetRenderTarget(r, nullptr);
        SDL_GetRendererOutputSize(r, &w, &h);
    }
    // The counts cover the whole frame, cameras with their own targets included. RenderCamera does
    // not reset them.
    drawCalls_ = 0;
    triangles_ = 0;
    filledPixels_ = 0;

    // Cameras by depth; those with a target of their own draw into it first.
    cameras_.clear();
    engine_.ForEachOfType(Camera::StaticType(), false, [&](Component* c) {
        if (c->isActiveAndEnabled()) cameras_.push_back(static_cast<Camera*>(c));
    });
    // The creation sequence settles equal depths; std::sort alone could order such cameras
    // differently from frame to frame.
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->sequence() < b->sequence();
    });
    // These go first so that their pictures are finished when a later camera shows them as
    // textures. A camera whose target has no texture is left out.
    for (Camera* cam : cameras_) {
        if (!cam->target()) continue;
        SDL_Texture* t = T(TargetHandle(*cam->target()));
        if (!t) continue;
        SDL_SetRenderTarget(r, t);
        DrawCamera(*cam, cam->target()->width(), cam->target()->height());
    }

    SDL_SetRenderTarget(r, out);
    SDL_RenderSetClipRect(r, nullptr);
    // Black under everything, unless the first camera that draws here clears the whole picture.
    const Camera* first = nullptr;
    for (const Camera* cam : cameras_)
        if (!cam->target()) {
            first = cam;
            break;
        }
    if (!first || first->clearMode != ClearMode::Color) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    for (Camera* cam : cameras_)
        if (!cam->target()) DrawCamera(*cam, w, h);

    // The screen layers on top.
    fillWidth_ = static_cast<float>(w);
    fillHeight_ = static_cast<float>(h);
    painter_.width_ = w;
    painter_.height_ = h;
    painter_.scale_ = scale > 0 ? scale : 1.0f;
    painter_.clips_.clear();
    outputHeight_ = h;
    for (const Layer& l : layers_) l.layer->PaintScreen(painter_);
    // The last triangles have to go out while the output and clip are still those they were
    // collected for, so this precedes both resets.
    Flush();
    SDL_RenderSetClipRect(r, nullptr);
    painter_.clips_.clear();

    if (target) SDL_SetRenderTarget(r, nullptr);
    ++framesDrawn_;
    // Only frames finished here count towards the 60; pictures from RenderCamera do not.
    if (framesDrawn_ % 60 == 0) TrimTextCache();
    return true;
}

bool Drawer::RenderCamera(const Camera& camera, RenderTarget& target) {
    SDL_Renderer* r = R(Device());
    if (!r) return false;
    if (target.desc().antiAliasing > 1) return RenderCameraMultisampled(camera, target, target.desc().antiAliasing);
    SDL_Texture* t = T(TargetHandle(target));
    if (!t) return false;
    // The caller may be drawing to another target, so it is remembered and put back afterwards.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, t);
    SDL_RenderSetClipRect(r, nullptr);
    DrawCamera(camera, target.width(), target.height());
    SDL_SetRenderTarget(r, previous);
    return true;
}

void Drawer::DrawCamera(const Camera& cam, int width, int height) {
    SDL_Renderer* r = R(Device());
    fillWidth_ = static_cast<float>(width);
    fillHeight_ = static_cast<float>(height);
    if (cam.clearMode == ClearMode::Color) {
        const Color bg = cam.backgroundColor;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), ColorByte(bg.a));
        SDL_RenderClear(r);
    }
    const Transform& t = cam.transform();
    // The aspect comes from the output, not from the camera's own size, so a picture of another
    // shape is not stretched.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    view_.camera = &cam;
    view_.viewProjection = cam.ProjectionMatrix(aspect) * cam.ViewMatrix();
    view_.position = t.position();
    view_.forward = t.forward();
    view_.right = t.right();
    view_.up = t.up();
    view_.orthographic = cam.orthographic;
    view_.nearClip = cam.nearClip;
    view_.width = static_cast<float>(width);
    view_.height = static_cast<float>(height);

    const LayerMask mask = cam.cullingMask;
    items_.clear();
    engine_.ForEachOfType(Renderer::StaticType(), false, [&](Component* c) {
        if (!c->isActiveAndEnabled() || !mask.Contains(c->object().layer())) return;
        DrawItem item;
        if (static_cast<const Renderer*>(c)->Gather(view_, item)) {
            item.kind = kRendererItem;
            items_.push_back(item);
        }
    });
    engine_.ForEachOfType(Light::StaticType(), false, [&](Component* c) {
        auto* light = static_cast<const Light*>(c);
        if (!c->isActiveAndEnabled() || !mask.Contains(c->object().layer()) || light->glowRadius() <= 0) return;
        DrawItem item;
        item.source = light;
        item.texture = SoftDotTexture().get();
        item.blending = Blending::Additive;
        item.overlay = true;  // glows light what is under them, so they come last
        item.depth = view_.Depth(light->transform().position());
        item.sequence = light->sequence();
        item.kind = kLightItem;
        items_.push_back(item);
    });
    // Sorting must come before PlanPieces, which relies on later items lying on top and stores its
    // results by position in this list.
    std::sort(items_.begin(), items_.end());
    PlanPieces(width, height);

    for (size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& item = items_[i];
        const Source src = Resolve(item.texture, item.mayAtlas);
        if (!src.texture) continue;
        Use(src.texture, item.blending);
        // Taken after Use, so that it counts the vertices of the batch this item really joins.
        const size_t first = batch_.vertices.size();
        const Pieces& p = itemPieces_[i];
        if (p.planned) {
            batch_.vertices.insert(batch_.vertices.end(), pieces_.vertices.begin() + static_cast<std::ptrdiff_t>(p.firstVertex),
                                   pieces_.vertices.begin() + static_cast<std::ptrdiff_t>(p.firstVertex + p.vertexCount));
            // Planned indices count from the start of pieces_ and have to be moved to the batch:
            // with firstVertex 40 and 12 vertices already there, the shift is -28 and index 41
            // becomes 13.
            const int shift = static_cast<int>(first) - static_cast<int>(p.firstVertex);
            for (size_t k = p.firstIndex; k < p.firstIndex + p.indexCount; ++k)
                batch_.indices.push_back(pieces_.indices[k] + shift);
        } else if (item.kind == kRendererItem) {
            static_cast<const Renderer*>(item.source)->EmitTriangles(view_, batch_);
        } else {
            EmitGlow(view_, *static_cast<const Light*>(item.source), batch_);
        }
        // Vertices are emitted with coordinates of the item's own texture; only those added from
        // first onwards are adjusted to where Resolve found it.
        src.Remap(batch_, first);
    }
    Flush();

    if (!layers_.empty()) {
        // The camera's screen points are in its pixel size; the output may be larger (a capture
        // at a whole factor).
        const int camWidth = cam.pixelWidth();
        painter_.width_ = width;
        painter_.height_ = height;
        // A camera 1920 pixels wide drawn to an output of 3840 gives a scale of 2.
        painter_.scale_ = camWidth > 0 ? static_cast<float>(width) / static_cast<float>(camWidth) : 1.0f;
        painter_.clips_.clear();
        outputHeight_ = height;
        for (const Layer& l : layers_) l.layer->PaintWorld(cam, painter_);
        Flush();
        SDL_RenderSetClipRect(r, nullptr);
        painter_.clips_.clear();
    }
}

// The sprites' pieces, planned from the last item drawn to the first: an item is cut by what
// the opaque parts of the items after it cover.
void Drawer::PlanPieces(int width, int height) {
    // Reset before the early return, so that no plan of an earlier camera is left. An entry that
    // stays unplanned makes DrawCamera emit the item whole.
    itemPieces_.assign(items_.size(), Pieces{});
    pieces_.Clear();
    if (!trimOverdraw || rendererName() == "software") return;
    cover_.Reset(width, height);
    for (size_t i = items_.size(); i-- > 0;) {
        const DrawItem& item = items_[i];
        // Glows are neither cut nor counted as cover, since what lies under them shows through.
        if (item.kind != kRendererItem) continue;
        overdraw::Quad quad;
        const Sprite* sprite = nullptr;
        if (!static_cast<const Renderer*>(item.source)->SpriteQuad(view_, quad.corners, sprite) || !sprite ||
            !sprite->texture)
            continue;
        const overdraw::Outline* outline =
            OutlineOf(*sprite->texture, sprite->rectX, sprite->rectY, sprite->rectWidth, sprite->rectHeight);
        if (!outline) continue;
        // Texels of no alpha change nothing when alpha blended or added; under an opaque texel
        // that alpha blending draws at full alpha nothing shows.
        const bool trimClear = item.blending == Blending::Alpha || item.blending == Blending::Additive;
        // Only the first corner's alpha is read, so it has to hold for the whole quad. It must
        // round to exactly 255: an alpha of 0.998 gives 254 and hides nothing.
        const bool opaque = item.blending == Blending::Alpha && quad.corners[0].a == 255;
        Pieces& p = itemPieces_[i];
        // The starts are noted before Emit appends, so the counts are simply the growth. Planned
        // with zero counts draws nothing, while not planned draws the item whole.
        p.firstVertex = pieces_.vertices.size();
        p.firstIndex = pieces_.indices.size();
        const Texture& texture = *sprite->texture;
        if (!overdraw::Emit(quad, texture.width, texture.height, *outline, trimClear, opaque, cover_, pieces_)) continue;
        p.vertexCount = pieces_.vertices.size() - p.firstVertex;
        p.indexCount = pieces_.indices.size() - p.firstIndex;
        p.planned = true;
    }
}

// Appends to the current batch, so texture and blending must already be chosen. It trims clear
// texels only and neither reads nor adds cover. On false the quad has not been handled here.
bool Drawer::TrimmedQuad(const Texture& texture, const Vector2 corners[4], float scale, float outputHeight, Vector4 uv,
                         Color color, Blending blending) {
    if (!trimOverdraw || (blending != Blending::Alpha && blending != Blending::Additive) ||
        rendererName() == "software")
        return false;
    const float tw = static_cast<float>(texture.width), th = static_cast<float>(texture.height);
    // Rounding absorbs float error, as OutlineOf accepts whole texels only: a third of a 96-texel
    // width becomes exactly 32.
    const float x0 = std::round(uv.x * tw), y0 = std::round(uv.y * th), x1 = std::round(uv.z * tw),
                y1 = std::round(uv.w * th);
    const overdraw::Outline* outline = OutlineOf(texture, x0, y0, x1 - x0, y1 - y0);
    if (!outline) return false;
    overdraw::Quad quad;
    // The corners are expected from the bottom left, as in EmitGlow, with y up. The flip below
    // turns y = 100 at scale 2 on a 2160-pixel output into 1960.
    const float u[4] = {uv.x, uv.z, uv.z, uv.x}, v[4] = {uv.w, uv.w, uv.y, uv.y};
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {corners[i].x * scale, outputHeight - corners[i].y * scale, ColorByte(color.r),
                           ColorByte(color.g), ColorByte(color.b), ColorByte(color.a), u[i], v[i]};
    return overdraw::Emit(quad, texture.width, texture.height, *outline, true, false, noCover_, batch_);
}

// Returns null when the area is not in whole texels, has no slices or has changed too often. The
// pointer leads into the cache, which a later call may empty, so use it before asking again.
const overdraw::Outline* Drawer::OutlineOf(const Texture& t, float fx, float fy, float fw, float fh) {
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const int w = static_cast<int>(fw), h = static_cast<int>(fh);
    if (static_cast<float>(x) != fx || static_cast<float>(y) != fy || static_cast<float>(w) != fw ||
        static_cast<float>(h) != fh)
        return nullptr;
    // Emptying the whole cache bounds its size; it also forgets how often each area was traced.
    if (outlines_.size() > 4096) outlines_.clear();
    OutlineEntry& e = outlines_[{t.id, x, y, w, h}];
    if (e.traced == 0 || e.revision != t.revision) {
        // Tracing is given up for pixels that keep changing: three revisions are traced, a fourth
        // gets null. An area that settles after its third trace keeps that outline.
        if (e.traced >= 3) return nullptr;
        e.outline = overdraw::Trace(t, x, y, w, h);
        e.revision = t.revision;
        ++e.traced;
    }
    return e.outline.slices.empty() ? nullptr : &e.outline;
}

}  // namespace host
