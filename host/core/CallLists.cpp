/*
 * Files components into buckets by type flags and priority, then walks the buckets to call a hook
 * on their members. A component goes from QueueStart to RunStarts, which makes its first-frame
 * call, and on to Add; RemoveFromLists and TakeOffStartQueue undo these stages. While Dispatch
 * walks a list, dispatching_ holds its index, and Add sends newcomers for that list to
 * deferredAdds_, so the buckets being walked are not inserted into. Fault recounts lists and queue
 * against the scene's objects.
 */
#include "host/core/CallLists.h"

#include <algorithm>

#include "host/core/Component.h"
#include "host/core/Object.h"
#include "host/core/Reflection.h"
#include "host/core/SceneObject.h"

namespace host {
namespace {

// Indexed by list number, so the order must match the values of CallList.
constexpr const char* kListNames[] = {"frame", "late frame", "physics step"};

// Slot numbers are CallList values: Dispatch casts the enum to the same index, so a new call needs
// its slot here, in the enum and in kListNames.
void Wants(const TypeInfo& t, bool (&wants)[3]) {
    wants[0] = t.hasFrame;
    wants[1] = t.hasLateFrame;
    wants[2] = t.hasPhysicsStep;
}

// fn(list) for every call list whose call the type has.
template <typename Fn>
void ForEachListOf(const TypeInfo& t, Fn&& fn) {
    bool wants[3];
    Wants(t, wants);
    for (int l = 0; l < 3; ++l)
        if (wants[l]) fn(l);
}

std::string Describe(const Component& c) {
    return "\"" + c.object().name() + "\" " + c.Type().name;
}

}  // namespace

// Finds the first bucket whose priority is not lower, which is either the match or the place that
// keeps the order. With buckets -10, 0 and 50, priority 20 lands on 50 and is inserted before it.
// An insertion can move the buckets, so use the returned reference before the next call.
ComponentList& CallLists::BucketFor(int list, int priority) {
    auto& buckets = lists_[list];
    auto it = std::lower_bound(buckets.begin(), buckets.end(), priority,
                               [](const Bucket& b, int p) { return b.priority < p; });
    if (it == buckets.end() || it->priority != priority) it = buckets.insert(it, Bucket{priority, {}});
    return it->list;
}

void CallLists::Add(Component& c) {
    ++changes_;
    ForEachListOf(c.Type(), [&](int l) {
        // Only the list being walked defers. A component added during the frame dispatch waits for
        // list 0 but enters list 1 at once.
        if (dispatching_ == l) {
            deferredAdds_[l].push_back(&c);
        } else {
            BucketFor(l, c.Type().priority).Insert(&c);
        }
    });
}

void CallLists::RemoveFromLists(Component& c) {
    ++changes_;
    const int priority = c.Type().priority;
    ForEachListOf(c.Type(), [&](int l) {
        // Drops an addition that is still waiting, so that Dispatch does not later read the
        // pointer of a component that has left.
        std::erase(deferredAdds_[l], &c);
        auto& buckets = lists_[l];
        auto it = std::lower_bound(buckets.begin(), buckets.end(), priority,
                                   [](const Bucket& b, int p) { return b.priority < p; });
        if (it != buckets.end() && it->priority == priority) it->list.Remove(&c);
    });
}

// Runs one dispatch at a time, since dispatching_ holds a single index and goes back to -1 at the
// end.
void CallLists::Dispatch(CallList which, void (Component::*hook)()) {
    const int list = static_cast<int>(which);
    dispatching_ = list;
    for (Bucket& b : lists_[list]) {
        auto& items = b.list.items;
        // Walks by index and tests each entry when it is reached, because a hook may remove
        // members further on, which then read as null.
        for (size_t i = 0; i < items.size(); ++i) {
            Component* c = items[i].component;
            if (c) (c->*hook)();
        }
    }
    // Holes are closed only after the walk, as moving entries earlier would shift them under its
    // index.
    dispatching_ = -1;
    for (Bucket& b : lists_[list])
        if (b.list.holes > 0) b.list.Compact();
    if (!deferredAdds_[list].empty()) {
        ++changes_;
        std::vector<Component*> adds;
        adds.swap(deferredAdds_[list]);
        for (Component* c : adds)
            if (c->live_ && c->started_) BucketFor(list, c->Type().priority).Insert(c);
    }
}

void CallLists::QueueStart(Component& c) {
    // A second call changes nothing, so a waiting component keeps one slot. The index stored below
    // lets TakeOffStartQueue find that slot without a search.
    if (c.pendingStart_) return;
    ++changes_;
    c.pendingStart_ = true;
    c.pendingStartIndex_ = static_cast<uint32_t>(pendingStarts_.size());
    pendingStarts_.push_back(&c);
}

// Clears the slot only if the stored index still leads to this component. RunStarts swaps the
// queue away, so a component cancelled during that pass may hold index 5 while the new queue is
// empty; then only the flag is reset.
void CallLists::TakeOffStartQueue(Component& c) {
    ++changes_;
    // Left as a gap (RunStarts skips it), so that removing many components stays linear.
    if (c.pendingStartIndex_ < pendingStarts_.size() && pendingStarts_[c.pendingStartIndex_] == &c)
        pendingStarts_[c.pendingStartIndex_] = nullptr;
    c.pendingStart_ = false;
}

void CallLists::RunStarts() {
    if (pendingStarts_.empty()) return;
    ++changes_;
    std::vector<Component*> starts;
    // Starts queued by the hooks below go into the emptied queue and wait for the next RunStarts.
    starts.swap(pendingStarts_);
    // Gaps must go before the sort, whose comparison needs real components.
    std::erase(starts, nullptr);
    std::stable_sort(starts.begin(), starts.end(), ByPriorityThenSequence);
    // A hook may destroy a component later in the batch, so each one is looked up again through
    // its Ref just before use.
    std::vector<Ref<Component>> refs(starts.begin(), starts.end());
    for (const Ref<Component>& ref : refs) {
        Component* c = ref.Get();
        if (!c) continue;
        c->pendingStart_ = false;
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        c->OnBeforeFirstFrame();
        // The hook may have destroyed or disabled its own component, so both are checked before it
        // joins the lists.
        if (ref.Get() && c->live_) Add(*c);
    }
}

std::string CallLists::Fault(const std::vector<std::unique_ptr<SceneObject>>& objects) const {
    if (dispatching_ != -1) return std::string("call lists: still dispatching the ") + kListNames[dispatching_] + " list";
    size_t members[kListCount] = {};
    for (int l = 0; l < kListCount; ++l) {
        if (!deferredAdds_[l].empty()) return std::string("call lists: additions to the ") + kListNames[l] + " list left waiting";
        const auto& buckets = lists_[l];
        for (size_t b = 0; b < buckets.size(); ++b) {
            // Priorities must strictly rise, so two buckets with the same priority are reported
            // too.
            if (b > 0 && buckets[b - 1].priority >= buckets[b].priority)
                return std::string("call lists: the ") + kListNames[l] + " list's priorities out of order";
            if (const char* shape = buckets[b].list.Fault())
                return std::string("call lists: the ") + kListNames[l] + " list: " + shape;
            for (const ComponentList::Entry& e : buckets[b].list.items) {
                const Component* c = e.component;
                if (!c) continue;
                ++members[l];
                bool wants[kListCount];
                Wants(c->Type(), wants);
                const char* wrong = !c->live_                                    ? " is not live"
                                    : !c->started_                               ? " has not had its first-frame call"
                                    : !wants[l]                                  ? " has no such call"
                                    : c->Type().priority != buckets[b].priority ? " is under another priority"
                                                                                 : nullptr;
                if (wrong) return std::string("call lists: in the ") + kListNames[l] + " list, " + Describe(*c) + wrong;
            }
        }
    }
    // Every member is live and started (and none is there twice), so equal totals mean no live
    // started component is missing.
    size_t expected[kListCount] = {};
    size_t queued = 0;
    for (const auto& o : objects)
        for (const auto& c : o->components_) {
            if (c->pendingStart_) ++queued;
            // A live component must be either started or queued; otherwise it would never reach a
            // call list.
            if (c->live_ && !c->started_ && !c->pendingStart_)
                return "call lists: " + Describe(*c) + " is live and waits for no first-frame call";
            if (!c->live_ || !c->started_) continue;
            bool wants[kListCount];
            Wants(c->Type(), wants);
            for (int l = 0; l < kListCount; ++l) expected[l] += wants[l];
        }
    for (int l = 0; l < kListCount; ++l)
        if (members[l] != expected[l])
            return std::string("call lists: the ") + kListNames[l] + " list has " + std::to_string(members[l]) +
                   " members for " + std::to_string(expected[l]) + " live components with that call";
    size_t waiting = 0;
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        const Component* c = pendingStarts_[i];
        if (!c) continue;
        ++waiting;
        // Each component stores one index, so one queued twice fails here at the slot that index
        // does not name.
        if (!c->pendingStart_ || c->pendingStartIndex_ != i)
            return "call lists: " + Describe(*c) + " is queued for its first-frame call at the wrong place";
    }
    // Catches a component whose flag is set but which has no slot: three flags against two filled
    // slots is a fault.
    if (waiting != queued)
        return "call lists: " + std::to_string(waiting) + " queued first-frame calls for " + std::to_string(queued) +
               " components waiting";
    return {};
}

}  // namespace host
