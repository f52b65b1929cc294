/*
 * Turns anchors, pivot, position and size into a local rectangle and a transform position, and
 * converts between screen and local space. Refresh gathers the chain of parent rectangles and
 * places it from the top down, each Place reading the parent's fresh local_. The queries for
 * corners and screen points refresh first, then read local_ and the transform. Place also
 * remembers what it wrote, which is how it notices a transform moved by other code.
 */
#include "host/ui/UiRect.h"

#include <cmath>
#include <vector>

#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/ui/Canvas.h"

namespace host {

HOST_REGISTER_COMPONENT(UiRect, 0) {
    HOST_FIELD(t, anchorMin);
    HOST_FIELD(t, anchorMax);
    HOST_FIELD(t, pivot);
    HOST_FIELD(t, anchoredPosition);
    HOST_FIELD(t, sizeDelta);
}

Rect2D Rect2D::Intersect(const Rect2D& a, const Rect2D& b) {
    Rect2D r{std::fmax(a.xMin, b.xMin), std::fmax(a.yMin, b.yMin), std::fmin(a.xMax, b.xMax),
             std::fmin(a.yMax, b.yMax)};
    // Rectangles that do not overlap collapse to zero size instead of a negative one: 0..10 and
    // 20..30 give 20..20.
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
}

// Reads the opposite corner before changing the size, since offsetMax depends on it. With pivot
// 0.5, size 100 and position 0, setting -20 gives size 70 and position 15, and the upper offset
// stays 50.
void UiRect::SetOffsetMin(Vector2 v) {
    Vector2 max = offsetMax();
    sizeDelta = max - v;
    anchoredPosition = v + Vector2::Scale(sizeDelta, pivot);
}

void UiRect::SetOffsetMax(Vector2 v) {
    Vector2 min = offsetMin();
    sizeDelta = v - min;
    anchoredPosition = min + Vector2::Scale(sizeDelta, pivot);
}

void UiRect::SetPivotKeepingPlace(Vector2 newPivot) {
    Vector2 s = size();
    anchoredPosition += Vector2::Scale(s, newPivot - pivot);
    pivot = newPivot;
}

void UiRect::Stretch(Vector2 min, Vector2 max, Vector2 offMin, Vector2 offMax) {
    anchorMin = min;
    anchorMax = max;
    SetOffsetMin(offMin);
    SetOffsetMax(offMax);
}

// With a parent 200 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5, the width is 180 and the
// rectangle runs from -90 to 90.
Rect2D UiRect::LocalFor(const Rect2D& parent) const {
    const float pw = parent.width(), ph = parent.height();
    Vector2 span{(anchorMax.x - anchorMin.x) * pw, (anchorMax.y - anchorMin.y) * ph};
    Vector2 s = span + sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, (1.0f - pivot.x) * s.x, (1.0f - pivot.y) * s.y};
}

void UiRect::Place(const Rect2D& parent) {
    Transform& t = transform();
    Vector3 lp = t.localPosition();
    // Before the first placement there is nothing to compare with, so the transform's own x and y
    // are overwritten.
    if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) {
        // The transform was moved directly since the last placement: keep that move.
        anchoredPosition += Vector2{lp.x, lp.y} - written_;
    }
    const float pw = parent.width(), ph = parent.height();
    Vector2 aMin{parent.xMin + anchorMin.x * pw, parent.yMin + anchorMin.y * ph};
    Vector2 aMax{parent.xMin + anchorMax.x * pw, parent.yMin + anchorMax.y * ph};
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    Vector2 at = ref + anchoredPosition;
    local_ = LocalFor(parent);
    if (!hasWritten_ || lp.x != at.x || lp.y != at.y) t.SetLocalPosition({at.x, at.y, lp.z});
    written_ = at;
    hasWritten_ = true;
}

void UiRect::Refresh() {
    // The chain from this rectangle up to its root; placed from the top down. Each level depends
    // only on its own fields and its parent's rectangle.
    static thread_local std::vector<UiRect*> chain;
    // Nested calls append above base and trim back to it, so entries are reached by index: a push
    // may move the vector's storage.
    const size_t base = chain.size();  // re-entrant through nested refreshes
    Canvas* rootCanvas = nullptr;
    for (Transform* t = &transform(); t; t = t->parent()) {
        auto* r = t->object().GetComponent<UiRect>();
        if (!r) break;
        chain.push_back(r);
        if (auto* c = t->object().GetComponent<Canvas>(); c && c->isRootCanvas()) {
            rootCanvas = c;
            break;
        }
    }
    const size_t top = chain.size() - 1;
    // Without a root canvas the topmost rectangle gets an empty parent, so its anchors add nothing
    // and its size is sizeDelta.
    if (rootCanvas) rootCanvas->PlaceRoot();
    else chain[top]->Place(Rect2D{});
    // With three entries and base 0, chain[1] is placed in chain[2], then chain[0] in chain[1].
    for (size_t i = top; i > base; --i) chain[i - 1]->Place(chain[i]->local_);
    chain.resize(base);
}

Rect2D UiRect::rect() {
    Refresh();
    return local_;
}

void UiRect::GetWorldCorners(Vector3 out[4]) {
    Refresh();
    const Transform& t = transform();
    out[0] = t.TransformPoint({local_.xMin, local_.yMin, 0});
    out[1] = t.TransformPoint({local_.xMin, local_.yMax, 0});
    out[2] = t.TransformPoint({local_.xMax, local_.yMax, 0});
    out[3] = t.TransformPoint({local_.xMax, local_.yMin, 0});
}

Canvas* UiRect::canvas() const { return object().GetComponentInParent<Canvas>(true); }

Camera* UiRect::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

bool UiRect::ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2& local) {
    Refresh();
    const Transform& t = transform();
    const Vector3 planePoint = t.position();
    const Vector3 normal = t.forward();
    Vector3 origin, dir;
    if (camera) {
        Ray ray = camera->ScreenPointToRay(screen);
        origin = ray.origin;
        dir = ray.direction;
    } else {
        // Overlay canvases live in screen space: the view looks straight along +z.
        origin = {screen.x, screen.y, planePoint.z - 1.0f};
        dir = {0, 0, 1};
    }
    const float denom = Vector3::Dot(dir, normal);
    if (std::fabs(denom) < 1e-6f) return false;
    const float dist = Vector3::Dot(planePoint - origin, normal) / denom;
    // The overlay origin is an arbitrary point one unit before the pivot, so a tilted rectangle
    // may be met at a negative distance and still count.
    if (camera && dist < 0.0f) return false;
    Vector3 p = t.InverseTransformPoint(origin + dir * dist);
    local = {p.x, p.y};
    return true;
}

bool UiRect::Contains(Vector2 screen, const Camera* camera) {
    Vector2 p;
    // The conversion must come first, as its Refresh updates the local_ tested after it.
    return ScreenPointToLocalPoint(screen, camera, p) && local_.Contains(p);
}

Rect2D UiRect::ScreenRect() {
    Vector3 c[4];
    GetWorldCorners(c);
    Camera* cam = eventCamera();
    // Starts inside out, so the first corner replaces every edge; a rotated rectangle yields its
    // enclosing box.
    Rect2D r{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vector3 w : c) {
        Vector3 s = cam ? cam->WorldToScreenPoint(w) : w;
        r.xMin = std::fmin(r.xMin, s.x);
        r.yMin = std::fmin(r.yMin, s.y);
        r.xMax = std::fmax(r.xMax, s.x);
        r.yMax = std::fmax(r.yMax, s.y);
    }
    return r;
}

}  // namespace host
