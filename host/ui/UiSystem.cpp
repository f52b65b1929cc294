/*
 * Turns the active root canvases into sorted lists of things to draw and, beside them, lists of
 * screen quadrilaterals that a pointer can hit. Layout opens a batch per root, walks its objects
 * depth first to place and collect them, then sorts the batches from back to front. draws_ and
 * extras_ run in parallel: an index means the same batch in both, so they must be grown, resized
 * and permuted together. Ray casts read the hit lists backwards to get the topmost element first.
 */
#include "host/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/input/Input.h"
#include "host/render/Camera.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "host/ui/RectMask.h"
#include "host/ui/UiGraphic.h"

namespace host {

namespace {

// Screen position of a world point on a canvas seen through `cam` (overlays: the point itself).
Vector2 ToScreen(const Vector3& world, const Camera* cam, bool& inFront) {
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    // The flag is only ever cleared here, so a caller sets it to true once and can test it after
    // several corners.
    if (s.z <= 0.0f) inFront = false;
    return {s.x, s.y};
}

float Cross(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside the convex quadrilateral (either winding); degenerate ones contain nothing.
bool InQuad(const Vector2 q[4], Vector2 p) {
    // A point inside lies on the same side of all four edges. For corners (0,0), (0,1), (1,1),
    // (1,0) the signed area term is -2; the point (0.5, 0.5) gives -0.5 at each edge and is
    // inside, while (2, 0.5) gives +1 at the third edge and is outside. A point on an edge gives 0
    // and counts as inside.
    float c[4];
    for (int i = 0; i < 4; ++i) c[i] = Cross(q[i], q[(i + 1) % 4], p);
    const float area = Cross(q[0], q[1], q[2]) + Cross(q[0], q[2], q[3]);
    if (area == 0.0f) return false;
    for (float v : c)
        if ((area > 0.0f && v < 0.0f) || (area < 0.0f && v > 0.0f)) return false;
    return true;
}

bool HasReceiver(const SceneObject& o) {
    auto* r = o.GetComponent<UiRaycastReceiver>();
    return r && r->enabled();
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine.Service<Input>();  // pointer events read input, which must be sampled first
}

UiSystem::~UiSystem() = default;

// Opens the next batch, reusing a slot and its item storage where one is left from the last
// layout. Camera, mode and scale come from the root, the sort order from the canvas itself.
// Callers keep the index, not a reference, because adding a batch may move the entries.
size_t UiSystem::NewBatch(Canvas& canvas, Canvas& root) {
    const size_t i = count_++;
    if (i == draws_.size()) {
        draws_.emplace_back();
        extras_.emplace_back();
    }
    UiCanvasDraw& d = draws_[i];
    BatchExtra& x = extras_[i];
    d.canvas = &canvas;
    d.mode = root.effectiveMode();
    d.camera = root.eventCamera();
    d.sortOrder = canvas.effectiveSortOrder();
    d.scaleFactor = root.scaleFactor();
    d.items.clear();
    x.rank = d.mode == CanvasRenderMode::ScreenOverlay ? 1 : 0;
    x.cameraDepth = d.camera ? d.camera->depth : 0.0f;
    x.sequence = i;
    // A receiver on either the canvas or its root is enough; without one the batch is drawn but
    // collects no hits.
    x.hittable = HasReceiver(canvas.object()) || HasReceiver(root.object());
    x.hits.clear();
    return i;
}

void UiSystem::Layout() {
    roots_.clear();
    engine_.ForEachOfType(Canvas::StaticType(), false, [&](Component* c) {
        auto* canvas = static_cast<Canvas*>(c);
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) roots_.push_back(canvas);
    });
    count_ = 0;
    for (Canvas* root : roots_) {
        root->PlaceRoot();
        const size_t b = NewBatch(*root, *root);
        Walk(root->transform(), nullptr, WalkState{b, 1.0f, true, false, {}}, true);
    }
    draws_.resize(count_);
    extras_.resize(count_);

    order_.resize(count_);
    for (size_t i = 0; i < count_; ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const BatchExtra &x = extras_[a], &y = extras_[b];
        // Overlays come after all camera canvases whatever their sort order: an overlay with order
        // 0 still lies above a camera canvas with order 10. Camera depth counts only among the
        // latter. The sequence settles ties, since std::sort does not keep equal entries in order.
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.rank == 0 && x.cameraDepth != y.cameraDepth) return x.cameraDepth < y.cameraDepth;
        if (draws_[a].sortOrder != draws_[b].sortOrder) return draws_[a].sortOrder < draws_[b].sortOrder;
        return x.sequence < y.sequence;
    });
    // Permute by swapping, so every list keeps its storage from frame to frame.
    spareDraws_.resize(count_);
    spareExtras_.resize(count_);
    for (size_t i = 0; i < count_; ++i) {
        std::swap(spareDraws_[i], draws_[order_[i]]);
        std::swap(spareExtras_[i], extras_[order_[i]]);
    }
    std::swap(draws_, spareDraws_);
    std::swap(extras_, spareExtras_);
}

// The state is passed by value, so what this object changes reaches its children but not its
// siblings. The order inside matters: the rectangle is placed before its corners are read, and
// groups are applied before the graphics they affect.
void UiSystem::Walk(Transform& node, UiRect* parentRect, WalkState st, bool isRoot) {
    SceneObject& o = node.object();
    if (!o.activeInHierarchy() || o.destroyPending()) return;

    UiRect* rect = nullptr;
    Canvas* nested = nullptr;
    bool hasGroup = false, hasMask = false, hasGraphic = false;
    for (const auto& c : o.components()) {
        const TypeInfo& type = c->Type();
        if (&type == &UiRect::StaticType()) rect = static_cast<UiRect*>(c.get());
        else if (&type == &Canvas::StaticType()) nested = static_cast<Canvas*>(c.get());
        else if (&type == &CanvasGroup::StaticType()) hasGroup = hasGroup || c->enabled();
        else if (&type == &RectMask::StaticType()) hasMask = hasMask || c->enabled();
        else if (type.IsA(UiGraphic::StaticType())) hasGraphic = true;
    }
    if (!isRoot) {
        // The root was already placed by Layout. Under a parent without a rectangle, an empty one
        // stands in, as in Refresh.
        if (rect) rect->Place(parentRect ? parentRect->local_ : Rect2D{});
        if (nested) {
            if (!nested->enabled()) return;  // a disabled canvas hides its subtree
            // From here the subtree is sorted on its own, yet it still carries the alpha, blocking
            // and mask gathered from its parents.
            if (nested->overrideSorting) st.batch = NewBatch(*nested, *nested->rootCanvas());
        }
    }
    if (hasGroup) {
        for (const auto& c : o.components()) {
            if (&c->Type() != &CanvasGroup::StaticType() || !c->enabled()) continue;
            const auto& g = static_cast<const CanvasGroup&>(*c);
            // The reset comes before the group's own values. Under a parent alpha of 0.5, a group
            // of 0.5 gives 0.25, or 0.5 if it ignores its parents.
            if (g.ignoreParentGroups) {
                st.alpha = 1.0f;
                st.blocks = true;
            }
            st.alpha *= Clamp01(g.alpha);
            st.blocks = st.blocks && g.blocksPointer;
        }
    }
    const Camera* cam = draws_[st.batch].camera;
    if (hasGraphic && rect) {
        const Rect2D& l = rect->local_;
        for (const auto& c : o.components()) {
            if (!c->Type().IsA(UiGraphic::StaticType()) || !c->isActiveAndEnabled()) continue;
            auto* g = static_cast<UiGraphic*>(c.get());
            Vector3 w[4] = {node.TransformPoint({l.xMin, l.yMin, 0}), node.TransformPoint({l.xMin, l.yMax, 0}),
                            node.TransformPoint({l.xMax, l.yMax, 0}), node.TransformPoint({l.xMax, l.yMin, 0})};
            // Drawing and hits are collected separately, so an invisible area can take rays. Alpha
            // plays no part in the hit test: a fully faded graphic still takes them unless its
            // group stops blocking.
            if (g->drawsSomething()) {
                UiDrawItem& item = draws_[st.batch].items.emplace_back();
                item.graphic = g;
                for (int i = 0; i < 4; ++i) item.corners[i] = w[i];
                item.color = g->color * g->tint();
                item.color.a *= st.alpha;
                item.masked = st.masked;
                item.mask = st.mask;
            }
            BatchExtra& x = extras_[st.batch];
            if (x.hittable && st.blocks && g->raycastTarget) {
                HitItem h{g, {}, st.masked, st.mask};
                bool front = true;
                for (int i = 0; i < 4; ++i) h.screen[i] = ToScreen(w[i], cam, front);
                // One corner behind the camera drops the whole element, as its projected outline
                // would be meaningless.
                if (front) x.hits.push_back(h);
            }
        }
    }
    // The mask is applied after the object's own graphics were collected, so it clips the children
    // and not the object itself. It is the screen bounding box of the four corners; a rotated mask
    // therefore clips to a larger, upright rectangle.
    if (hasMask && rect) {
        const Rect2D& l = rect->local_;
        const Vector3 corners[4] = {{l.xMin, l.yMin, 0}, {l.xMin, l.yMax, 0}, {l.xMax, l.yMax, 0}, {l.xMax, l.yMin, 0}};
        Rect2D r{1e30f, 1e30f, -1e30f, -1e30f};
        bool front = true;
        for (const Vector3& c : corners) {
            Vector2 s = ToScreen(node.TransformPoint(c), cam, front);
            r.xMin = std::fmin(r.xMin, s.x);
            r.yMin = std::fmin(r.yMin, s.y);
            r.xMax = std::fmax(r.xMax, s.x);
            r.yMax = std::fmax(r.yMax, s.y);
        }
        if (!front) r = Rect2D{};
        // Masks spanning 0 to 100 and 50 to 150 leave 50 to 100.
        st.mask = st.masked ? Rect2D::Intersect(st.mask, r) : r;
        st.masked = true;
    }
    // Children are collected after their parent and in order, which puts later siblings on top.
    for (Transform* child : node.children()) Walk(*child, rect, st, false);
}

void UiSystem::RaycastAll(Vector2 screen, std::vector<UiRaycastHit>& out) {
    Layout();
    RaycastLast(screen, out);
}

void UiSystem::RaycastLast(Vector2 screen, std::vector<UiRaycastHit>& out) const {
    out.clear();
    // Both loops run from last to first, as later batches and later items lie on top. Testing
    // before the decrement keeps the unsigned index from wrapping at 0.
    for (size_t b = count_; b-- > 0;) {
        const std::vector<HitItem>& hits = extras_[b].hits;
        for (size_t i = hits.size(); i-- > 0;) {
            const HitItem& h = hits[i];
            if (h.masked && !h.mask.Contains(screen)) continue;
            if (!InQuad(h.screen, screen)) continue;
            out.push_back({h.graphic, &h.graphic->object(), draws_[b].canvas, screen});
        }
    }
}

bool UiSystem::ScreenPointOf(SceneObject& object, Vector2& out) {
    auto* rect = object.GetComponent<UiRect>();
    if (!rect) return false;
    // No layout is needed first, because ScreenRect refreshes the rectangle and its parents.
    out = rect->ScreenRect().center();
    return true;
}

void UiSystem::SampleInput() {
    // UI events are handled before colliderPointer_, which runs even when no event system is
    // working.
    if (EventSystem* es = EventSystem::current()) es->Process(*this);
    colliderPointer_.Process();
}

}  // namespace host
