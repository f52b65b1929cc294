// The 2D world's queries: colliders at a point and the nearest hit along a ray.
#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/physics/World2DImpl.h"

namespace host {

namespace {
// Answers point and ray queries through Box2D callbacks that share one acceptance test for layer,
// trigger and enabled state. OverlapPoint collects the colliders and sorts them by creation order;
// Raycast calls it first for the origin and casts the ray only when nothing lies there.
constexpr float kMaxRayLength = 1.0e6f;
}  // namespace

namespace {

struct PointQuery : b2QueryCallback {
    std::vector<Collider2D*>& out;
    b2Vec2 point;
    LayerMask mask;
    bool triggers;
    uint32_t stamp;
    PointQuery(std::vector<Collider2D*>& o, b2Vec2 p, LayerMask m, bool t, uint32_t s)
        : out(o), point(p), mask(m), triggers(t), stamp(s) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider2DRecord* r = physics2d::RecordOf(f);
        // The stamp marks a collider as already reported in this query, so it enters the list
        // once. Returning true continues the search.
        if (!PhysicsWorld2D::Impl::Accept(r, mask, triggers) || r->stamp == stamp || !f->TestPoint(point)) return true;
        r->stamp = stamp;
        out.push_back(r->collider);
        return true;
    }
};

struct RayQuery : b2RayCastCallback {
    LayerMask mask;
    bool triggers;
    Collider2DRecord* best = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1.0f;
    RayQuery(LayerMask m, bool t) : mask(m), triggers(t) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
        Collider2DRecord* r = physics2d::RecordOf(f);
        // Box2D reads -1 as "ignore this fixture and go on".
        if (!PhysicsWorld2D::Impl::Accept(r, mask, triggers)) return -1.0f;
        best = r;
        point = p;
        normal = n;
        fraction = frac;
        // Returning the fraction clips the ray there, so later reports can only be nearer and the
        // last one accepted is the nearest.
        return frac;
    }
};

}  // namespace

int PhysicsWorld2D::OverlapPoint(Vector2 point, std::vector<Collider2D*>& out, LayerMask mask, QueryTriggers q) {
    out.clear();
    Impl& w = *impl_;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(1.0e-4f, 1.0e-4f);
    box.upperBound = ToB2(point) + b2Vec2(1.0e-4f, 1.0e-4f);
    PointQuery cb(out, ToB2(point), mask, w.HitTriggers(q), ++w.queryStamp);
    w.world.QueryAABB(&cb, box);
    // Box2D reports in tree order; sorting makes the result, and Raycast's choice of the first
    // entry, repeatable.
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) { return a->sequence() < b->sequence(); });
    return static_cast<int>(out.size());
}

RaycastHit2D PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                     QueryTriggers q) {
    RaycastHit2D hit;
    Vector2 d = direction.Normalized();
    std::vector<Collider2D*> at;
    // Box2D's ray cast does not report a shape that contains the start point. This comes before
    // the distance check, so a ray of zero length still finds a collider at its origin.
    if (OverlapPoint(origin, at, mask, q) > 0) {
        hit.collider = at.front();
        hit.point = origin;
        hit.normal = -d;
        return hit;
    }
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (!(distance > 0.0f) || d.SqrLength() == 0.0f) return hit;
    // Keeps the end point finite when the caller passes infinity.
    distance = std::min(distance, kMaxRayLength);
    RayQuery cb(mask, impl_->HitTriggers(q));
    impl_->world.RayCast(&cb, ToB2(origin), ToB2(origin + d * distance));
    if (!cb.best) return hit;
    hit.collider = cb.best->collider;
    hit.point = FromB2(cb.point);
    hit.normal = FromB2(cb.normal);
    hit.fraction = cb.fraction;
    hit.distance = cb.fraction * distance;
    return hit;
}

}  // namespace host
