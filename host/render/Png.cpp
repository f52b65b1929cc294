// PNG bytes and files of images.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/render/Drawer.h"

namespace host {
namespace {

// An SDL stream that appends to a byte vector.
struct VectorStream {
    // Not owned: the vector must outlive the stream.
    std::vector<uint8_t>* out;
    // Kept apart from the vector's size so that a writer can seek back and overwrite earlier
    // bytes.
    Sint64 pos = 0;
};

// Returns null if SDL cannot allocate the stream. Otherwise the caller must see that it is closed,
// which frees both the state and the stream but leaves the vector with its bytes.
SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The callbacks are plain function pointers and cannot capture, so their state travels in this
    // field.
    rw->hidden.unknown.data1 = new VectorStream{&out};
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return static_cast<Sint64>(static_cast<VectorStream*>(c->hidden.unknown.data1)->out->size());
    };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto* st = static_cast<VectorStream*>(c->hidden.unknown.data1);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? st->pos : static_cast<Sint64>(st->out->size());
        // A target before the start fails and leaves the position unchanged. One past the end is
        // accepted, and the vector grows at the next write.
        if (base + offset < 0) return -1;
        st->pos = base + offset;
        return st->pos;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        auto* st = static_cast<VectorStream*>(c->hidden.unknown.data1);
        const size_t bytes = size * n, at = static_cast<size_t>(st->pos);
        // Grows but never shrinks: 4 bytes written at position 8 of a 10-byte vector make it 12,
        // while the same write at 0 leaves it at 10. A gap left by seeking past the end is filled
        // with zeros.
        if (st->out->size() < at + bytes) st->out->resize(at + bytes);
        std::copy_n(static_cast<const uint8_t*>(p), bytes, st->out->data() + at);
        st->pos += static_cast<Sint64>(bytes);
        // SDL expects the number of objects, not bytes.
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
    // Returns an empty vector as the sign of failure. A 2 x 2 image needs 16 bytes; the casts come
    // before the multiplication so that large sizes do not overflow int.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    // The surface borrows the pixels without copying, so the image must stay alive until the
    // surface is freed. The cast is there because SDL takes a non-const pointer.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return out;
    SDL_RWops* rw = VectorWriter(out);
    // The 1 hands the stream over to SDL_image, which closes it on success and on failure.
    int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    // Discards a partly written image, so callers need only test for empty.
    if (rc != 0) out.clear();
    return out;
}

std::shared_ptr<Texture> Capture::DecodePng(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // The 1 again makes SDL_image close the stream, even when loading fails.
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!s) return nullptr;
    // Files may hold palettes, grey or no alpha; converting gives four bytes per pixel in R, G, B,
    // A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    t->rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    // Copied row by row, because a surface may pad its rows (pitch) while the texture's are packed
    // tightly.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4, t->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return t;
}

bool Capture::WritePng(const Texture& image, const std::string& path) {
    // Encoding comes first, so a failure here leaves an existing file at the path untouched.
    std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        Log::Error("[Capture] Could not encode the image for " + path + ".");
        return false;
    }
    // Written beside the file first and renamed over it, so that a reader never sees half a file.
    std::string error;
    // The length is passed explicitly, since PNG data contains zero bytes that would end a C
    // string.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileAtomically(path, data, error)) {
        Log::Error("[Capture] Could not write " + path + ": " + error + ".");
        return false;
    }
    return true;
}

}  // namespace host
