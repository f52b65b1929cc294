/*
 * Creates textures and sprites, and reads and writes single pixels. Colours are floats from 0 to 1
 * at the interface and bytes in storage, four to a pixel in red, green, blue, alpha order.
 * SetPixel also raises the revision, which tells caches that the picture differs.
 */
#include "host/render/Sprite.h"

namespace host {

std::shared_ptr<Texture> Texture::Make(int width, int height, Color fill) {
    auto t = std::make_shared<Texture>();
    t->width = width > 0 ? width : 0;
    t->height = height > 0 ? height : 0;
    // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    t->rgba.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
    for (size_t i = 0; i < t->rgba.size(); i += 4) {
        t->rgba[i] = byte(fill.r);
        t->rgba[i + 1] = byte(fill.g);
        t->rgba[i + 2] = byte(fill.b);
        t->rgba[i + 3] = byte(fill.a);
    }
    return t;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // In an image 4 pixels wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    rgba[i] = byte(c.r);
    rgba[i + 1] = byte(c.g);
    rgba[i + 2] = byte(c.b);
    rgba[i + 3] = byte(c.a);
    ++revision;
}

std::shared_ptr<Sprite> Sprite::Make(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vector2 pivot) {
    auto s = std::make_shared<Sprite>();
    // The size is read before the pointer is moved from below; without a texture the rectangle
    // stays empty.
    if (texture) {
        s->rectWidth = static_cast<float>(texture->width);
        s->rectHeight = static_cast<float>(texture->height);
    }
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    s->pivot = pivot;
    return s;
}

}  // namespace host
