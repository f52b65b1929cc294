// Device copies of images and render targets.
#include <string>

#include "host/core/Log.h"
#include "host/render/DrawerDevice.h"

namespace host {

// Uploads pixels only when the revision has changed. An image that is null, empty or short of
// pixels is drawn as white_: 4 x 4 needs 64 bytes.
void* Drawer::TextureHandle(const Texture* texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        texture = white_.get();
    detail::GpuSlot& slot = texture->gpu;
    SDL_Renderer* r = R(Device());
    if (!r) return nullptr;
    // A handle from another generation counts as absent: it is overwritten below, not freed
    // through this device.
    const bool valid = slot.handle && slot.owner == generation_;
    if (valid && slot.revision == texture->revision) return slot.handle;
    // A change of pixels alone keeps the device texture and just uploads into it; a change of size
    // needs a new one.
    if (!valid || slot.width != texture->width || slot.height != texture->height) {
        if (valid) slot.Free();
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width,
                                           texture->height);
        if (!t) {
            Log::Error(std::string("[Render] Could not make a texture: ") + SDL_GetError());
            // A failed image falls back to the white one. If white itself fails the result is
            // null, which also ends the recursion.
            return texture == white_.get() ? nullptr : TextureHandle(nullptr);
        }
        SDL_SetTextureScaleMode(t, texture->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        slot.handle = t;
        slot.owner = generation_;
        slot.width = texture->width;
        slot.height = texture->height;
    }
    SDL_UpdateTexture(T(slot.handle), nullptr, texture->rgba.data(), texture->width * 4);
    // Recorded after the upload, so that the next call with the same revision returns early.
    slot.revision = texture->revision;
    return slot.handle;
}


// Unlike an image, a target has no host pixels to upload, so no revision is compared. A change of
// size makes a new texture, and the old contents are lost.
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
    // SDL clears whatever is bound, so the new texture is bound for the clear and the caller's
    // target put back after it.
    SDL_SetRenderTarget(r, t);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
    return t;
}


}  // namespace host
