// Scene objects: a name, a tag, a layer, an own active flag, a transform (always present) and
// the attached components. Objects are created and destroyed through the engine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Transform.h"

namespace host {

class Scene;

class SceneObject final : public Object {
public:
    // Creates an empty, active object at the origin in `scene` (the active scene when null).
    static SceneObject* Create(std::string name, Scene* scene = nullptr);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Increases whenever any object's layer is set: while it stands still, every layer does.
    static uint64_t layerChanges() { return layerChanges_; }
    // Increases whenever a component joins or leaves any object.
    static uint64_t componentChanges() { return componentChanges_; }
    // Increases whenever objects are marked for destruction: while it stands still, an object
    // seen not waiting for destruction still is not.
    static uint64_t destroyRequests() { return destroyRequests_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents, in a loaded scene and not being destroyed.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Destruction was requested; it takes effect at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    uint64_t sequence() const { return sequence_; }

    // Attaches a new component of type T (creation and enable run at once when the object is
    // active; otherwise creation waits until it first is).
    template <typename T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);

    // The first attached component of the type (disabled ones included), or nullptr.
    template <typename T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->Type().IsA(T::StaticType()) && !c->destroyPending_) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // On this object or its parents (nearest first); inactive objects only when asked.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInParent(T::StaticType(), includeInactive));
    }
    Component* GetComponentInParent(const TypeInfo& type, bool includeInactive) const;
    // On this object or its descendants, depth first in child order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Component*> found;
        CollectInChildren(T::StaticType(), includeInactive, found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(static_cast<T*>(c));
        return out;
    }
    void CollectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;

    // Every attached component, the transform first.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Invokes the named operation with `arg` on every component of this object that has it;
    // no receiver is required. Returns how many received it.
    int SendMessage(std::string_view operation, const Value& arg = {});

private:
    friend class Engine;
    friend class Transform;
    friend class ObjectIndex;
    friend class CallLists;
    SceneObject() = default;

    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool freeing_ = false;    // in the batch the engine is freeing right now
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    uint64_t sequence_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    size_t masterIndex_ = 0;  // position in the engine's object list
    static inline uint64_t layerChanges_ = 1;
    static inline uint64_t componentChanges_ = 1;
    static inline uint64_t destroyRequests_ = 1;
};

}  // namespace host
