// What the drawer's source files share: the device handles as SDL types and the cached text
// picture. Only the drawer's own files include this.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "host/render/Drawer.h"
#include "host/render/GpuSlot.h"

namespace host {

inline SDL_Renderer* R(void* p) { return static_cast<SDL_Renderer*>(p); }
inline SDL_Texture* T(void* p) { return static_cast<SDL_Texture*>(p); }

struct Drawer::TextEntry {
    detail::GpuSlot slot;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
};

}  // namespace host
