#include "host/render/Drawer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Renderer.h"
#include "host/render/Screen.h"
#include "host/render/Window.h"

namespace host {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Text pictures not drawn for this many pictures are dropped.
constexpr uint64_t kTextKeepFrames = 120;
// The atlas: pages of this size; images up to kAtlasMaxSide on a side go in, each with a border
// of its own edge pixels so that smooth sampling never reaches a neighbour.
constexpr int kAtlasSize = 2048;
constexpr int kAtlasMaxSide = 256;
constexpr int kAtlasPad = 2;
constexpr size_t kAtlasPages = 4;

enum ItemKind { kRendererItem = 0, kLightItem = 1 };

SDL_Renderer* R(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* T(void* p) { return static_cast<SDL_Texture*>(p); }

SDL_BlendMode ToSdl(Blending b) {
    switch (b) {
        case Blending::Opaque: return SDL_BLENDMODE_NONE;
        case Blending::Alpha: return SDL_BLENDMODE_BLEND;
        case Blending::Additive: return SDL_BLENDMODE_ADD;
        case Blending::Multiply: return SDL_BLENDMODE_MOD;
        case Blending::Premultiplied:
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

// The glow of a light: a camera-facing square of the soft dot, drawn additively.
void EmitGlow(const RenderView& view, const Light& light, DrawBatch& batch) {
    float radius = light.glowRadius();
    Vector3 centre = light.transform().position();
    Color c = light.glowColor();
    Vector3 r = view.right * radius, u = view.up * radius;
    const Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
    float x[4], y[4];
    for (int i = 0; i < 4; ++i)
        if (!view.Project(view.viewProjection, corners[i], x[i], y[i])) return;
    int a = batch.Add(x[0], y[0], c, 0, 1);
    int b = batch.Add(x[1], y[1], c, 1, 1);
    int d = batch.Add(x[2], y[2], c, 1, 0);
    int e = batch.Add(x[3], y[3], c, 0, 0);
    batch.Quad(a, b, d, e);
}

}  // namespace

struct Drawer::TextEntry {
    detail::GpuSlot slot;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
};

Drawer::Drawer(Engine& engine) : engine_(engine), painter_(*this) {
    engine_.Service<Window>();  // made first, so that it outlives the drawer
    white_ = Texture::Make(1, 1, Color::White());
    white_->SetName("White");
}

Drawer::~Drawer() {
    texts_.clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(font));
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

Drawer& Drawer::Current() { return Engine::Current().Service<Drawer>(); }

bool Drawer::Ready() { return Device() != nullptr; }

const std::string& Drawer::rendererName() const { return engine_.Service<Window>().rendererName(); }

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
    ++atlasEpoch_;
    batch_.Clear();
    batchTexture_ = nullptr;
}

void Drawer::AddScreenLayer(ScreenLayer* layer, int order) {
    RemoveScreenLayer(layer);
    layers_.push_back({layer, order});
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
}

void Drawer::RemoveScreenLayer(ScreenLayer* layer) {
    std::erase_if(layers_, [&](const Layer& l) { return l.layer == layer; });
}

// ---- device textures ----

void* Drawer::TextureHandle(const Texture* texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        texture = white_.get();
    detail::GpuSlot& slot = texture->gpu;
    SDL_Renderer* r = R(Device());
    if (!r) return nullptr;
    const bool valid = slot.handle && slot.owner == generation_;
    if (valid && slot.revision == texture->revision) return slot.handle;
    if (!valid || slot.width != texture->width || slot.height != texture->height) {
        if (valid) slot.Free();
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width,
                                           texture->height);
        if (!t) {
            Log::Error(std::string("[Render] Could not make a texture: ") + SDL_GetError());
            return texture == white_.get() ? nullptr : TextureHandle(nullptr);
        }
        SDL_SetTextureScaleMode(t, texture->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        slot.handle = t;
        slot.owner = generation_;
        slot.width = texture->width;
        slot.height = texture->height;
    }
    SDL_UpdateTexture(T(slot.handle), nullptr, texture->rgba.data(), texture->width * 4);
    slot.revision = texture->revision;
    return slot.handle;
}

bool Drawer::PlaceInAtlas(const Texture& texture, detail::GpuSlot& slot) {
    SDL_Renderer* r = R(Device());
    const int w = texture.width + 2 * kAtlasPad, h = texture.height + 2 * kAtlasPad;
    auto fits = [&](const AtlasPage& p, int& x, int& y, bool& newShelf) {
        newShelf = p.cursorX + w > kAtlasSize;
        x = newShelf ? 0 : p.cursorX;
        y = newShelf ? p.shelfY + p.shelfHeight : p.shelfY;
        return y + h <= kAtlasSize;
    };
    int page = -1, x = 0, y = 0;
    bool newShelf = false;
    for (size_t i = 0; i < atlas_.size() && page < 0; ++i)
        if (fits(atlas_[i], x, y, newShelf)) page = static_cast<int>(i);
    if (page < 0 && atlas_.size() < kAtlasPages) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kAtlasSize, kAtlasSize);
        if (!t) return false;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        atlas_.push_back({t, 0, 0, 0});
        page = static_cast<int>(atlas_.size()) - 1;
        fits(atlas_.back(), x, y, newShelf);
    }
    if (page < 0) {
        // Every page is full: start filling them again. What was drawn from them so far is
        // drawn; images find new places as they are next used.
        Flush();
        ++atlasEpoch_;
        for (AtlasPage& p : atlas_) p.cursorX = p.shelfY = p.shelfHeight = 0;
        page = 0;
        fits(atlas_[0], x, y, newShelf);
    }
    AtlasPage& p = atlas_[static_cast<size_t>(page)];
    if (newShelf) {
        p.shelfY += p.shelfHeight;
        p.shelfHeight = 0;
    }
    p.cursorX = x + w;
    p.shelfHeight = std::max(p.shelfHeight, h);
    slot.atlasPage = page;
    slot.atlasEpoch = atlasEpoch_;
    slot.atlasRevision = 0;  // nothing copied yet
    slot.atlasX = x;
    slot.atlasY = y;
    slot.atlasWidth = texture.width;
    slot.atlasHeight = texture.height;
    return true;
}

Drawer::Source Drawer::Resolve(const Texture* texture, bool mayAtlas) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        texture = white_.get();
    Source out;
    const bool fits = mayAtlas && texture->smooth && texture->width <= kAtlasMaxSide && texture->height <= kAtlasMaxSide;
    if (!fits) {
        out.texture = TextureHandle(texture);
        return out;
    }
    if (!Device()) return out;
    detail::GpuSlot& slot = texture->gpu;
    const bool placed = slot.atlasPage >= 0 && slot.atlasEpoch == atlasEpoch_ &&
                        static_cast<size_t>(slot.atlasPage) < atlas_.size() && slot.atlasWidth == texture->width &&
                        slot.atlasHeight == texture->height;
    if (!placed && !PlaceInAtlas(*texture, slot)) {
        out.texture = TextureHandle(texture);
        return out;
    }
    const AtlasPage& page = atlas_[static_cast<size_t>(slot.atlasPage)];
    if (slot.atlasRevision != texture->revision) {
        const int x = slot.atlasX, y = slot.atlasY;
        const int w = texture->width, h = texture->height;
        const int pw = w + 2 * kAtlasPad, ph = h + 2 * kAtlasPad;
        atlasScratch_.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4);
        for (int yy = 0; yy < ph; ++yy) {
            const int sy = Clamp(yy - kAtlasPad, 0, h - 1);
            for (int xx = 0; xx < pw; ++xx) {
                const int sx = Clamp(xx - kAtlasPad, 0, w - 1);
                std::copy_n(texture->rgba.data() + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4, 4,
                            atlasScratch_.data() + (static_cast<size_t>(yy) * static_cast<size_t>(pw) + static_cast<size_t>(xx)) * 4);
            }
        }
        // New pixels in a place already drawn from: what is batched must be drawn first. A
        // fresh place is not in the batch yet.
        if (slot.atlasRevision != 0 && batchTexture_ == page.texture) Flush();
        SDL_Rect rect{x, y, pw, ph};
        SDL_UpdateTexture(T(page.texture), &rect, atlasScratch_.data(), pw * 4);
        slot.u0 = static_cast<float>(x + kAtlasPad) / kAtlasSize;
        slot.v0 = static_cast<float>(y + kAtlasPad) / kAtlasSize;
        slot.u1 = static_cast<float>(x + kAtlasPad + w) / kAtlasSize;
        slot.v1 = static_cast<float>(y + kAtlasPad + h) / kAtlasSize;
        slot.atlasRevision = texture->revision;
    }
    out.texture = page.texture;
    out.atlased = true;
    out.u0 = slot.u0;
    out.v0 = slot.v0;
    out.u1 = slot.u1;
    out.v1 = slot.v1;
    return out;
}

void* Drawer::TargetHandle(RenderTarget& target) {
    detail::GpuSlot& slot = target.gpu;
    SDL_Renderer* r = R(Device());
    if (!r) return nullptr;
    if (slot.handle && slot.owner == generation_ && slot.width == target.width() && slot.height == target.height())
        return slot.handle;
    if (slot.handle && slot.owner == generation_) slot.Free();
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, target.width(), target.height());
    if (!t) {
        Log::Error("[Render] Could not make a render target of " + std::to_string(target.width()) + " x " +
                   std::to_string(target.height()) + ": " + SDL_GetError());
        return nullptr;
    }
    slot.handle = t;
    slot.owner = generation_;
    slot.width = target.width();
    slot.height = target.height();
    // A fresh target starts transparent black.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, t);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
    return t;
}

// ---- batching ----

void Drawer::Use(void* texture, Blending blending) {
    if (texture == batchTexture_ && blending == batchBlending_) return;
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
    if (SDL_SetTextureBlendMode(T(batchTexture_), ToSdl(batchBlending_)) != 0)
        SDL_SetTextureBlendMode(T(batchTexture_), SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, T(batchTexture_), reinterpret_cast<const SDL_Vertex*>(batch_.vertices.data()),
                       static_cast<int>(batch_.vertices.size()), batch_.indices.data(),
                       static_cast<int>(batch_.indices.size()));
    ++drawCalls_;
    triangles_ += static_cast<int>(batch_.indices.size() / 3);
    batch_.Clear();
}

// ---- the picture ----

void Drawer::Draw() {
    Window& w = engine_.Service<Window>();
    if (!w.isOpen()) return;
    if (w.headless() && !drawEveryFrame) return;
    if (RenderFrame(nullptr, 1.0f) && !w.headless()) w.Present();
}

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
    drawCalls_ = 0;
    triangles_ = 0;

    // Cameras by depth; those with a target of their own draw into it first.
    cameras_.clear();
    engine_.ForEachOfType(Camera::StaticType(), false, [&](Component* c) {
        if (c->isActiveAndEnabled()) cameras_.push_back(static_cast<Camera*>(c));
    });
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->sequence() < b->sequence();
    });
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
    painter_.width_ = w;
    painter_.height_ = h;
    painter_.scale_ = scale > 0 ? scale : 1.0f;
    painter_.clips_.clear();
    outputHeight_ = h;
    for (const Layer& l : layers_) l.layer->PaintScreen(painter_);
    Flush();
    SDL_RenderSetClipRect(r, nullptr);
    painter_.clips_.clear();

    if (target) SDL_SetRenderTarget(r, nullptr);
    ++framesDrawn_;
    if (framesDrawn_ % 60 == 0) TrimTextCache();
    return true;
}

bool Drawer::RenderCamera(const Camera& camera, RenderTarget& target) {
    SDL_Renderer* r = R(Device());
    if (!r) return false;
    SDL_Texture* t = T(TargetHandle(target));
    if (!t) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, t);
    SDL_RenderSetClipRect(r, nullptr);
    DrawCamera(camera, target.width(), target.height());
    SDL_SetRenderTarget(r, previous);
    return true;
}

void Drawer::DrawCamera(const Camera& cam, int width, int height) {
    SDL_Renderer* r = R(Device());
    if (cam.clearMode == ClearMode::Color) {
        const Color bg = cam.backgroundColor;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), ColorByte(bg.a));
        SDL_RenderClear(r);
    }
    const Transform& t = cam.transform();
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
    std::sort(items_.begin(), items_.end());

    for (const DrawItem& item : items_) {
        const Source src = Resolve(item.texture, item.mayAtlas);
        if (!src.texture) continue;
        Use(src.texture, item.blending);
        const size_t first = batch_.vertices.size();
        if (item.kind == kRendererItem)
            static_cast<const Renderer*>(item.source)->EmitTriangles(view_, batch_);
        else
            EmitGlow(view_, *static_cast<const Light*>(item.source), batch_);
        src.Remap(batch_, first);
    }
    Flush();

    if (!layers_.empty()) {
        // The camera's screen points are in its pixel size; the output may be larger (a capture
        // at a whole factor).
        const int camWidth = cam.pixelWidth();
        painter_.width_ = width;
        painter_.height_ = height;
        painter_.scale_ = camWidth > 0 ? static_cast<float>(width) / static_cast<float>(camWidth) : 1.0f;
        painter_.clips_.clear();
        outputHeight_ = height;
        for (const Layer& l : layers_) l.layer->PaintWorld(cam, painter_);
        Flush();
        SDL_RenderSetClipRect(r, nullptr);
        painter_.clips_.clear();
    }
}

bool Drawer::Copy(RenderTarget& src, RenderTarget& dst) {
    SDL_Renderer* r = R(Device());
    if (!r) return false;
    SDL_Texture* s = T(TargetHandle(src));
    SDL_Texture* d = T(TargetHandle(dst));
    if (!s || !d) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, d);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetTextureScaleMode(s, src.filter() == TextureFilter::Bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(s, 255, 255, 255);
    SDL_SetTextureAlphaMod(s, 255);
    int rc = SDL_RenderCopy(r, s, nullptr, nullptr);
    SDL_SetRenderTarget(r, previous);
    if (rc != 0) Log::Error(std::string("[Render] Could not copy a render target: ") + SDL_GetError());
    return rc == 0;
}

std::shared_ptr<Texture> Drawer::ReadPixels(RenderTarget* src, int x, int y, int width, int height) {
    SDL_Renderer* r = R(Device());
    if (!r || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* s = nullptr;
    int w = 0, h = 0;
    if (src) {
        s = T(TargetHandle(*src));
        if (!s) return nullptr;
        w = src->width();
        h = src->height();
    } else {
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, nullptr);
        SDL_GetRendererOutputSize(r, &w, &h);
        SDL_SetRenderTarget(r, previous);
    }
    if (x < 0 || y < 0 || x + width > w || y + height > h) {
        Log::Error("[Render] Pixels read outside the picture (" + std::to_string(width) + " x " +
                   std::to_string(height) + " at " + std::to_string(x) + ", " + std::to_string(y) + " of " +
                   std::to_string(w) + " x " + std::to_string(h) + ").");
        return nullptr;
    }
    auto image = std::make_shared<Texture>();
    image->width = width;
    image->height = height;
    image->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, s);
    SDL_Rect rect{x, y, width, height};
    int rc = SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGBA32, image->rgba.data(), width * 4);
    SDL_SetRenderTarget(r, previous);
    if (rc != 0) {
        Log::Error(std::string("[Render] Could not read pixels: ") + SDL_GetError());
        return nullptr;
    }
    return image;
}

// ---- texts ----

void* Drawer::FontHandle(const Font* font, int pixelSize) {
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("[Render] Could not start text drawing: ") + TTF_GetError());
            return nullptr;
        }
        ttfReady_ = true;
    }
    const std::string file = font && !font->file.empty() ? font->file : kDefaultFontFile;
    std::string key = file + '#' + std::to_string(pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f && file != kDefaultFontFile) {
        Log::Warning("[Render] Could not open the font " + file + "; using the default font.");
        f = TTF_OpenFont(kDefaultFontFile, pixelSize);
    }
    if (!f) Log::Error(std::string("[Render] Could not open a font: ") + TTF_GetError());
    fonts_.emplace(std::move(key), f);  // a failure is remembered, so it is reported once
    return f;
}

Drawer::TextEntry* Drawer::TextTexture(std::string_view text, const Font* font, int pixelSize, int wrapPixels,
                                       TextAlign align) {
    textKey_.clear();
    textKey_.append(font && !font->file.empty() ? font->file : std::string_view(kDefaultFontFile));
    textKey_ += '#';
    textKey_ += std::to_string(pixelSize);
    textKey_ += '#';
    textKey_ += std::to_string(wrapPixels);
    textKey_ += '#';
    textKey_ += static_cast<char>('0' + static_cast<int>(align));
    textKey_.append(text);
    auto it = texts_.find(textKey_);
    if (it != texts_.end() && it->second->slot.owner == generation_) {
        it->second->lastUsed = framesDrawn_;
        return it->second.get();
    }
    auto* f = static_cast<TTF_Font*>(FontHandle(font, pixelSize));
    SDL_Renderer* r = R(Device());
    if (!f || !r) return nullptr;
    const std::string str(text);
    const SDL_Color white{255, 255, 255, 255};
    TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap width of 0 breaks lines only at line breaks.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, str.c_str(), white, static_cast<uint32_t>(std::max(0, wrapPixels)));
    auto entry = std::make_unique<TextEntry>();
    entry->lastUsed = framesDrawn_;
    if (surface) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
        entry->width = surface->w;
        entry->height = surface->h;
        SDL_FreeSurface(surface);
        if (t) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            entry->slot.handle = t;
            entry->slot.owner = generation_;
            entry->slot.width = entry->width;
            entry->slot.height = entry->height;
        }
    }
    TextEntry* raw = entry.get();
    texts_[textKey_] = std::move(entry);
    return raw;
}

void Drawer::TrimTextCache() {
    std::erase_if(texts_, [&](const auto& kv) { return framesDrawn_ - kv.second->lastUsed > kTextKeepFrames; });
}

// ---- the screen painter ----

void ScreenPainter::Quad(const Vector2 corners[4], const Texture* texture, Vector4 uv, Color color, Blending blending) {
    Drawer& d = drawer_;
    const Drawer::Source src = d.Resolve(texture, uv.x >= 0 && uv.y >= 0 && uv.z <= 1 && uv.w <= 1);
    if (!src.texture) return;
    d.Use(src.texture, blending);
    if (src.atlased)
        uv = {src.u0 + uv.x * (src.u1 - src.u0), src.v0 + uv.y * (src.v1 - src.v0), src.u0 + uv.z * (src.u1 - src.u0),
              src.v0 + uv.w * (src.v1 - src.v0)};
    const float h = static_cast<float>(height_);
    DrawBatch& b = d.batch_;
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
    const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth * scale_)) : 0;
    Drawer::TextEntry* e = drawer_.TextTexture(text, style.font, px, wrap, style.align);
    if (!e) return {};
    return {static_cast<float>(e->width) / scale_, static_cast<float>(e->height) / scale_};
}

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
    Flush();
    SDL_Renderer* r = R(Device());
    if (!clip) {
        SDL_RenderSetClipRect(r, nullptr);
        return;
    }
    const float s = painter_.scale_;
    SDL_Rect rect{static_cast<int>(std::floor(clip->x * s)),
                  static_cast<int>(std::floor(static_cast<float>(outputHeight_) - (clip->y + clip->height) * s)),
                  static_cast<int>(std::ceil(clip->width * s)), static_cast<int>(std::ceil(clip->height * s))};
    // An empty clip rectangle would mean "no clipping" to the device: clip to one pixel
    // outside the picture instead.
    if (rect.w <= 0 || rect.h <= 0) rect = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(r, &rect);
}

// ---- captures ----

std::shared_ptr<Texture> Capture::Screen(int superSize) {
    Drawer& d = Drawer::Current();
    if (!d.Ready()) return nullptr;
    superSize = std::max(1, superSize);
    auto target = RenderTarget::Create(host::Screen::Width() * superSize, host::Screen::Height() * superSize, 24);
    if (!d.RenderFrame(target.get(), static_cast<float>(superSize))) return nullptr;
    return d.ReadPixels(target.get(), 0, 0, target->width(), target->height());
}

bool Capture::RenderCamera(const Camera& camera, RenderTarget& target) {
    return Drawer::Current().RenderCamera(camera, target);
}

bool Capture::Copy(RenderTarget& src, RenderTarget& dst) { return Drawer::Current().Copy(src, dst); }

std::shared_ptr<Texture> Capture::ReadActive(int width, int height) {
    return Drawer::Current().ReadPixels(RenderTarget::Active(), 0, 0, width, height);
}

namespace {

// An SDL stream that appends to a byte vector.
struct VectorStream {
    std::vector<uint8_t>* out;
    Sint64 pos = 0;
};

SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new VectorStream{&out};
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return static_cast<Sint64>(static_cast<VectorStream*>(c->hidden.unknown.data1)->out->size());
    };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto* st = static_cast<VectorStream*>(c->hidden.unknown.data1);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? st->pos : static_cast<Sint64>(st->out->size());
        if (base + offset < 0) return -1;
        st->pos = base + offset;
        return st->pos;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        auto* st = static_cast<VectorStream*>(c->hidden.unknown.data1);
        const size_t bytes = size * n, at = static_cast<size_t>(st->pos);
        if (st->out->size() < at + bytes) st->out->resize(at + bytes);
        std::copy_n(static_cast<const uint8_t*>(p), bytes, st->out->data() + at);
        st->pos += static_cast<Sint64>(bytes);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        delete static_cast<VectorStream*>(c->hidden.unknown.data1);
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

std::vector<uint8_t> Capture::EncodePng(const Texture& image) {
    std::vector<uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return out;
    SDL_RWops* rw = VectorWriter(out);
    int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) out.clear();
    return out;
}

std::shared_ptr<Texture> Capture::DecodePng(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    t->rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4, t->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return t;
}

bool Capture::WritePng(const Texture& image, const std::string& path) {
    std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        Log::Error("[Capture] Could not encode the image for " + path + ".");
        return false;
    }
    // Written beside the file first and renamed over it, so that a reader never sees half a file.
    std::string error;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileAtomically(path, data, error)) {
        Log::Error("[Capture] Could not write " + path + ": " + error + ".");
        return false;
    }
    return true;
}

}  // namespace host
