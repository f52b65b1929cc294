// Render targets: pictures of a given size that cameras draw into instead of the screen, and
// that can be copied (scaled) and read back. The device copy is made on first use and freed
// by Release() or when the target goes.
//
// The drawer paints in painter's order without a depth buffer, so `depthBits` is kept as asked
// (callers read it back) but changes nothing in the picture. `antiAliasing` of 2, 4 or 8 is
// honoured when a camera is drawn into the target (Drawer::RenderCamera): each pixel averages
// that many samples.
#pragma once

#include <memory>

#include "host/render/GpuSlot.h"

namespace host {

enum class TextureFilter { Point = 0, Bilinear = 1 };

struct RenderTargetDesc {
    int width = 256;
    int height = 256;
    int depthBits = 24;    // 0, 16, 24 or 32
    int antiAliasing = 1;  // samples per pixel: 1, 2, 4 or 8
    bool mipMaps = false;
    TextureFilter filter = TextureFilter::Bilinear;
};

class RenderTarget {
public:
    // Sizes below 1 become 1; a sample count other than 1, 2, 4 or 8 becomes 1; depth bits
    // other than 0, 16, 24 or 32 become 24.
    static std::shared_ptr<RenderTarget> Create(RenderTargetDesc desc);
    static std::shared_ptr<RenderTarget> Create(int width, int height, int depthBits = 24) {
        RenderTargetDesc d;
        d.width = width;
        d.height = height;
        d.depthBits = depthBits;
        return Create(d);
    }

    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    const RenderTargetDesc& desc() const { return desc_; }
    TextureFilter filter() const { return desc_.filter; }
    void SetFilter(TextureFilter f) { desc_.filter = f; }

    // Frees the device copy; the next use makes a fresh (cleared) one.
    void Release() { gpu.Free(); }
    bool created() const { return gpu.handle != nullptr; }

    // The target reads and copies go to when none is named; nullptr is the screen.
    static RenderTarget* Active();
    static void SetActive(RenderTarget* target);

    // The drawer's device copy.
    mutable detail::GpuSlot gpu;

private:
    RenderTargetDesc desc_;
};

}  // namespace host

#include "host/core/Reflection.h"
HOST_ENUM(host::TextureFilter, "TextureFilter", {"Point", 0}, {"Bilinear", 1})
