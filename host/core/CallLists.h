// The engine's call lists: which live components get the per-frame, late per-frame and physics
// step calls, in priority then creation order, and the queue of components waiting for their
// before-first-frame call. A component joins a list once it is live and has had its first-frame
// call, and leaves it when it stops being live.
//
// A call list may change while it is being dispatched: a member that leaves becomes a hole (it
// gets no call), one that joins waits until the dispatch ends (its first call is in the next
// round), so no one is called twice or skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/core/ComponentList.h"

namespace host {

class Component;
class SceneObject;

enum class CallList { Frame = 0, LateFrame = 1, PhysicsStep = 2 };

class CallLists {
public:
    // Into every list whose call the component's type has.
    void Add(Component& c);
    // Inline for the many components that leave without being in any list (a scene's unload).
    void Remove(Component& c) {
        const TypeInfo& t = c.Type();
        if (t.hasFrame || t.hasLateFrame || t.hasPhysicsStep) RemoveFromLists(c);
    }
    // Calls `hook` on every member of the list in order.
    void Dispatch(CallList list, void (Component::*hook)());

    // Queues a live component for its before-first-frame call.
    void QueueStart(Component& c);
    // Takes a component off that queue (it is leaving).
    void CancelStart(Component& c) {
        if (c.pendingStart_) TakeOffStartQueue(c);
    }
    // Before-first-frame calls for the queued components that are still live, in priority then
    // creation order; each then joins its call lists.
    void RunStarts();

    // What is wrong with the lists against the objects that exist: a list out of order, a member
    // that is not live or not started or of a type without that call, a live started component
    // missing from a list it should be in, a queued start out of place. Empty when they are sound.
    // Only meaningful between frames (not while a list is being dispatched).
    std::string Fault(const std::vector<std::unique_ptr<SceneObject>>& objects) const;
    // Increases with every change of the lists or the first-frame queue.
    uint64_t changes() const { return changes_; }

private:
    static constexpr int kListCount = 3;
    struct Bucket {
        int priority;
        ComponentList list;
    };
    ComponentList& BucketFor(int list, int priority);
    void RemoveFromLists(Component& c);
    void TakeOffStartQueue(Component& c);

    std::vector<Bucket> lists_[kListCount];  // buckets sorted by priority
    int dispatching_ = -1;                   // the list being dispatched, or -1
    std::vector<Component*> deferredAdds_[kListCount];
    std::vector<Component*> pendingStarts_;  // with holes (nullptr) for those taken off
    uint64_t changes_ = 0;
};

}  // namespace host
