// UI rectangles: the placement of a UI element inside its parent's rectangle.
//
// Anchors (0..1 of the parent's rectangle) give the reference area; with equal anchors it is a
// point, otherwise the rectangle stretches with its parent. The pivot (0..1 of this rectangle) is
// the point that sits at `anchoredPosition` from the anchors' pivot-weighted reference point, and
// the point the object rotates and scales about. The size is the anchors' span plus `sizeDelta`.
// Local coordinates have their origin at the pivot; x right, y up, in canvas units.
//
// The rectangle places its object's transform (local x and y; z stays), during the UI layout
// of the frame and whenever it is queried. Moving the transform directly is taken over into
// `anchoredPosition` at the next layout.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {

class Camera;
class Canvas;

// An axis-aligned rectangle (screen pixels or local units).
struct Rect2D {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    Vector2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    static Rect2D Intersect(const Rect2D& a, const Rect2D& b);
    bool operator==(const Rect2D&) const = default;
};

class UiRect final : public Component {
    HOST_COMPONENT(UiRect, Component)

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // Edges relative to the anchors: the lower-left corner's offset from anchorMin and the
    // upper-right corner's offset from anchorMax. Setting one keeps the other.
    Vector2 offsetMin() const { return anchoredPosition - Vector2::Scale(sizeDelta, pivot); }
    Vector2 offsetMax() const { return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::One() - pivot); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the pivot without moving the rectangle (the anchored position follows).
    void SetPivotKeepingPlace(Vector2 newPivot);
    // Stretches the rectangle over the given anchors with the given offsets.
    void Stretch(Vector2 min, Vector2 max, Vector2 offMin = {}, Vector2 offMax = {});

    // The rectangle in its own local coordinates (origin at the pivot), brought up to date.
    Rect2D rect();
    Vector2 size() { Rect2D r = rect(); return {r.width(), r.height()}; }
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]);
    // The canvas among the parents (inactive ones included), or nullptr.
    Canvas* canvas() const;
    // The camera that sees this rectangle's canvas: nullptr for overlay canvases.
    Camera* eventCamera() const;

    // Converts a screen point into local coordinates through `camera` (nullptr: the rectangle
    // lies on the screen plane, as on overlay canvases). False when the view ray misses the
    // rectangle's plane (parallel, or behind the camera).
    bool ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2& local);
    // Whether the screen point lies inside the rectangle, seen through `camera`.
    bool Contains(Vector2 screen, const Camera* camera);
    // The screen-space bounds of the rectangle, seen through its canvas's camera.
    Rect2D ScreenRect();

    // Brings the placement of this rectangle and its parents up to date.
    void Refresh();

private:
    friend class UiSystem;
    friend class Canvas;
    // Places the transform inside `parent` (this object's parent's rectangle).
    void Place(const Rect2D& parent);
    // The local rectangle for a parent of the given rectangle, without placing anything.
    Rect2D LocalFor(const Rect2D& parent) const;

    Rect2D local_;
    Vector2 written_;
    bool hasWritten_ = false;
};

}  // namespace host
