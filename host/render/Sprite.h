// Images and sprites. A texture holds RGBA pixels (rows from the top); a sprite is a rectangle
// of a texture with a pivot and a pixels-per-unit scale that sizes it in the world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Math.h"
#include "host/render/GpuSlot.h"

namespace host {

class Texture : public Asset {
public:
    static constexpr const char* kAssetType = "Texture";
    const char* AssetType() const override { return kAssetType; }

    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
    // Changes whenever the pixels change, so that drawing caches can refresh.
    uint64_t revision = 1;
    // Unique for the life of the process.
    const uint64_t id = NextId();

    // Whether the drawer samples it smoothly (bilinear) or takes the nearest pixel.
    bool smooth = true;

    static std::shared_ptr<Texture> Make(int width, int height, Color fill = Color::White());
    Color GetPixel(int x, int y) const;  // y from the top
    void SetPixel(int x, int y, Color c);  // y from the top; outside the image: nothing
    // Call after changing `rgba` directly.
    void MarkChanged() { ++revision; }

    // The drawer's device copy.
    mutable detail::GpuSlot gpu;

private:
    static uint64_t NextId() {
        static uint64_t next = 0;
        return ++next;
    }
};

class Sprite : public Asset {
public:
    static constexpr const char* kAssetType = "Sprite";
    const char* AssetType() const override { return kAssetType; }

    std::shared_ptr<Texture> texture;
    // The sprite's rectangle inside the texture, in pixels from the texture's top-left corner.
    float rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    Vector2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left corner of the rectangle
    float pixelsPerUnit = 100.0f;

    // A sprite over the whole texture.
    static std::shared_ptr<Sprite> Make(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f,
                                        Vector2 pivot = {0.5f, 0.5f});
    // Size in world units.
    Vector2 worldSize() const {
        return pixelsPerUnit > 0 ? Vector2{rectWidth / pixelsPerUnit, rectHeight / pixelsPerUnit} : Vector2{};
    }
};

// A font file for texts; sizes are chosen per text.
class Font : public Asset {
public:
    static constexpr const char* kAssetType = "Font";
    const char* AssetType() const override { return kAssetType; }
    std::string file;  // file-system path of the font file
};

}  // namespace host
