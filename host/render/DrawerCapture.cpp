// Captures: copying and reading render targets and the window, and the picture as an image.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>

#include "host/core/Log.h"
#include "host/render/DrawerDevice.h"
#include "host/render/Screen.h"

namespace host {

// Stretches all of `src` over all of `dst` with one device copy. The blend mode, tints and filter
// are set again for each copy because they stay on the device texture from its last use. The
// caller's render target is put back whether or not the copy works, so this can run in the middle
// of other drawing. False when there is no device or either target has no device texture.
bool Drawer::Copy(RenderTarget& src, RenderTarget& dst) {
    SDL_Renderer* r = R(Device());
    if (!r) return false;
    SDL_Texture* s = T(TargetHandle(src));
    SDL_Texture* d = T(TargetHandle(dst));
    if (!s || !d) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, d);
    // A clip rectangle still in force would cut the copy down to part of `dst`.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetTextureScaleMode(s, src.filter() == TextureFilter::Bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // No blending: the source's alpha replaces what `dst` held instead of mixing with it.
    SDL_SetTextureBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(s, 255, 255, 255);
    SDL_SetTextureAlphaMod(s, 255);
    int rc = SDL_RenderCopy(r, s, nullptr, nullptr);
    SDL_SetRenderTarget(r, previous);
    if (rc != 0) Log::Error(std::string("[Render] Could not copy a render target: ") + SDL_GetError());
    return rc == 0;
}

// The rectangle must lie wholly inside the picture: a request that sticks out is logged and
// refused, not cropped. An empty size gives nullptr without a log line.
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
        // SDL reports the output size of whatever is being drawn to, so the window has to be made
        // the target while its size is asked for.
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
    // A null `s` selects the window here.
    SDL_SetRenderTarget(r, s);
    SDL_Rect rect{x, y, width, height};
    // The rows are packed without padding, `width * 4` bytes each, which is the layout the resize
    // above made room for.
    int rc = SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGBA32, image->rgba.data(), width * 4);
    SDL_SetRenderTarget(r, previous);
    if (rc != 0) {
        Log::Error(std::string("[Render] Could not read pixels: ") + SDL_GetError());
        return nullptr;
    }
    return image;
}

// Multisampling. Each pixel's colour is the average of `samples` pictures drawn with the pixel
// sampled at the standard positions (sixteenths of a pixel from its centre, as graphics devices
// place their 2, 4 and 8 samples); edges that cross a pixel take the share of it they cover.
// The pictures are summed on the CPU and the average is put into the target. The software
// renderer places corners on whole pixels, so offsets within a pixel would change nothing there:
// it draws once at a whole multiple of the size and averages blocks of that many pixels.
namespace {

struct SamplePosition {
    int x, y;
};
// The offsets of each table add up to zero on both axes, so averaging softens edges without
// shifting the picture. All stay within 7 sixteenths of the centre, inside the pixel.
constexpr SamplePosition kSamples2[] = {{4, 4}, {-4, -4}};
constexpr SamplePosition kSamples4[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr SamplePosition kSamples8[] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

}  // namespace

// Draws the camera several times or once enlarged, adds the pictures up in `sums`, divides by
// `passes` and copies the result over the target. Each exit after the first drawing restores the
// caller's render target. After a failure the target may hold a single unaveraged picture.
bool Drawer::RenderCameraMultisampled(const Camera& camera, RenderTarget& target, int samples) {
    SDL_Renderer* r = R(Device());
    SDL_Texture* t = T(TargetHandle(target));
    if (!r || !t) return false;
    const int w = target.width(), h = target.height();
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    // At most 9 pictures of 8-bit channels: 16 bits hold the sums.
    std::vector<uint16_t> sums(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    int passes = 0;
    auto draw = [&](RenderTarget& into) {
        SDL_Texture* handle = T(TargetHandle(into));
        if (!handle) return false;
        SDL_SetRenderTarget(r, handle);
        SDL_RenderSetClipRect(r, nullptr);
        DrawCamera(camera, into.width(), into.height());
        return true;
    };
    if (rendererName() == "software") {
        // A block of k x k pixels for each: k = 2 for 2 and 4 samples, 3 for 8, less when the
        // larger picture would not fit kMaxSupersampledPixels.
        int k = samples >= 8 ? 3 : 2;
        while (k > 1 && int64_t{w} * k * int64_t{h} * k > kMaxSupersampledPixels) --k;
        // With no room to enlarge, the camera is drawn straight into the target, without
        // averaging.
        if (k == 1) {
            const bool ok = draw(target);
            SDL_SetRenderTarget(r, previous);
            return ok;
        }
        RenderTargetDesc desc = target.desc();
        desc.width = w * k;
        desc.height = h * k;
        // The enlarged target takes the other settings of the original but asks for one sample,
        // since the extra pixels already do that work.
        desc.antiAliasing = 1;
        auto big = RenderTarget::Create(desc);
        if (!draw(*big)) {
            SDL_SetRenderTarget(r, previous);
            return false;
        }
        std::shared_ptr<Texture> picture = ReadPixels(big.get(), 0, 0, big->width(), big->height());
        big->Release();
        if (!picture) {
            SDL_SetRenderTarget(r, previous);
            return false;
        }
        const size_t bw = static_cast<size_t>(big->width());
        for (size_t y = 0; y < static_cast<size_t>(h) * static_cast<size_t>(k); ++y)
            for (size_t x = 0; x < bw; ++x) {
                const uint8_t* p = picture->rgba.data() + (y * bw + x) * 4;
                // Integer division finds the target pixel of a block: with k = 2, enlarged pixel
                // (5, 3) adds to target pixel (2, 1).
                uint16_t* s = sums.data() + ((y / static_cast<size_t>(k)) * static_cast<size_t>(w) + x / static_cast<size_t>(k)) * 4;
                for (int c = 0; c < 4; ++c) s[c] = static_cast<uint16_t>(s[c] + p[c]);
            }
        passes = k * k;
    } else {
        const SamplePosition* positions = samples >= 8 ? kSamples8 : samples >= 4 ? kSamples4 : kSamples2;
        // `count` uses the same thresholds as the table choice above, so the loop stays inside the
        // table; a request for 3 samples draws 2.
        const int count = samples >= 8 ? 8 : samples >= 4 ? 4 : 2;
        for (int i = 0; i < count; ++i) {
            // Flush subtracts this offset from the vertices, so 4 becomes a shift of -0.25 pixel.
            // It must stay set until the camera's batches are flushed, and is zeroed before
            // anything else is drawn.
            sampleX_ = static_cast<float>(positions[i].x) / 16.0f;
            sampleY_ = static_cast<float>(positions[i].y) / 16.0f;
            const bool drawn = draw(target);
            sampleX_ = sampleY_ = 0.0f;
            // Each pass reuses the target itself, so its picture has to be read back before the
            // next pass draws over it.
            std::shared_ptr<Texture> picture = drawn ? ReadPixels(&target, 0, 0, w, h) : nullptr;
            if (!picture) {
                SDL_SetRenderTarget(r, previous);
                return false;
            }
            for (size_t j = 0; j < sums.size(); ++j) sums[j] = static_cast<uint16_t>(sums[j] + picture->rgba[j]);
        }
        passes = count;
    }
    // The average, into the target.
    auto average = std::make_shared<Texture>();
    average->width = w;
    average->height = h;
    average->smooth = false;
    average->rgba.resize(sums.size());
    // Adding half the divisor rounds to nearest: four passes summing to 510 give (510 + 2) / 4 =
    // 128, where plain division would give 127.
    const uint32_t half = static_cast<uint32_t>(passes) / 2;
    for (size_t j = 0; j < sums.size(); ++j)
        average->rgba[j] = static_cast<uint8_t>((sums[j] + half) / static_cast<uint32_t>(passes));
    sums = {};
    SDL_Texture* upload = T(TextureHandle(average.get()));
    bool ok = upload != nullptr;
    if (ok) {
        SDL_SetRenderTarget(r, t);
        SDL_RenderSetClipRect(r, nullptr);
        // The target still holds the last drawing pass, so the average must replace it, alpha
        // included.
        SDL_SetTextureBlendMode(upload, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(upload, 255, 255, 255);
        SDL_SetTextureAlphaMod(upload, 255);
        ok = SDL_RenderCopy(r, upload, nullptr, nullptr) == 0;
        if (!ok) Log::Error(std::string("[Render] Could not put the multisampled picture into its target: ") + SDL_GetError());
    }
    SDL_SetRenderTarget(r, previous);
    return ok;
}

// A `superSize` below 1 counts as 1. The same factor goes to the target's size and to the layout
// scale, so an 800 x 600 screen at 2 gives the same picture at 1600 x 1200.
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

// Returns nullptr, not a smaller image, when the requested size exceeds the active target or
// window.
std::shared_ptr<Texture> Capture::ReadActive(int width, int height) {
    return Drawer::Current().ReadPixels(RenderTarget::Active(), 0, 0, width, height);
}
}  // namespace host
