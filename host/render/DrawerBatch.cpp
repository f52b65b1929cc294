// Batching: triangles of one device texture and one blending go to the device in one call.
#include <cstddef>

#include "host/render/DrawerDevice.h"

namespace host {

// Flush hands the batch to SDL by casting DrawVertex pointers to SDL_Vertex, so the size and the
// places of colour and texture coordinates must match; otherwise the build stops here.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_BlendMode ToSdl(Blending b) {
    switch (b) {
        case Blending::Opaque: return SDL_BLENDMODE_NONE;
        case Blending::Alpha: return SDL_BLENDMODE_BLEND;
        case Blending::Additive: return SDL_BLENDMODE_ADD;
        case Blending::Multiply: return SDL_BLENDMODE_MOD;
        case Blending::Premultiplied:
            // The source colour already carries its alpha, so it is added whole: 0.5 at alpha 0.5
            // over 1.0 gives 0.5 + 1.0 x 0.5 = 1.0.
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

void Drawer::Use(void* texture, Blending blending) {
    if (texture == batchTexture_ && blending == batchBlending_) return;
    // Flush draws with the stored texture and blending, so it has to run before they are replaced.
    Flush();
    batchTexture_ = texture;
    batchBlending_ = blending;
}

void Drawer::Flush() {
    // Triangles gathered without a texture are discarded here, not kept for the next one.
    if (batch_.indices.empty() || !batchTexture_) {
        batch_.Clear();
        return;
    }
    SDL_Renderer* r = R(Device());
    // A renderer may refuse a custom blend mode; plain alpha blending then stands in.
    if (SDL_SetTextureBlendMode(T(batchTexture_), ToSdl(batchBlending_)) != 0)
        SDL_SetTextureBlendMode(T(batchTexture_), SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, T(batchTexture_), reinterpret_cast<const SDL_Vertex*>(batch_.vertices.data()),
                       static_cast<int>(batch_.vertices.size()), batch_.indices.data(),
                       static_cast<int>(batch_.indices.size()));
    ++drawCalls_;
    triangles_ += static_cast<int>(batch_.indices.size() / 3);
    batch_.Clear();
}

}  // namespace host
