// The atlas: small smooth images share a few large device textures, so that sprites drawn
// one after another go to the device in one call.
#include <algorithm>

#include "host/render/DrawerDevice.h"

namespace host {
namespace {

// Pages of this size; images up to kAtlasMaxSide on a side go in, each with a border of its
// own edge pixels so that smooth sampling never reaches a neighbour.
constexpr int kAtlasSize = 2048;
constexpr int kAtlasMaxSide = 256;
constexpr int kAtlasPad = 2;
constexpr size_t kAtlasPages = 4;

}  // namespace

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
        atlasEpoch_ = NextAtlasEpoch();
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

}  // namespace host
