/*
 * Keeps local placement as the stored truth and derives the world matrix and rotation on demand.
 * Setters change local values and mark the whole subtree dirty; the next world read rebuilds the
 * cache, pulling parents up to date first. World setters convert into the parent's space, then
 * take the same path. Reparenting must keep parent_ and the parent's children_ in agreement, since
 * dirtying walks down one and rebuilding walks up the other.
 */
#include "host/core/Transform.h"
#include "host/core/Log.h"

#include <algorithm>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"

namespace host {

HOST_REGISTER_COMPONENT(Transform, 0) {}

// Descends even into children that are already dirty, because each version must move on every
// change. A setter therefore costs time in proportion to the subtree below it.
void Transform::MarkDirty() {
    ++placementChanges_;
    dirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::Recompute() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        // Rotation is composed apart from the matrix, so scale never has to be separated out of
        // it.
        worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Matrix4x4& Transform::localToWorld() const {
    if (dirty_) Recompute();
    return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion r) {
    localRotation_ = r.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r) {
    localPosition_ = p;
    localRotation_ = r.Normalized();
    MarkDirty();
}

Vector3 Transform::position() const { return localToWorld().GetPosition(); }

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

Quaternion Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

void Transform::SetRotation(Quaternion r) {
    // World rotation is parent times local, so the parent's inverse goes on the left: a parent at
    // 90 degrees about Y and a target of 120 leave 30 local.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r).Normalized();
    MarkDirty();
}

// Sets both parts before a single MarkDirty, so the subtree is walked once.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r).Normalized();
    MarkDirty();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocal().MultiplyPoint3x4(p); }

void Transform::Translate(Vector3 delta, Space space) {
    // Only rotation is applied to the delta, so a scaled object still moves by the delta's full
    // length in world units.
    if (space == Space::Self) delta = rotation() * delta;
    SetPosition(position() + delta);
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 dir = worldPoint - position();
    // Within about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

bool Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return true;
    // A cycle would make MarkDirty and the walks up parent_ run without end.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return false;
    // Read before relinking: afterwards these would be worked out from the new parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    SceneObject& obj = object();
    Scene* oldScene = obj.scene();
    bool wasRoot = parent_ == nullptr;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);

    if (keepWorld) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(parent_->rotation()) * worldRot).Normalized();
            Vector3 ps = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 3 becomes 2 locally. An axis the parent
            // flattens to 0 gets 0, as no local value could restore it.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                           ps.z != 0 ? worldScale.z / ps.z : 0.0f};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    // Called last, when links, local values and dirty flags already describe the new place.
    Engine::Current().OnParentChanged(obj, oldScene, wasRoot);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (!HOST_CHECK(index >= 0 && index < childCount(), Log::Quote(object().name()) + ": child " + std::to_string(index) +
                                                           " of " + std::to_string(childCount())))
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes the first child matching each segment and never backtracks: for "a/b" with two children
// named "a", only the first is searched for "b".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->object().name() == seg) {
                next = c;
                break;
            }
        cur = next;
        if (end == path.size()) break;
        start = end + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Counts a transform as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        const auto& roots = object().scene()->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), &object());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;  // roots keep creation order
    auto& list = parent_->children_;
    // Removing first makes the index refer to the remaining siblings: moving a to 2 in a, b, c
    // gives b, c, a. The clamp then turns the huge index of SetAsLastSibling into the end.
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

}  // namespace host
