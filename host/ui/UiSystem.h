// The UI layer's service: the layout of every canvas, the draw lists the drawer reads, and the
// UI ray cast.
//
// Layout (every frame after the late per-frame calls, and at the start of every ray cast)
// places each active canvas and every UI rectangle under it, and lists, per canvas in drawing
// order, the graphics to draw with their world corners, final colour and mask rectangle.
//
// Drawing order of canvases: camera and world canvases first, by their camera's depth, then by
// sort order; overlay canvases last, by sort order; ties keep creation order (a nested canvas
// that overrides sorting comes after its root). Within a canvas, hierarchy order (parents
// before children, children in order). The UI ray cast reports hits topmost first: the
// reverse of the drawing order.
//
// In the input step it runs the event system (when one exists) and the pointer presses on
// colliders (always; see ColliderPointer.h). The executable makes this service at start, so
// that collider presses work in scenes without UI.
#pragma once

#include <vector>

#include "host/core/Engine.h"
#include "host/core/Math.h"
#include "host/ui/Canvas.h"
#include "host/ui/ColliderPointer.h"
#include "host/ui/UiRect.h"

namespace host {

class Camera;
class UiGraphic;
class SceneObject;

struct UiDrawItem {
    UiGraphic* graphic = nullptr;
    Vector3 corners[4];   // world: bottom-left, top-left, top-right, bottom-right
    Color color;          // the graphic's colour x its tint x the canvas groups' alpha
    bool masked = false;
    Rect2D mask;          // screen pixels, when masked
};

struct UiCanvasDraw {
    Canvas* canvas = nullptr;   // a root canvas, or a nested one that overrides sorting
    CanvasRenderMode mode = CanvasRenderMode::ScreenOverlay;
    Camera* camera = nullptr;   // nullptr for overlays: corners are then screen pixels
    int sortOrder = 0;
    float scaleFactor = 1.0f;
    std::vector<UiDrawItem> items;  // in drawing order
};

struct UiRaycastHit {
    UiGraphic* graphic = nullptr;
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    Vector2 screenPosition;
};

class UiSystem final : public Subsystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    static UiSystem& Get() { return Engine::Current().Service<UiSystem>(); }

    // Places every canvas and rectangle and rebuilds the draw lists.
    void Layout();
    // The canvases to draw, in drawing order, as of the last layout.
    const std::vector<UiCanvasDraw>& canvases() const { return draws_; }

    // Every graphic under the screen point that takes pointer rays, topmost first. Only
    // canvases with a UiRaycastReceiver take part; graphics that are not ray-cast targets, lie
    // under a group that does not block the pointer, or are clipped away by a mask are skipped.
    void RaycastAll(Vector2 screen, std::vector<UiRaycastHit>& out);
    // The same against the last layout (the event system lays out once for all pointers).
    void RaycastLast(Vector2 screen, std::vector<UiRaycastHit>& out) const;

    // The centre of an object's UI rectangle on the screen (replays click elements by name).
    static bool ScreenPointOf(SceneObject& object, Vector2& out);

    void SampleInput() override;
    void AfterLateFrame() override { Layout(); }

private:
    struct HitItem {
        UiGraphic* graphic;
        Vector2 screen[4];
        bool masked;
        Rect2D mask;
    };
    // What the drawer does not need: the sort key and the ray-cast list of a canvas.
    struct BatchExtra {
        int rank = 0;  // 0 camera and world canvases, 1 overlays
        float cameraDepth = 0.0f;
        size_t sequence = 0;
        bool hittable = false;
        std::vector<HitItem> hits;
    };
    struct WalkState {
        size_t batch;
        float alpha;
        bool blocks;
        bool masked;
        Rect2D mask;
    };
    void Walk(Transform& node, UiRect* parentRect, WalkState state, bool isRoot);
    size_t NewBatch(Canvas& canvas, Canvas& root);

    Engine& engine_;
    std::vector<Canvas*> roots_;
    std::vector<UiCanvasDraw> draws_;  // drawing order after Layout
    std::vector<BatchExtra> extras_;   // parallel to draws_
    std::vector<UiCanvasDraw> spareDraws_;
    std::vector<BatchExtra> spareExtras_;
    std::vector<size_t> order_;
    size_t count_ = 0;
    ColliderPointer colliderPointer_;
};

}  // namespace host
