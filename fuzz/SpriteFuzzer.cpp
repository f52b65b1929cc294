// Sprite descriptions: any text is either a sprite, with a texture and a rectangle of positive
// size, or refused with one log line that names the file and says why. The content folder holds
// one small picture, "sprites/paper.png", for descriptions to name.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/core/Asset.h"
#include "host/core/Log.h"
#include "host/render/Sprite.h"

using namespace host;

namespace {
std::filesystem::path g_root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    std::string dir = (std::filesystem::temp_directory_path() / "paperstitch-fuzz-sprite-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 0;
    g_root = dir;
    std::filesystem::create_directories(g_root / "sprites");
    Assets::SetRoot(dir);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
    if (picture) {
        SDL_FillRect(picture, nullptr, 0xffffffffu);
        IMG_SavePNG(picture, (g_root / "sprites/paper.png").c_str());
        SDL_FreeSurface(picture);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(g_root / "sprites/fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Assets::ClearCache();
    Log::ClearCapture();
    auto sprite = Assets::Load<Sprite>("sprites/fuzz.json");
    if (!sprite) {
        if (Log::Captured().size() != 1 || Log::Captured()[0].text.find("sprites/fuzz.json") == std::string::npos)
            __builtin_trap();
        return 0;
    }
    if (!sprite->texture || !(sprite->rectWidth > 0) || !(sprite->rectHeight > 0)) __builtin_trap();
    return 0;
}
