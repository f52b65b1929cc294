// Captures: copying and reading render targets and the window, and the picture as an image.
#include <algorithm>
#include <string>

#include "host/core/Log.h"
#include "host/render/DrawerDevice.h"
#include "host/render/Screen.h"

namespace host {

// Stretches the whole of src over the whole of dst, so the two may differ in size; src's own
// filter decides how it is sampled. Returns false when there is no device, a handle cannot be made
// or SDL reports an error.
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
    // These settings stay on a texture between calls. Without blending and with colour and alpha
    // factors of 255, the pixels of src replace those of dst, alpha included, instead of mixing
    // with them.
    SDL_SetTextureBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(s, 255, 255, 255);
    SDL_SetTextureAlphaMod(s, 255);
    int rc = SDL_RenderCopy(r, s, nullptr, nullptr);
    SDL_SetRenderTarget(r, previous);
    if (rc != 0) Log::Error(std::string("[Render] Could not copy a render target: ") + SDL_GetError());
    return rc == 0;
}

// Returns a new image, or null on failure. A null src reads the window.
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
        // While a target is bound SDL reports that target's size, so it is unbound to get the
        // window's and bound again afterwards.
        SDL_SetRenderTarget(r, nullptr);
        SDL_GetRendererOutputSize(r, &w, &h);
        SDL_SetRenderTarget(r, previous);
    }
    // The rectangle must lie wholly inside; it is not clipped. With x = 10, a width of 100 in a
    // picture 100 wide ends at 110 and is refused.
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
    // For the window s is still null, which SDL takes as the window itself.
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


std::shared_ptr<Texture> Capture::Screen(int superSize) {
    Drawer& d = Drawer::Current();
    if (!d.Ready()) return nullptr;
    // Factors below 1 count as 1. A factor of 2 on an 800 x 600 screen draws a 1600 x 1200
    // picture, and the same factor goes to RenderFrame as its scale.
    superSize = std::max(1, superSize);
    auto target = RenderTarget::Create(host::Screen::Width() * superSize, host::Screen::Height() * superSize, 24);
    if (!d.RenderFrame(target.get(), static_cast<float>(superSize))) return nullptr;
    return d.ReadPixels(target.get(), 0, 0, target->width(), target->height());
}

bool Capture::RenderCamera(const Camera& camera, RenderTarget& target) {
    return Drawer::Current().RenderCamera(camera, target);
}

bool Capture::Copy(RenderTarget& src, RenderTarget& dst) { return Drawer::Current().Copy(src, dst); }

// Reads from the corner 0, 0; a size larger than the picture gives null, as ReadPixels does not
// clip.
std::shared_ptr<Texture> Capture::ReadActive(int width, int height) {
    return Drawer::Current().ReadPixels(RenderTarget::Active(), 0, 0, width, height);
}
}  // namespace host
