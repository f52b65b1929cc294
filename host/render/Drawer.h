// The drawer: paints the picture through the window's drawing device. Each enabled camera
// (in increasing depth) clears to its background colour and draws the renderers and light
// glows it sees in painter's order (see DrawItem), as projected textured triangles batched by
// texture and blending; then the screen painters (the UI canvases) draw on top.
//
// Windowed runs draw and show every frame. Headless runs draw only when something asks for a
// picture (a capture, a test, a benchmark), unless drawEveryFrame is set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/Engine.h"
#include "host/render/DrawList.h"
#include "host/render/Overdraw.h"
#include "host/render/RenderTarget.h"
#include "host/render/Sprite.h"

namespace host {

class Camera;
class Drawer;

// A rectangle in screen pixels (origin bottom left, y up).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };
enum class TextVerticalAlign { Top = 0, Middle = 1, Bottom = 2 };

struct TextStyle {
    const Font* font = nullptr;  // nullptr: the default font
    float size = 32;             // pixel height of the font, in screen pixels
    Color color = Color::White();
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    bool wrap = true;            // wrap at the rectangle's width
};

// Immediate 2D drawing for the screen painters. Positions are in screen pixels (origin bottom
// left, y up); the painter scales them to the output (a capture at a whole factor draws the
// same picture, larger).
class ScreenPainter {
public:
    int outputWidth() const { return width_; }
    int outputHeight() const { return height_; }
    float scale() const { return scale_; }

    // A textured quad given by its corners bottom-left, bottom-right, top-right, top-left; uv
    // (u0, v0) is the top-left of the texture part, (u1, v1) its bottom-right. A null texture
    // draws plain colour.
    void Quad(const Vector2 corners[4], const Texture* texture, Vector4 uv, Color color,
              Blending blending = Blending::Alpha);
    void Rect(const ScreenRect& r, const Texture* texture, Vector4 uv, Color color) {
        const Vector2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        Quad(c, texture, uv, color);
    }
    // The sprite's part of its texture stretched over the rectangle.
    void SpriteRect(const ScreenRect& r, const Sprite* sprite, Color color);
    void Text(std::string_view text, const ScreenRect& r, const TextStyle& style);
    // The text's picture (rasterised at `style.size` output pixels, unscaled) stretched over a
    // quad given as for Quad; for texts placed in the world.
    void TextQuad(std::string_view text, const TextStyle& style, const Vector2 corners[4]);
    // Size in pixels of that picture.
    Vector2 RasterSize(std::string_view text, const TextStyle& style);
    // Size of a text in screen pixels (wrapped at `wrapWidth` when above 0).
    Vector2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0);
    // Drawing is clipped to the intersection of the pushed rectangles.
    void PushClip(const ScreenRect& r);
    void PopClip();

private:
    friend class Drawer;
    explicit ScreenPainter(Drawer& d) : drawer_(d) {}
    Drawer& drawer_;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    std::vector<ScreenRect> clips_;
};

// Something that draws on top of the cameras' pictures (the UI canvases and world texts).
class ScreenLayer {
public:
    virtual ~ScreenLayer() = default;
    // After all cameras: screen positions.
    virtual void PaintScreen(ScreenPainter& painter) = 0;
    // Right after one camera's own drawing, in that camera's screen positions (its
    // WorldToScreenPoint), for things that belong to its view.
    virtual void PaintWorld(const Camera& /*camera*/, ScreenPainter& /*painter*/) {}
};

class Drawer : public Subsystem {
public:
    explicit Drawer(Engine& engine);
    ~Drawer() override;

    // The drawer of the current engine.
    static Drawer& Current();

    // Draws (and shows) the frame in windowed runs; see drawEveryFrame.
    void Draw() override;
    bool drawEveryFrame = false;
    // Sprites are drawn without their fully transparent rows and without the parts that opaque
    // sprites drawn later hide (Overdraw.h): the same picture for less filling, which a device
    // that fills pixels on the processor (a browser's software WebGL) pays for. Not on the
    // software renderer, which places corners on whole pixels: pieces of a quad would sample
    // differently there.
    bool trimOverdraw = true;

    // Opens a headless device when no window is open; false when no device can start.
    bool Ready();
    const std::string& rendererName() const;

    // Draws the whole picture (every camera without a target of its own, then the screen
    // layers) into `target`, or into the window when it is null, at `scale` x the screen's
    // layout. False when nothing could be drawn.
    bool RenderFrame(RenderTarget* target, float scale = 1.0f);
    // Draws one camera into `target`, as if the target were its screen. A target that asks for 2, 4 or 8 samples a pixel gets them: the camera is drawn that many
    // times, each at one of the standard sample positions within the pixel, and the pictures
    // are averaged (the software renderer places corners on whole pixels, so it draws once at a
    // whole multiple of the size instead, up to kMaxSupersampledPixels, and averages blocks).
    bool RenderCamera(const Camera& camera, RenderTarget& target);
    static constexpr int64_t kMaxSupersampledPixels = int64_t{1} << 26;
    // Copies `src` over the whole of `dst`, scaled, filtered as `src` says.
    bool Copy(RenderTarget& src, RenderTarget& dst);
    // Reads a rectangle (x, y from the top left) of `src` (the window when null) into an image
    // of that size; nullptr on failure.
    std::shared_ptr<Texture> ReadPixels(RenderTarget* src, int x, int y, int width, int height);

    void AddScreenLayer(ScreenLayer* layer, int order = 0);
    void RemoveScreenLayer(ScreenLayer* layer);

    // How many device draw calls and triangles the last picture took.
    int lastDrawCalls() const { return drawCalls_; }
    int lastTriangles() const { return triangles_; }
    // How many pixels the last picture's triangles covered, overlaps counted each time.
    double lastFilledPixels() const { return filledPixels_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

private:
    friend class ScreenPainter;
    struct TextEntry;
    struct FontKey;

    // The device texture to draw `texture` from, and where in it the texture lies.
    struct Source {
        void* texture = nullptr;
        bool atlased = false;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        // Maps texture coordinates of the vertices from `first` on into the atlas.
        void Remap(DrawBatch& batch, size_t first) const {
            if (!atlased) return;
            for (size_t i = first; i < batch.vertices.size(); ++i) {
                DrawVertex& v = batch.vertices[i];
                v.u = u0 + v.u * (u1 - u0);
                v.v = v0 + v.v * (v1 - v0);
            }
        }
    };
    Source Resolve(const Texture* texture, bool mayAtlas);
    bool PlaceInAtlas(const Texture& texture, detail::GpuSlot& slot);

    void* Device();
    void* TextureHandle(const Texture* texture);
    void* TargetHandle(RenderTarget& target);
    void DrawCamera(const Camera& camera, int width, int height);
    void PlanPieces(int width, int height);
    const overdraw::Outline* OutlineOf(const Texture& texture, float x, float y, float width, float height);
    // A screen painter's quad of `texture` (its part `uv`, as ScreenPainter::Quad takes it)
    // appended to the batch without its clear parts; false when it is to be drawn whole.
    bool TrimmedQuad(const Texture& texture, const Vector2 corners[4], float scale, float outputHeight, Vector4 uv,
                     Color color, Blending blending);
    void Flush();
    void Use(void* texture, Blending blending);
    void SetClip(const ScreenRect* clip);
    void* FontHandle(const Font* font, int pixelSize);
    TextEntry* TextTexture(std::string_view text, const Font* font, int pixelSize, int wrapPixels, TextAlign align);
    void ForgetDeviceObjects();
    void TrimTextCache();

    Engine& engine_;
    uint32_t generation_ = 0;  // window generation the caches belong to
    bool ttfReady_ = false;

    std::vector<DrawItem> items_;
    // Each item's pieces (PlanPieces), when it is drawn in pieces.
    struct Pieces {
        bool planned = false;
        size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    std::vector<Pieces> itemPieces_;
    DrawBatch pieces_;
    overdraw::Cover cover_;
    overdraw::Cover noCover_;  // what hides the screen layers: nothing
    struct OutlineEntry {
        uint64_t revision = 0;
        int traced = 0;  // how often; a texture whose pixels keep changing is drawn whole
        overdraw::Outline outline;
    };
    std::map<std::tuple<uint64_t, int, int, int, int>, OutlineEntry> outlines_;
    std::vector<Camera*> cameras_;
    DrawBatch batch_;
    void* batchTexture_ = nullptr;
    Blending batchBlending_ = Blending::Alpha;
    std::vector<int> softwareIndices_;  // the batch's triangles as the software renderer gets them
    float sampleX_ = 0, sampleY_ = 0;   // where in the pixel the drawing samples (multisampling)
    bool RenderCameraMultisampled(const Camera& camera, RenderTarget& target, int samples);
    std::shared_ptr<Texture> white_;
    RenderView view_;

    struct Layer {
        ScreenLayer* layer;
        int order;
    };
    std::vector<Layer> layers_;
    ScreenPainter painter_;

    struct AtlasPage {
        void* texture = nullptr;
        int cursorX = 0, shelfY = 0, shelfHeight = 0;
    };
    std::vector<AtlasPage> atlas_;
    // Which filling of the atlas pages an image's place belongs to: unique in the process, so
    // that an image kept from an earlier drawer (a built-in one, shared by every engine) is
    // placed again instead of drawn from whatever this drawer keeps at that place.
    static uint32_t NextAtlasEpoch();
    uint32_t atlasEpoch_ = NextAtlasEpoch();
    std::vector<uint8_t> atlasScratch_;

    std::unordered_map<std::string, void*> fonts_;
    std::unordered_map<std::string, std::unique_ptr<TextEntry>> texts_;
    std::string textKey_;

    int outputHeight_ = 0;
    int drawCalls_ = 0, triangles_ = 0;
    double filledPixels_ = 0;
    float fillWidth_ = 0, fillHeight_ = 0;  // the output the batches are drawn to
    uint64_t framesDrawn_ = 0;
};

// Captures: the picture as images, and images as PNG files.
class Capture {
public:
    // The whole picture (cameras and UI) at the screen's size times `superSize` (at least 1).
    static std::shared_ptr<Texture> Screen(int superSize = 1);
    // Draws the camera into the target once.
    static bool RenderCamera(const Camera& camera, RenderTarget& target);
    // Copies one target over another, scaled (bilinear when the source's filter says so).
    static bool Copy(RenderTarget& src, RenderTarget& dst);
    // Reads `width` x `height` pixels from the top-left corner of the active target (the
    // window when none is active).
    static std::shared_ptr<Texture> ReadActive(int width, int height);
    static std::shared_ptr<Texture> Read(RenderTarget& target) {
        return Drawer::Current().ReadPixels(&target, 0, 0, target.width(), target.height());
    }
    // PNG bytes of an image (8-bit red, green, blue, alpha); empty on failure.
    static std::vector<uint8_t> EncodePng(const Texture& image);
    // Decodes PNG bytes; nullptr when they are not a readable image.
    static std::shared_ptr<Texture> DecodePng(const std::vector<uint8_t>& bytes);
    // Writes the PNG file (replacing it); false with one error line on failure.
    static bool WritePng(const Texture& image, const std::string& path);
};

}  // namespace host

#include "host/core/Reflection.h"
HOST_ENUM(host::TextAlign, "TextAlign", {"Left", 0}, {"Center", 1}, {"Right", 2})
HOST_ENUM(host::TextVerticalAlign, "TextVerticalAlign", {"Top", 0}, {"Middle", 1}, {"Bottom", 2})
