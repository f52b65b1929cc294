/*
 * Maintains three sets of lists, components by type and objects by name and by tag, and answers
 * look-ups by walking one list. The object lists are ordered by sequence_, which lets adding and
 * removing use a binary search and makes the first match the earliest created. Callers must report
 * each change: a rename or retag after the field has changed, a departure while the object can
 * still be read. Fault compares all the lists with the objects that exist, and changes_ counts the
 * reported changes.
 */
#include "host/core/ObjectIndex.h"

#include <algorithm>

#include "host/core/Reflection.h"

namespace host {
namespace {

// The callers pass the object's own masterIndex_ as the position, so ownership is checked with one
// comparison instead of a search.
bool Owned(const SceneObject* o, const std::vector<std::unique_ptr<SceneObject>>& objects, size_t at) {
    return at < objects.size() && objects[at].get() == o;
}

std::string Describe(const Component& c) {
    return "\"" + c.object().name() + "\" " + c.Type().name;
}

bool Inherits(const Component& c, uint32_t typeId) {
    for (const TypeInfo* a : c.Type().ancestry)
        if (a->id == typeId) return true;
    return false;
}

}  // namespace

// ---- components by type ----------------------------------------------------------------------

void ObjectIndex::Add(Component& c) {
    ++changes_;
    // TypeRegistry::Add hands out ids as registration positions, so one list per registered type
    // covers each ancestry id. With 12 types the ids run from 0 to 11. A type registered later
    // gets its list at the next Add, which is why look-ups compare the id with the size first.
    if (types_.size() < TypeRegistry::Count()) types_.resize(TypeRegistry::Count());
    for (const TypeInfo* a : c.Type().ancestry) types_[a->id].Insert(&c);
}

Component* ObjectIndex::FindFirst(const TypeInfo& type, bool includeInactive) const {
    if (type.id >= types_.size()) return nullptr;
    for (const ComponentList::Entry& e : types_[type.id].items) {
        Component* c = e.component;
        // A null component is a hole left by a removal and stays in the list until it is
        // compacted, so it must be skipped before IsLive reads it.
        if (c && (includeInactive || IsLive(c))) return c;
    }
    return nullptr;
}

size_t ObjectIndex::CountOfType(const TypeInfo& type, bool includeInactive) const {
    size_t n = 0;
    // Counts through the same walk as ForEachOfType, so holes and inactive components are treated
    // alike; the cost grows with the length of the type's list.
    ForEachOfType(type, includeInactive, [&](Component*) { ++n; });
    return n;
}

// ---- objects by name and tag -----------------------------------------------------------------

void ObjectIndex::AddObject(SceneObject& o) {
    ++changes_;
    // An empty name is filed like any other, while an empty tag means untagged and gets no entry.
    // KeyFault counts on the same distinction.
    KeyAdd(byName_, o.name_, &o);
    if (!o.tag_.empty()) KeyAdd(byTag_, o.tag_, &o);
}

// Expects o.name_ to hold the new name already; the old one is passed in because the entry is
// still filed under it. The sequence does not change, so the object takes its creation-order place
// among those that share the new name.
void ObjectIndex::Renamed(SceneObject& o, const std::string& oldName) {
    ++changes_;
    KeyRemove(byName_, oldName, &o);
    KeyAdd(byName_, o.name_, &o);
}

void ObjectIndex::Retagged(SceneObject& o, const std::string& oldTag) {
    ++changes_;
    // Either side may be untagged: going from no tag to "a" just adds an entry, and going from "a"
    // to no tag just removes one.
    if (!oldTag.empty()) KeyRemove(byTag_, oldTag, &o);
    if (!o.tag_.empty()) KeyAdd(byTag_, o.tag_, &o);
}

// The name and tag must still be those the object is filed under, and freeing_ must already be set
// on the whole batch, since the sweep picks its entries by that mark.
void ObjectIndex::LeaveWithBatch(SceneObject& o) {
    ++changes_;
    KeyLeaveWithBatch(byName_, o.name_, &o);
    if (!o.tag_.empty()) KeyLeaveWithBatch(byTag_, o.tag_, &o);
}

SceneObject* ObjectIndex::FindWithTag(std::string_view tag, bool includeInactive) const {
    return FirstUnder(byTag_, tag, includeInactive);
}

std::vector<SceneObject*> ObjectIndex::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    // The result is a separate list in creation order, so later changes to the index do not
    // disturb a caller that is looping over it.
    std::vector<SceneObject*> out;
    auto found = byTag_.find(tag);
    if (found == byTag_.end()) return out;
    for (SceneObject* o : found->second)
        if (includeInactive || IsLive(o)) out.push_back(o);
    return out;
}

SceneObject* ObjectIndex::FindByName(std::string_view name, bool includeInactive) const {
    return FirstUnder(byName_, name, includeInactive);
}

void ObjectIndex::KeyAdd(ByKey& index, const std::string& key, SceneObject* o) {
    auto& list = index[key];
    // An object later than the last entry is appended without a search. Given sequences 3, 7 and
    // 12, an object with 15 goes to the end, while one with 9 takes the binary search and lands
    // before 12.
    if (list.empty() || list.back()->sequence_ < o->sequence_) {
        list.push_back(o);
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    list.insert(it, o);
}

void ObjectIndex::KeyRemove(ByKey& index, const std::string& key, SceneObject* o) {
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& list = found->second;
    // The search finds the first entry whose sequence is not lower than the object's, and the
    // pointer comparison then confirms it. If the object is not listed, nothing is removed.
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    if (it != list.end() && *it == o) list.erase(it);
    // No key may keep an empty list; KeyFault reports one as a fault.
    if (list.empty()) index.erase(found);
}

void ObjectIndex::KeyLeaveWithBatch(ByKey& index, const std::string& key, SceneObject* o) {
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& list = found->second;
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    if (it == list.end() || *it != o) return;  // already swept with an earlier one of its batch
    // The last entry can go without touching the others, so a batch freed from newest to oldest is
    // one pop each.
    if (it + 1 == list.end()) {
        list.pop_back();
    } else {
        // Takes out all marked objects under this key at once. If 1000 objects of one name are
        // freed oldest first, the first call sweeps them all and the other 999 find nothing to do.
        // Erasing them singly from the front would shift the remaining entries each time.
        std::erase_if(list, [](const SceneObject* x) { return x->freeing_; });
    }
    if (list.empty()) index.erase(found);
}

SceneObject* ObjectIndex::FirstUnder(const ByKey& index, std::string_view key, bool includeInactive) {
    auto found = index.find(key);
    if (found == index.end()) return nullptr;
    // The list is in creation order, so the first object that passes the filter is the earliest
    // created one.
    for (SceneObject* o : found->second)
        if (includeInactive || IsLive(o)) return o;
    return nullptr;
}

// ---- soundness -------------------------------------------------------------------------------

std::string ObjectIndex::Fault(const std::vector<std::unique_ptr<SceneObject>>& objects) const {
    // Every entry is of something that exists, in a strictly ordered list (so none is there
    // twice); then equal totals mean nothing that exists is missing.
    size_t entries = 0;
    for (uint32_t id = 0; id < types_.size(); ++id) {
        const ComponentList& list = types_[id];
        if (const char* shape = list.Fault()) return std::string("type index: ") + shape;
        for (const ComponentList::Entry& e : list.items) {
            const Component* c = e.component;
            // Holes are not counted, or the total could not match the memberships expected below.
            if (!c) continue;
            ++entries;
            const SceneObject* o = c->object_;
            if (!Owned(o, objects, o->masterIndex_)) return "type index: " + Describe(*c) + " of an object that is gone";
            if (std::none_of(o->components_.begin(), o->components_.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; }))
                return "type index: " + Describe(*c) + " is no longer on its object";
            if (!Inherits(*c, id)) return "type index: " + Describe(*c) + " is listed under a type it is not";
        }
    }
    // A component is listed once for each type in its ancestry, so one with three types there
    // accounts for three entries.
    size_t expected = 0;
    for (const auto& o : objects)
        for (const auto& c : o->components_) expected += c->Type().ancestry.size();
    // The totals are compared first, and the slow search that names a missing component runs just
    // when they differ.
    if (entries != expected) {
        for (const auto& o : objects)
            for (const auto& c : o->components_)
                for (const TypeInfo* a : c->Type().ancestry) {
                    const Component* want = c.get();
                    const bool listed =
                        a->id < types_.size() &&
                        std::any_of(types_[a->id].items.begin(), types_[a->id].items.end(),
                                    [want](const ComponentList::Entry& e) { return e.component == want; });
                    if (!listed) return "type index: " + Describe(*c) + " is missing under " + a->name;
                }
        return "type index: " + std::to_string(entries) + " entries for " + std::to_string(expected) + " memberships";
    }
    // The flag tells KeyFault whether objects with an empty key are left out: they count for names
    // but not for tags.
    if (std::string f = KeyFault(byName_, "name", false, objects); !f.empty()) return f;
    return KeyFault(byTag_, "tag", true, objects);
}

std::string ObjectIndex::KeyFault(const ByKey& index, const char* what, bool tags,
                                  const std::vector<std::unique_ptr<SceneObject>>& objects) {
    const std::string prefix = std::string(what) + " index: ";
    size_t entries = 0;
    for (const auto& [key, list] : index) {
        if (list.empty()) return prefix + "an empty list under \"" + key + "\"";
        for (size_t i = 0; i < list.size(); ++i) {
            const SceneObject* o = list[i];
            // The comparison is strict, so an object listed twice under one key is caught as well.
            if (i > 0 && list[i - 1]->sequence_ >= o->sequence_) return prefix + "\"" + key + "\" out of creation order";
            if (!Owned(o, objects, o->masterIndex_)) return prefix + "an object under \"" + key + "\" is gone";
            const std::string& actual = tags ? o->tag_ : o->name_;
            if (actual != key) return prefix + "\"" + o->name_ + "\" is listed under \"" + key + "\"";
        }
        entries += list.size();
    }
    // With ten objects of which four are tagged, the name index must hold ten entries and the tag
    // index four.
    size_t expected = 0;
    for (const auto& o : objects)
        if (!tags || !o->tag_.empty()) ++expected;
    if (entries != expected) {
        for (const auto& o : objects) {
            const std::string& key = tags ? o->tag_ : o->name_;
            if (tags && key.empty()) continue;
            auto found = index.find(key);
            if (found == index.end() || std::find(found->second.begin(), found->second.end(), o.get()) == found->second.end())
                return prefix + "\"" + o->name_ + "\" is missing under \"" + key + "\"";
        }
        return prefix + std::to_string(entries) + " entries for " + std::to_string(expected) + " objects";
    }
    return {};
}

}  // namespace host
