// Text pictures: fonts opened once per file and size, rasterised texts kept while they are
// drawn and dropped a while after.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <string>

#include "host/core/Log.h"
#include "host/render/DrawerDevice.h"

namespace host {
namespace {

constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Text pictures not drawn for this many pictures are dropped.
constexpr uint64_t kTextKeepFrames = 120;

}  // namespace

// Starts SDL_ttf on first use. A failed start leaves ttfReady_ false, so the next call tries
// again.
void* Drawer::FontHandle(const Font* font, int pixelSize) {
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("[Render] Could not start text drawing: ") + TTF_GetError());
            return nullptr;
        }
        ttfReady_ = true;
    }
    const std::string file = font && !font->file.empty() ? font->file : kDefaultFontFile;
    std::string key = file + '#' + std::to_string(pixelSize);
    auto it = fonts_.find(key);
    // This may return a remembered null, so callers must check the result.
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f && file != kDefaultFontFile) {
        Log::Warning("[Render] Could not open the font " + file + "; using the default font.");
        // The default font is stored under the key of the file asked for, so later calls find it
        // without trying the missing file again.
        f = TTF_OpenFont(kDefaultFontFile, pixelSize);
    }
    if (!f) Log::Error(std::string("[Render] Could not open a font: ") + TTF_GetError());
    fonts_.emplace(std::move(key), f);  // a failure is remembered, so it is reported once
    return f;
}

// The returned entry belongs to texts_ and lives until it is trimmed or replaced. Its slot has no
// handle when the text could not be rasterised or uploaded.
Drawer::TextEntry* Drawer::TextTexture(std::string_view text, const Font* font, int pixelSize, int wrapPixels,
                                       TextAlign align) {
    textKey_.clear();
    textKey_.append(font && !font->file.empty() ? font->file : std::string_view(kDefaultFontFile));
    textKey_ += '#';
    textKey_ += std::to_string(pixelSize);
    textKey_ += '#';
    textKey_ += std::to_string(wrapPixels);
    textKey_ += '#';
    // One digit for the alignment, then the text last, so a '#' in the text cannot be taken for a
    // separator. Size 24, wrap 300, alignment 1 and "Hi" end the key with "#24#300#1Hi".
    textKey_ += static_cast<char>('0' + static_cast<int>(align));
    textKey_.append(text);
    auto it = texts_.find(textKey_);
    // A picture made under another drawer generation is not reused; a new one takes its place
    // under the same key.
    if (it != texts_.end() && it->second->slot.owner == generation_) {
        it->second->lastUsed = framesDrawn_;
        return it->second.get();
    }
    auto* f = static_cast<TTF_Font*>(FontHandle(font, pixelSize));
    SDL_Renderer* r = R(Device());
    if (!f || !r) return nullptr;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    const std::string str(text);
    const SDL_Color white{255, 255, 255, 255};
    // Alignment is a setting of the font, and the font is shared by texts of the same file and
    // size, so it is set before each rasterising.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap width of 0 breaks lines only at line breaks.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, str.c_str(), white, static_cast<uint32_t>(std::max(0, wrapPixels)));
    auto entry = std::make_unique<TextEntry>();
    entry->lastUsed = framesDrawn_;
    if (surface) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
        entry->width = surface->w;
        entry->height = surface->h;
        SDL_FreeSurface(surface);
        if (t) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            entry->slot.handle = t;
            entry->slot.owner = generation_;
            entry->slot.width = entry->width;
            entry->slot.height = entry->height;
        }
    }
    TextEntry* raw = entry.get();
    // Replacing an entry destroys the old one, and its slot frees the old texture only if the
    // owner is still the current generation.
    texts_[textKey_] = std::move(entry);
    return raw;
}

void Drawer::TrimTextCache() {
    // With a limit of 120, a text last used at picture 100 is still kept at 220 and goes at 221.
    // Erasing it also frees its device texture through the slot.
    std::erase_if(texts_, [&](const auto& kv) { return framesDrawn_ - kv.second->lastUsed > kTextKeepFrames; });
}
}  // namespace host
