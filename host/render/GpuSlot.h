// The link between a host image (texture, render target) and its copy on the drawing device.
// The drawer fills the slot on first use; the slot frees the device copy when the image goes,
// and a slot made by a drawer that has since closed reads as empty.
#pragma once

#include <cstdint>

namespace host::detail {

struct GpuSlot {
    void* handle = nullptr;   // the device texture
    uint32_t owner = 0;       // generation of the drawer that made it
    uint64_t revision = 0;    // revision of the pixels it holds
    int width = 0, height = 0;
    // Where the drawer's shared atlas holds a copy (small images drawn together in one call).
    int atlasPage = -1;
    int atlasX = 0, atlasY = 0;  // the place's corner in the page (border included)
    int atlasWidth = 0, atlasHeight = 0;  // the image size the place was made for
    uint32_t atlasEpoch = 0;     // the atlas's filling the place belongs to
    uint64_t atlasRevision = 0;  // revision of the pixels copied there
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;

    GpuSlot() = default;
    GpuSlot(const GpuSlot&) = delete;
    GpuSlot& operator=(const GpuSlot&) = delete;
    ~GpuSlot() { Free(); }
    // Frees the device copy if its drawer is still open.
    void Free();
};

// Set by the open drawer: its generation and how it frees a device texture.
extern uint32_t g_gpuGeneration;
extern void (*g_gpuFree)(void* handle);

inline void GpuSlot::Free() {
    if (handle && owner == g_gpuGeneration && g_gpuFree) g_gpuFree(handle);
    handle = nullptr;
    owner = 0;
    revision = 0;
}

}  // namespace host::detail
