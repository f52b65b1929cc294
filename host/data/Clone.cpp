/*
 * Duplicates a live object tree in two passes inside one staging block of the engine. CopyTree
 * first creates the objects and components of the copy and notes in a CloneMap which copy stands
 * for which original. Clone then walks the noted pairs and fills in the registered fields with
 * CopyFieldValue, which sends references through that map. The passes can't be merged: a field may
 * point to an object later in the tree, whose copy must be in the map by then.
 */
#include "host/data/Clone.h"

#include <unordered_map>

#include "host/core/Log.h"
#include "host/core/SceneEvent.h"

namespace host {

namespace {

template <typename T>
void Copy(const void* from, void* to) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

struct Pair {
    const SceneObject* original;
    SceneObject* copy;
};

// Works parent first, so the first pair is the root of the copy. Children waiting to be destroyed
// are left out along with everything below them, and since they get no map entry, references to
// them keep pointing at the originals.
void CopyTree(const SceneObject& o, Transform* parent, Scene& scene, std::vector<Pair>& pairs, CloneMap& map) {
    Engine& engine = Engine::Current();
    SceneObject* c = engine.CreateObject(o.name(), &scene);
    if (!o.tag().empty()) c->SetTag(o.tag());
    if (o.layer() != 0) c->SetLayer(o.layer());
    if (!o.activeSelf()) c->SetActive(false);
    const Transform& from = o.transform();
    Transform& to = c->transform();
    to.SetLocalPositionAndRotation(from.localPosition(), from.localRotation());
    to.SetLocalScale(from.localScale());
    if (parent) to.SetParent(parent, false);
    map.targets[&o] = c;
    // The new object already has its transform, so the loop below skips this component and it has
    // to be mapped here.
    map.targets[&from] = &to;
    for (const auto& comp : o.components()) {
        if (comp.get() == &from) continue;
        Component* added = c->AddComponent(comp->Type());
        // A component that can't be added gets no map entry, which is how the field pass in Clone
        // knows to pass it over.
        if (!added) continue;
        if (!comp->enabled()) added->SetEnabled(false);
        map.targets[comp.get()] = added;
    }
    pairs.push_back({&o, c});
    for (const Transform* child : from.children())
        if (!child->object().destroyPending()) CopyTree(child->object(), &to, scene, pairs, map);
}

}  // namespace

void CopyFieldValue(const TypeDesc& t, const void* from, void* to, const CloneMap& remap) {
    switch (t.kind) {
        case FieldKind::Bool: Copy<bool>(from, to); break;
        case FieldKind::Int: Copy<int>(from, to); break;
        case FieldKind::Float: Copy<float>(from, to); break;
        case FieldKind::String: Copy<std::string>(from, to); break;
        case FieldKind::Enum: t.enumSet(to, t.enumGet(from)); break;
        case FieldKind::Vector2: Copy<Vector2>(from, to); break;
        case FieldKind::Vector3: Copy<Vector3>(from, to); break;
        case FieldKind::Vector4: Copy<Vector4>(from, to); break;
        case FieldKind::Quaternion: Copy<Quaternion>(from, to); break;
        case FieldKind::Color: Copy<Color>(from, to); break;
        case FieldKind::LayerMask: Copy<LayerMask>(from, to); break;
        case FieldKind::Key: Copy<Key>(from, to); break;
        case FieldKind::Curve: Copy<Curve>(from, to); break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: t.refSet(to, remap(t.refGet(from))); break;
        case FieldKind::Asset: t.assetSet(to, t.assetGet(from)); break;
        case FieldKind::List: {
            size_t n = t.listSize(from);
            t.listResize(to, n);
            void* src = const_cast<void*>(from);
            for (size_t i = 0; i < n; ++i) CopyFieldValue(*t.element, t.listAt(src, i), t.listAt(to, i), remap);
            break;
        }
        case FieldKind::Record: {
            void* src = const_cast<void*>(from);
            for (const FieldInfo& f : t.record->fields) CopyFieldValue(*f.type, f.Address(src), f.Address(to), remap);
            break;
        }
        case FieldKind::SceneEvent: {
            auto& dst = *static_cast<SceneEvent*>(to);
            dst.calls = static_cast<const SceneEvent*>(from)->calls;
            for (SceneEventCall& c : dst.calls) c.target.Reset(remap(c.target.Get()));
            break;
        }
    }
}

SceneObject* Clone(const SceneObject& original, Transform* parent) {
    Engine& engine = Engine::Current();
    Scene* scene = parent ? parent->object().scene() : original.scene();
    if (!scene) {
        Log::Warning("[Clone] " + Log::Quote(original.name()) + " belongs to no scene.");
        return nullptr;
    }
    engine.BeginStaging();
    std::vector<Pair> pairs;
    CloneMap map;
    CopyTree(original, parent, *scene, pairs, map);
    SceneObject* root = pairs.front().copy;
    // CopyTree wrote the local placement, which was relative to the original's parent. With a
    // parent at x = 10, unrotated and unscaled, and a local x of 1, the root of the copy must
    // stand at x = 11.
    if (!parent) root->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    if (!parent) root->transform().SetLocalScale(original.transform().lossyScale());
    for (const Pair& p : pairs) {
        const auto& from = p.original->components();
        for (const auto& comp : from) {
            auto it = map.targets.find(comp.get());
            if (it == map.targets.end() || comp.get() == &p.original->transform()) continue;
            void* src = comp.get();
            // The map holds Object pointers. Going back to Component first gives the same kind of
            // address as src before both become void pointers for Address.
            void* dst = static_cast<Component*>(it->second);
            for (const FieldInfo* f : comp->Type().AllFields()) CopyFieldValue(*f->type, f->Address(src), f->Address(dst), map);
        }
    }
    engine.EndStaging();
    return root;
}

}  // namespace host
