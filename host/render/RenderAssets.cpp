// Loaders for the drawing assets: "Texture" (PNG files), "Sprite" (a PNG file taken whole, or
// a sprite description in JSON), "Font" (TrueType files), "Material" (JSON descriptions) and
// "Shader" (the built-in shaders by name).
//
// A sprite description:   {"texture": "sprites/sheet.png", "rect": [x, y, w, h],
//                          "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
// A material description: {"shader": "Sprites/Default", "colors": {"mainColor": [1, 1, 1, 1]},
//                          "floats": {"surfaceType": 1}, "texture": "sprites/paper.png",
//                          "textureScale": [1, 1], "textureOffset": [0, 0], "renderQueue": 3000,
//                          "keywords": ["EMISSION"], "srcBlend": "SrcAlpha",
//                          "dstBlend": "OneMinusSrcAlpha", "depthWrite": false}
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/core/Asset.h"
#include "host/core/FileIO.h"
#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/Reflection.h"
#include "host/render/Material.h"
#include "host/render/Shader.h"
#include "host/render/Sprite.h"

namespace host {
namespace {

using nlohmann::json;

// The font loader appends the file name directly, so the closing slash is needed.
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Pictures larger than this are refused before they are decoded: at most 8192 pixels on a side
// and 4096 x 4096 in all (64 MiB of pixels).
constexpr uint64_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImagePixels = uint64_t{4096} * 4096;

// Both sides are tested before the product, which therefore cannot overflow whatever a header
// declares. 8192 x 2048 is exactly the limit and passes; 5000 x 5000 is within the side limit but
// has too many pixels. The reason is recorded here, so callers only return null.
bool ImageSizeAllowed(uint64_t width, uint64_t height) {
    if (width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels) return true;
    Assets::SetLoadError("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels; at most " + std::to_string(kMaxImageSide) + " on a side and " +
                         std::to_string(kMaxImagePixels) + " in all are allowed");
    return false;
}

// The size a PNG file declares in its header, read before anything is decoded.
bool DeclaredPngSize(const std::string& bytes, uint64_t& width, uint64_t& height) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The first chunk's type stands at byte 12, its width at 16 and its height at 20, hence the
    // minimum of 24 bytes. False only means that no PNG header was recognised; LoadPng then leaves
    // the verdict to the decoder.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG numbers have their highest byte first: 00 00 01 00 gives 256. The cast to unsigned char
    // keeps bytes from 0x80 up from being sign-extended into the upper bits.
    auto big32 = [&](size_t at) {
        uint64_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = big32(16);
    height = big32(20);
    return true;
}

// Reads the whole file under a size limit, checks the declared dimensions, decodes, checks the
// real dimensions and copies the pixels out as tightly packed RGBA. Each surface is released as
// soon as the next step no longer needs it.
std::shared_ptr<Texture> LoadPng(const std::string& path) {
    const std::string file = Assets::Resolve(path);
    if (file.empty()) return nullptr;
    std::string bytes, reason;
    if (!ReadWholeFile(file, bytes, reason, kMaxMediaFileBytes)) {
        Assets::SetLoadError(reason);
        return nullptr;
    }
    uint64_t width = 0, height = 0;
    if (DeclaredPngSize(bytes, width, height) && !ImageSizeAllowed(width, height)) return nullptr;
    // The stream reads straight from `bytes` without a copy, so the string has to outlive the
    // decoding. The 1 passed to IMG_Load_RW makes it close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        Assets::SetLoadError(std::string("not a readable image (") + IMG_GetError() + ")");
        return nullptr;
    }
    // Another format than PNG is checked once decoded.
    if (!ImageSizeAllowed(static_cast<uint64_t>(s->w), static_cast<uint64_t>(s->h))) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // RGBA32 means the bytes lie as red, green, blue, alpha in memory on any byte order, which is
    // the layout Texture::rgba is read with, alpha at offset 3.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    t->rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    // Copied row by row because a surface's pitch may include padding after the pixels, while the
    // texture's rows follow each other without a gap.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, row,
                    t->rgba.data() + static_cast<size_t>(y) * row);
    SDL_FreeSurface(rgba);
    return t;
}

// `error` receives only the end of a sentence; callers put "the file " in front of it. Success
// guarantees an object, so they can look up keys and iterate without testing the type again.
bool ReadJson(const std::string& path, json& out, std::string& error) {
    const std::string file = Assets::Resolve(path);
    std::string text, reason;
    if (!ReadWholeFile(file, text, reason, kMaxDataFileBytes)) {
        error = "cannot be read (" + reason + ")";
        return false;
    }
    std::string syntax;
    if (!ParseJsonText(text, out, syntax)) {
        error = "is not valid JSON (" + syntax + ")";
        return false;
    }
    if (!out.is_object()) {
        error = "must hold one JSON object";
        return false;
    }
    return true;
}

// Demands exactly `n` numbers, whole or fractional. A failure may leave `out` partly written, so
// callers must not use it then.
bool ReadFloats(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Records the reason and returns null in one step, so that a loader can refuse with a single
// return statement.
std::shared_ptr<Asset> Fail(const std::string& reason) {
    Assets::SetLoadError(reason);
    return nullptr;
}

// Starts from the sprite that Sprite::Make gives for the texture and overrides just what the
// description names; an absent key leaves that default. Keys it does not know are ignored, unlike
// in LoadMaterial.
std::shared_ptr<Asset> LoadSpriteDescription(const std::string& path) {
    json j;
    std::string error;
    if (!ReadJson(path, j, error)) return Fail("the file " + error);
    auto fail = [&](const std::string& what) { return Fail(what); };
    // contains comes first because operator[] on this non-const object would insert a null entry
    // for a missing key.
    if (!j.contains("texture") || !j["texture"].is_string()) return fail("\"texture\" must name a PNG file");
    const std::string texturePath = j["texture"].get<std::string>();
    std::error_code ec;
    // Tested ahead of loading so that a missing file gets its own message. The overload with an
    // error code reports a failure as false instead of throwing.
    if (!std::filesystem::is_regular_file(Assets::Resolve(texturePath), ec))
        return fail("its texture " + texturePath + " does not exist");
    auto texture = Assets::Load<Texture>(texturePath);
    if (!texture) return fail("its texture could not be loaded");
    auto sprite = Sprite::Make(texture);
    if (j.contains("rect")) {
        float r[4];
        // ReadFloats has to come first in the chain: `r` is uninitialised until it succeeds. The
        // size must be positive, but the rectangle is not compared with the texture here;
        // ParticleSystem::Gather does that when it sets mayAtlas.
        if (!ReadFloats(j["rect"], r, 4) || r[2] <= 0 || r[3] <= 0) return fail("\"rect\" must be [x, y, width, height]");
        sprite->rectX = r[0];
        sprite->rectY = r[1];
        sprite->rectWidth = r[2];
        sprite->rectHeight = r[3];
    }
    if (j.contains("pivot")) {
        float p[2];
        if (!ReadFloats(j["pivot"], p, 2)) return fail("\"pivot\" must be [x, y]");
        sprite->pivot = {p[0], p[1]};
    }
    if (j.contains("pixelsPerUnit")) {
        if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0)
            return fail("\"pixelsPerUnit\" must be a number above 0");
        sprite->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
    }
    return sprite;
}

template <typename E>
bool ReadEnum(const json& j, E& out) {
    // Accepts a value by its registered name, not by its number, and leaves `out` unchanged on
    // failure.
    if (!j.is_string()) return false;
    int v = 0;
    if (!EnumTraits<E>::Info().ValueOf(j.get<std::string>(), v)) return false;
    out = static_cast<E>(v);
    return true;
}

// A broken material file is refused with its reason; renderers left without a material draw
// with their default one.
std::shared_ptr<Asset> LoadMaterial(const std::string& path) {
    json j;
    std::string error;
    std::shared_ptr<Material> m;
    auto fail = [&](const std::string& what) { return Fail(what); };
    if (!ReadJson(path, j, error)) return fail("the file " + error);
    std::string shaderName = Shader::kSpriteDefault;
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return fail("\"shader\" must be a shader name");
        shaderName = j["shader"].get<std::string>();
    }
    // The shader is settled before the other keys because the material is created from it and they
    // are then applied to that material.
    auto shader = Shader::Find(shaderName);
    if (!shader) return fail("unknown shader " + Log::Quote(shaderName));
    m = Material::Create(shader);
    // nlohmann's json keeps object keys sorted, so settings are applied in alphabetical order
    // whatever order the file has them in. Any refusal drops the half-filled material and returns
    // null.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        // Already handled above; without this skip the key would end in the unknown setting
        // branch.
        if (key == "shader") continue;
        if (key == "colors") {
            if (!v.is_object()) return fail("\"colors\" must map property names to [r, g, b, a]");
            for (auto c = v.begin(); c != v.end(); ++c) {
                float f[4];
                if (!ReadFloats(c.value(), f, 4)) return fail("colour " + Log::Quote(c.key()) + " must be [r, g, b, a]");
                // Property names are passed on as written; only the shape of the value is checked
                // here.
                m->SetColor(c.key(), Color{f[0], f[1], f[2], f[3]});
            }
        } else if (key == "floats") {
            if (!v.is_object()) return fail("\"floats\" must map property names to numbers");
            for (auto f = v.begin(); f != v.end(); ++f) {
                if (!f.value().is_number()) return fail("number " + Log::Quote(f.key()) + " must be a number");
                m->SetFloat(f.key(), f.value().get<float>());
            }
        } else if (key == "texture") {
            if (!v.is_string()) return fail("\"texture\" must name a PNG file");
            m->mainTexture = Assets::Load<Texture>(v.get<std::string>());
        } else if (key == "textureScale" || key == "textureOffset") {
            float f[2];
            if (!ReadFloats(v, f, 2)) return fail(Log::Quote(key) + " must be [x, y]");
            (key == "textureScale" ? m->textureScale : m->textureOffset) = {f[0], f[1]};
        } else if (key == "renderQueue") {
            // A value written with a fraction, such as 3000.0, is parsed as a floating-point
            // number and refused.
            if (!v.is_number_integer()) return fail("\"renderQueue\" must be a whole number");
            m->SetRenderQueue(v.get<int>());
        } else if (key == "keywords") {
            if (!v.is_array()) return fail("\"keywords\" must be a list of names");
            for (const auto& k : v) {
                if (!k.is_string()) return fail("\"keywords\" must be a list of names");
                // Keywords are only switched on here; the list has no way to switch one off.
                m->EnableKeyword(k.get<std::string>());
            }
        } else if (key == "srcBlend") {
            if (!ReadEnum(v, m->srcBlend)) return fail("\"srcBlend\" must name a blend factor");
        } else if (key == "dstBlend") {
            if (!ReadEnum(v, m->dstBlend)) return fail("\"dstBlend\" must name a blend factor");
        } else if (key == "depthWrite") {
            if (!v.is_boolean()) return fail("\"depthWrite\" must be true or false");
            m->depthWrite = v.get<bool>();
        } else {
            // Refusing unknown keys brings a misspelt one to light: "renderqueue" fails with its
            // name instead of being silently left out.
            return fail("unknown setting " + Log::Quote(key));
        }
    }
    return m;
}

bool HasSuffix(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    // The length test guards the subtraction, which would wrap round for a string shorter than the
    // suffix. Case counts, so a name ending in ".JSON" does not match ".json".
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The value itself is of no interest: initialising this constant runs the lambda, which registers
// the loaders at program start without anyone calling a function here.
const bool g_registered = [] {
    // The lambda turns LoadPng's Texture pointer into the Asset pointer that loaders return.
    Assets::RegisterLoader(Texture::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        return LoadPng(path);
    });
    Assets::RegisterLoader(Sprite::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        // The ending alone decides: ".json" is read as a description, and any other name is taken
        // as a picture to show whole.
        if (HasSuffix(path, ".json")) return LoadSpriteDescription(path);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(Assets::Resolve(path), ec)) return Fail("no such file");
        // Loading through Assets sends the picture through the Texture loader, so the same size
        // limits apply to it.
        auto texture = Assets::Load<Texture>(path);
        if (!texture) return Fail("its image could not be loaded");
        return Sprite::Make(texture);
    });
    Assets::RegisterLoader(Font::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        std::string file = Assets::Resolve(path);
        std::error_code ec;
        // A bare file name that is not in the content folder may name one of the system's
        // fonts, so scenes can use them without a copy.
        if ((file.empty() || !std::filesystem::is_regular_file(file, ec)) && path.find('/') == std::string::npos)
            file = std::string(kSystemFontFolder) + path;
        // Repeated because `file` may now point into the system folder, and that candidate has not
        // been tested yet.
        if (!std::filesystem::is_regular_file(file, ec)) return Fail("no such font file");
        std::string reason;
        if (!CheckInputFile(file, kMaxMediaFileBytes, reason)) return Fail(reason);
        auto font = std::make_shared<Font>();
        // Just the path is stored; the file's contents are not parsed here, so a damaged font
        // passes this loader.
        font->file = file;
        return font;
    });
    Assets::RegisterLoader(Material::kAssetType, LoadMaterial);
    Assets::RegisterLoader(Shader::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        // For shaders the path is a built-in name, and no file is opened.
        auto shader = Shader::Find(path);
        if (!shader) Assets::SetLoadError("no built-in shader has that name");
        return shader;
    });
    return true;
}();

}  // namespace
}  // namespace host
