/*
 * Breaks a box-shaped body in two along its longest side and puts a pair of moving pieces in its
 * place. Demolish picks the middle and hands it to DemolishAt, which sets the demolished flag, has
 * MakeFragments build the pieces, raises the events and then switches the body's object off.
 * Pieces take over the body's visuals through registered fields, so a renderer value that is not
 * registered does not reach them. The activated and demolished flags steer the calls: Activate
 * releases a waiting body, and does nothing after demolition.
 */
#include "host/packages/BreakableBody.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/LineRenderer.h"

namespace host {

HOST_REGISTER_COMPONENT(BreakableBody, 0) {
    HOST_FIELD(t, startInactive);
    HOST_FIELD(t, fragmentLifetime);
    HOST_FIELD(t, fragmentSeparation);
    HOST_FIELD(t, makeFragments);
    t.Field("demolished", &BreakableBody::demolished_);
    t.Field("activated", &BreakableBody::activated_);
    t.Operation("Activate", &BreakableBody::Activate);
    t.Operation("Demolish", &BreakableBody::Demolish);
}

HOST_REGISTER_COMPONENT(BreakableFragment, 0) {
    HOST_FIELD(t, lifetime);
    HOST_FIELD(t, age);
}

// One event serves the whole program, not one per engine, and it is constructed on the first call.
Event<BreakableBody&>& BreakableBody::AnyDemolished() {
    static Event<BreakableBody&> event;
    return event;
}

RigidBody* BreakableBody::rigidBody() const { return GetComponent<RigidBody>(); }

void BreakableBody::OnCreate() {
    // The body is held kinematic until Activate; a body whose activated flag is already set is not
    // frozen again.
    if (startInactive && !activated_)
        if (RigidBody* rb = rigidBody()) rb->SetKinematic(true);
}

void BreakableBody::Activate() {
    if (demolished_) return;
    bool first = !activated_;
    activated_ = true;
    RigidBody* rb = rigidBody();
    if (!rb) return;
    // Only the first call releases the hold, so later calls just wake the body and leave a
    // kinematic state set in the meantime alone.
    if (first && startInactive) rb->SetKinematic(false);
    rb->WakeUp();
}

// Cutting at the box centre, or at the object's position when there is no box, gives two equal
// halves.
void BreakableBody::Demolish() {
    Vector3 middle = transform().position();
    if (auto* box = GetComponent<BoxCollider>()) middle = transform().TransformPoint(box->center());
    DemolishAt(middle);
}

void BreakableBody::DemolishAt(Vector3 cutPoint) {
    if (demolished_ || !isActiveAndEnabled()) return;
    // Set before the events are raised, so a handler that demolishes this body again returns at
    // once. Handlers run while the pieces already exist and the body's object has not yet been
    // switched off here.
    demolished_ = true;
    if (makeFragments) MakeFragments(cutPoint);
    onDemolished.Raise(*this);
    AnyDemolished().Raise(*this);
    object().SetActive(false);
}

// ---- fragments -------------------------------------------------------------------------------

namespace {

float& At(Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float At(const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Goes by name: a type counts when a name in its ancestry ends in "Renderer" (8 characters), so
// renaming a renderer type can drop it from the pieces.
bool IsVisual(const TypeInfo& type) {
    for (const TypeInfo* t : type.ancestry) {
        std::string_view n = t->name;
        if (n.size() >= 8 && n.substr(n.size() - 8) == "Renderer") return true;
    }
    return false;
}

void CopyValue(const TypeDesc& type, void* to, const void* from) {
    switch (type.kind) {
        case FieldKind::Asset: type.assetSet(to, type.assetGet(from)); break;
        case FieldKind::Curve: *static_cast<Curve*>(to) = *static_cast<const Curve*>(from); break;
        // Listeners are not carried over; the target keeps its own event.
        case FieldKind::SceneEvent: break;
        case FieldKind::List: {
            size_t n = type.listSize(from);
            type.listResize(to, n);
            for (size_t i = 0; i < n; ++i)
                CopyValue(*type.element, type.listAt(to, i), type.listAt(const_cast<void*>(from), i));
            break;
        }
        case FieldKind::Record:
            for (const FieldInfo& f : type.record->fields)
                CopyValue(*f.type, f.Address(to), f.Address(const_cast<void*>(from)));
            break;
        case FieldKind::Vector4: *static_cast<Vector4*>(to) = *static_cast<const Vector4*>(from); break;
        default: WriteValue(type, to, ReadValue(type, from)); break;
    }
}

bool HasVisual(const SceneObject& o) {
    for (const auto& c : o.components())
        if (IsVisual(c->Type())) return true;
    for (const Transform* child : o.transform().children())
        if (HasVisual(child->object())) return true;
    return false;
}

// Copies the visual components of `from` onto `to`, and recreates the children that carry any
// (with their local placement).
void CopyVisuals(SceneObject& from, SceneObject& to) {
    for (const auto& c : from.components()) {
        if (!IsVisual(c->Type()) || !c->Type().create) continue;
        Component* copy = to.AddComponent(c->Type());
        if (copy) {
            CopyRegisteredFields(*c, *copy);
            copy->SetEnabled(c->enabled());
        }
    }
    for (Transform* child : from.transform().children()) {
        // A child without visuals of its own is still recreated when a descendant has some, which
        // keeps the chain of local placements intact.
        if (!HasVisual(child->object())) continue;
        SceneObject* copy = Engine::Current().CreateObject(child->object().name(), to.scene());
        copy->transform().SetParent(&to.transform(), false);
        copy->transform().SetLocalPositionAndRotation(child->localPosition(), child->localRotation());
        copy->transform().SetLocalScale(child->localScale());
        copy->SetLayer(child->object().layer());
        CopyVisuals(child->object(), *copy);
    }
}

// The part of a polyline (in the body's local space) between a and b along `axis`.
std::vector<Vector3> ClipLine(const std::vector<Vector3>& points, int axis, float a, float b) {
    std::vector<Vector3> out;
    // Both ends count as inside, so a point exactly on the cut goes to both pieces.
    auto inside = [&](const Vector3& p) { return At(p, axis) >= a && At(p, axis) <= b; };
    auto cross = [&](const Vector3& p, const Vector3& q, float plane) {
        float t = (plane - At(p, axis)) / (At(q, axis) - At(p, axis));
        return Vector3::LerpUnclamped(p, q, t);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        if (inside(p)) out.push_back(p);
        if (i + 1 == points.size()) break;
        const Vector3& q = points[i + 1];
        float pa = At(p, axis), qa = At(q, axis);
        // A segment that runs parallel to the planes cannot cross them, and cross would divide by
        // zero.
        if (pa == qa) continue;
        // Boundary crossings between p and q, in order along the segment.
        float planes[2] = {a, b};
        // Crossings must come out in travel order: from 10 to 0 with planes 2 and 6, the line
        // meets 6 first, then 2.
        if (qa < pa) std::swap(planes[0], planes[1]);
        for (float plane : planes) {
            // Strict comparisons, because an end point lying on a plane is already added by the
            // inside test and would appear twice.
            bool between = (pa < plane && plane < qa) || (qa < plane && plane < pa);
            if (between) out.push_back(cross(p, q, plane));
        }
    }
    return out;
}

}  // namespace

void CopyRegisteredFields(const Component& from, Component& to) {
    // Field addresses only fit the same type, so a mismatch copies nothing.
    if (&from.Type() != &to.Type()) return;
    void* src = const_cast<Component*>(&from);
    for (const FieldInfo* f : from.Type().AllFields()) CopyValue(*f->type, f->Address(&to), f->Address(src));
}

void BreakableBody::MakeFragments(Vector3 cutPoint) {
    Transform& t = transform();
    // Without a box collider the body is treated as a unit cube around its origin.
    Vector3 center{}, size{1, 1, 1};
    if (auto* box = GetComponent<BoxCollider>()) {
        center = box->center();
        size = box->size();
    }
    Vector3 scale = t.lossyScale();
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(At(size, i) * At(scale, i)) > std::fabs(At(size, axis) * At(scale, axis))) axis = i;
    float lo = At(center, axis) - At(size, axis) * 0.5f;
    float len = At(size, axis);
    // Also catches NaN. It leaves before staging begins, so BeginStaging and EndStaging stay
    // paired; the body is still demolished, just without pieces.
    if (!(len > 0.0f)) return;
    // Each piece keeps at least a tenth of the length, so f below stays clear of zero and can be
    // divided by.
    float cut = std::clamp(At(t.InverseTransformPoint(cutPoint), axis), lo + 0.1f * len, lo + 0.9f * len);

    Vector3 along{};
    At(along, axis) = 1.0f;
    Vector3 apart = t.TransformDirection(along).Normalized();
    RigidBody* own = rigidBody();
    Vector3 velocity = own ? own->velocity() : Vector3{};
    Engine& engine = Engine::Current();

    // Built staged, so that the copied components are created and enabled with their values.
    engine.BeginStaging();
    for (int j = 0; j < 2; ++j) {
        float a = j == 0 ? lo : cut;
        float b = j == 0 ? cut : lo + len;
        float f = (b - a) / len;
        // The fragment's frame is the body's, squeezed along the axis by f and shifted so that
        // [lo, lo + len] of the body's box lands on [a, b].
        Vector3 shift{};
        // With lo = -1, len = 2 and cut = 0.5, the first piece has f = 0.75 and shift -0.25, which
        // maps -1 to -1 and 1 to 0.5.
        At(shift, axis) = a - f * lo;
        SceneObject* frag = engine.CreateObject(object().name() + (j == 0 ? "_FragmentA" : "_FragmentB"), object().scene());
        frag->SetLayer(object().layer());
        Vector3 fragScale = scale;
        At(fragScale, axis) *= f;
        frag->transform().SetPositionAndRotation(t.TransformPoint(shift), t.rotation());
        frag->transform().SetLocalScale(fragScale);
        CopyVisuals(object(), *frag);
        // A line of the body keeps only its part, in the fragment's own space, so that it falls
        // with the fragment.
        if (auto* line = GetComponent<LineRenderer>()) {
            if (auto* copy = frag->GetComponent<LineRenderer>()) {
                std::vector<Vector3> local;
                local.reserve(line->positions.size());
                for (const Vector3& p : line->positions) local.push_back(line->useWorldSpace ? t.InverseTransformPoint(p) : p);
                std::vector<Vector3> part = ClipLine(local, axis, a, b);
                // Undoes the squeeze and shift: in that example a point at 0.5 becomes (0.5 +
                // 0.25) / 0.75 = 1, the end of the piece's box.
                for (Vector3& p : part) At(p, axis) = (At(p, axis) - At(shift, axis)) / f;
                copy->positions = std::move(part);
                copy->useWorldSpace = false;
                if (copy->positions.size() < 2) copy->SetEnabled(false);
            }
        }
        auto* box = frag->AddComponent<BoxCollider>();
        // The body's full centre and size are right here, since the piece's scale already shrinks
        // the box.
        box->SetCenter(center);
        box->SetSize(size);
        auto* body = frag->AddComponent<RigidBody>();
        // The pieces keep the body's velocity and part in opposite directions, the low side
        // towards negative.
        body->SetVelocity(velocity + apart * (j == 0 ? -fragmentSeparation : fragmentSeparation));
        // A lifetime of zero or less leaves the pieces in place with no timer.
        if (fragmentLifetime > 0.0f) frag->AddComponent<BreakableFragment>()->lifetime = fragmentLifetime;
        fragments_.emplace_back(frag);
    }
    engine.EndStaging();
}

// Adds up frame time and destroys the whole object, children included, once the lifetime is
// reached.
void BreakableFragment::OnFrame() {
    age += Time::FrameTime();
    if (age >= lifetime) Engine::Current().Destroy(&object());
}

}  // namespace host
