// The placement of a scene object: local position, rotation and scale relative to its parent,
// the hierarchy (parent, ordered children) and the world placement derived from both.
#pragma once

#include <string_view>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {

class Transform final : public Component {
    HOST_COMPONENT(Transform, Component)

    enum class Space { World, Self };

    // ---- local placement ----
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion r);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion r);

    // ---- world placement ----
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion r);
    void SetPositionAndRotation(Vector3 p, Quaternion r);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // World scale as the product of the local scales (ignores skew from rotated parents).
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 forward() const { return rotation() * Vector3::Forward(); }

    const Matrix4x4& localToWorld() const;
    Matrix4x4 worldToLocal() const { return localToWorld().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorld().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Rotation only.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    // Rotation and scale.
    Vector3 TransformVector(Vector3 v) const { return localToWorld().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocal().MultiplyVector(v); }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    // Turns forward towards the world point.
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::Up());

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    // With `keepWorld` the world placement stays and the local one is recomputed; without it
    // the local values stay. A parent inside this object's own subtree is refused.
    bool SetParent(Transform* newParent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or nullptr when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by relative path "a/b/c" (a single name is a direct child), or nullptr.
    Transform* Find(std::string_view path) const;
    // The topmost transform of this hierarchy.
    Transform* root();
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(1u << 30)); }

    // Increases whenever the world placement of this transform changes (through itself or a
    // parent); the physics world compares it to push moved transforms.
    uint64_t version() const { return version_; }
    // Increases whenever any transform's world placement changes: while it stands still, every
    // version does.
    static uint64_t placementChanges() { return placementChanges_; }

private:
    friend class SceneObject;
    friend class Engine;
    void MarkDirty();
    void Recompute() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable bool dirty_ = true;
    uint64_t version_ = 1;
    static inline uint64_t placementChanges_ = 1;
};

}  // namespace host
