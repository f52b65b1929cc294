/*
 * Holds a scene object's identity and its owned components, and answers searches over them.
 * Changes of name, tag, active state or components go through the current engine, so one must
 * exist when they are made. Searches follow the transform tree to parents and children, and pass
 * over components waiting for destruction. The static counters let callers keep cached results
 * until a count changes.
 */
#include "host/core/SceneObject.h"

#include "host/core/Engine.h"
#include "host/core/Log.h"

namespace host {

SceneObject* SceneObject::Create(std::string name, Scene* scene) {
    return Engine::Current().CreateObject(std::move(name), scene);
}

SceneObject::~SceneObject() {
    // Components go first, the transform last, so that destructors may still read it.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

void SceneObject::SetName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    Engine::Current().OnObjectRenamed(*this, old);
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    Engine::Current().OnObjectRetagged(*this, old);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning("[SceneObject] " + Log::Quote(name_) + ": layer " + std::to_string(layer) + " is outside 0..31.");
        return;
    }
    layer_ = layer;
    // Counts every accepted call, even one that sets the same layer; a rejected one leaves it as
    // it was.
    ++layerChanges_;
}

void SceneObject::SetActive(bool active) { Engine::Current().SetObjectActive(*this, active); }

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("[SceneObject] " + Log::Quote(name_) + ": " + type.name + " cannot be added (abstract type).");
        return nullptr;
    }
    // A second transform is refused by handing back the first; other types may be attached more
    // than once.
    if (&type == &Transform::StaticType() && transform_) {
        Log::Warning("[SceneObject] " + Log::Quote(name_) + " already has a transform.");
        return transform_;
    }
    Component* c = type.create();
    // The owner is set and the component stored before the engine hears of it, so code run from
    // there can already reach the object and find the component.
    c->object_ = this;
    components_.emplace_back(c);
    ++componentChanges_;
    Engine::Current().OnComponentAdded(*c);
    return c;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->Type().IsA(type) && !c->destroyPending_) return c.get();
    return nullptr;
}

Component* SceneObject::GetComponentInParent(const TypeInfo& type, bool includeInactive) const {
    // Starts at this object itself. An inactive object is skipped, not the end of the walk, so its
    // active parents are still searched.
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject& o = t->object();
        if (!includeInactive && !o.activeInHierarchy_) continue;
        if (Component* c = o.GetComponent(type)) return c;
    }
    return nullptr;
}

Component* SceneObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    // Cuts off the whole subtree, as nothing below an inactive object is active in the hierarchy.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* c = GetComponent(type)) return c;
    for (const Transform* child : transform_->children())
        if (Component* c = child->object().GetComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

void SceneObject::CollectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (c->Type().IsA(type) && !c->destroyPending_) out.push_back(c.get());
    for (const Transform* child : transform_->children())
        child->object().CollectInChildren(type, includeInactive, out);
}

int SceneObject::SendMessage(std::string_view operation, const Value& arg) {
    int received = 0;
    // Look up handles first: an operation may add or remove components.
    std::vector<Ref<Component>> targets;
    targets.reserve(components_.size());
    // Components added by an operation during the send do not receive it.
    for (const auto& c : components_) targets.emplace_back(c.get());
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        if (!c || c->destroyPending_) continue;
        if (const OperationInfo* op = c->Type().FindOperation(operation)) {
            op->invoke(*c, arg);
            ++received;
        }
    }
    return received;
}

}  // namespace host
