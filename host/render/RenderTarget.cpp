/*
 * Builds render targets from descriptions whose values are first brought into the supported set,
 * and keeps one file-wide pointer to the active target.
 */
#include "host/render/RenderTarget.h"

namespace host {
namespace {
RenderTarget* g_active = nullptr;
}  // namespace

namespace detail {
uint32_t g_gpuGeneration = 0;
void (*g_gpuFree)(void* handle) = nullptr;
}  // namespace detail

std::shared_ptr<RenderTarget> RenderTarget::Create(RenderTargetDesc desc) {
    auto t = std::make_shared<RenderTarget>();
    desc.width = desc.width < 1 ? 1 : desc.width;
    desc.height = desc.height < 1 ? 1 : desc.height;
    if (desc.antiAliasing != 1 && desc.antiAliasing != 2 && desc.antiAliasing != 4 && desc.antiAliasing != 8)
        desc.antiAliasing = 1;
    if (desc.depthBits != 0 && desc.depthBits != 16 && desc.depthBits != 24 && desc.depthBits != 32)
        desc.depthBits = 24;
    t->desc_ = desc;
    return t;
}

RenderTarget::~RenderTarget() {
    // The pointer does not own its target, so a dying target has to withdraw itself; otherwise
    // Active() would return a dangling pointer.
    if (g_active == this) g_active = nullptr;
}

RenderTarget* RenderTarget::Active() { return g_active; }
void RenderTarget::SetActive(RenderTarget* target) { g_active = target; }

}  // namespace host
