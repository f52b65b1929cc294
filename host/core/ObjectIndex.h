// The engine's indexed look-ups: components by type (under every type of their ancestry) and
// objects by name and by tag, each list in creation order so that "first" means the earliest
// created. The engine keeps it in step as components and objects come, go, are renamed or
// retagged; a look-up costs the same however many objects there are.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/Component.h"
#include "host/core/ComponentList.h"
#include "host/core/SceneObject.h"

namespace host {

class ObjectIndex {
public:
    // "Live" for a look-up: active in the hierarchy and not being destroyed.
    static bool IsLive(const Component* c) {
        return !c->destroyPending_ && c->object_->activeInHierarchy_ && !c->object_->destroyPending_;
    }
    static bool IsLive(const SceneObject* o) { return o->activeInHierarchy_ && !o->destroyPending_; }

    // ---- components by type ----
    void Add(Component& c);
    // Inline: every component that leaves passes here (a scene's unload, a batch destroyed).
    void Remove(Component& c) {
        ++changes_;
        for (const TypeInfo* a : c.Type().ancestry) {
            ComponentList& l = types_[a->id];
            l.Remove(&c);
            if (l.holes > 32 && l.holes * 2 > l.items.size()) l.Compact();
        }
    }
    Component* FindFirst(const TypeInfo& type, bool includeInactive) const;
    // Calls fn for every component of the type in creation order; fn may not create or destroy
    // components of that type.
    template <typename Fn>
    void ForEachOfType(const TypeInfo& type, bool includeInactive, Fn&& fn) const {
        if (type.id >= types_.size()) return;
        for (const ComponentList::Entry& e : types_[type.id].items) {
            Component* c = e.component;
            if (c && (includeInactive || IsLive(c))) fn(c);
        }
    }
    size_t CountOfType(const TypeInfo& type, bool includeInactive) const;

    // ---- objects by name and tag ----
    // A new object, under its name (and its tag, when it has one).
    void AddObject(SceneObject& o);
    void Renamed(SceneObject& o, const std::string& oldName);
    void Retagged(SceneObject& o, const std::string& oldTag);
    // An object of the batch being freed (its objects marked as freeing) leaves the name and tag
    // lists; its batch-mates under the same key leave with it in one sweep, so that freeing many
    // objects of one name stays linear.
    void LeaveWithBatch(SceneObject& o);
    SceneObject* FindWithTag(std::string_view tag, bool includeInactive) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag, bool includeInactive) const;
    SceneObject* FindByName(std::string_view name, bool includeInactive) const;

    // What is wrong with the index against the objects that exist (each at its place in
    // `objects`): a list out of order, an entry for something gone or moved, something missing.
    // Empty when it is sound.
    std::string Fault(const std::vector<std::unique_ptr<SceneObject>>& objects) const;
    // Increases with every change of the index.
    uint64_t changes() const { return changes_; }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ByKey = std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;

    static void KeyAdd(ByKey& index, const std::string& key, SceneObject* o);
    static void KeyRemove(ByKey& index, const std::string& key, SceneObject* o);
    static void KeyLeaveWithBatch(ByKey& index, const std::string& key, SceneObject* o);
    static SceneObject* FirstUnder(const ByKey& index, std::string_view key, bool includeInactive);
    static std::string KeyFault(const ByKey& index, const char* what, bool tags,
                                const std::vector<std::unique_ptr<SceneObject>>& objects);

    std::vector<ComponentList> types_;  // by TypeInfo::id
    ByKey byTag_;
    ByKey byName_;
    uint64_t changes_ = 0;
};

}  // namespace host
