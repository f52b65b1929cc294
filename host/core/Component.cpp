/*
 * Connects a component to its object, the engine and the scheduler: look-ups are forwarded to
 * object_, enabling goes through the engine, and routines through the scheduler. Delayed calls are
 * routines as well: CallLater starts a CallAfter coroutine and keeps its handle in laterCalls_,
 * which CancelCall and IsCallPending search by operation name. The look-ups need object_ to be
 * set, while SetEnabled and the routine messages also handle a null one.
 */
#include "host/core/Component.h"

#include <algorithm>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Scheduler.h"

namespace host {

const TypeInfo& Component::StaticType() {
    // Built and registered once, on the first call. As the root type, its ancestry holds only
    // itself, at depth 0.
    static TypeInfo* info = [] {
        auto* t = new TypeInfo();
        t->name = "Component";
        t->ancestry = {t};
        t->depth = 0;
        TypeRegistry::Add(t);
        return t;
    }();
    return *info;
}

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

const std::string& Component::name() const { return object_->name(); }

bool Component::CompareTag(std::string_view tag) const { return object_->CompareTag(tag); }

Component* Component::GetComponent(const TypeInfo& type) const { return object_->GetComponent(type); }
Component* Component::GetComponentInParent(const TypeInfo& type, bool includeInactive) const {
    return object_->GetComponentInParent(type, includeInactive);
}
Component* Component::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    return object_->GetComponentInChildren(type, includeInactive);
}

void Component::SetEnabled(bool on) {
    // Without an object there is nothing to notify, so only the flag is stored.
    if (object_) {
        Engine::Current().SetComponentEnabled(*this, on);
    } else {
        enabled_ = on;
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!live_) {
        Log::Warning("[Routine] " + Log::Quote((object_ ? object_->name() : std::string())) + ": a " + Type().name +
                     " that is not active and enabled cannot start a routine.");
        return {};
    }
    return Scheduler::Current().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    // Only this component's own routines; one that has ended needs nothing.
    for (const RoutineHandle& h : routines_)
        if (h == handle) {
            // Returns right after Stop, so the loop does not depend on routines_ staying
            // unchanged.
            Scheduler::Current().Stop(handle);
            return;
        }
    HOST_CHECK(!handle.IsRunning(), Log::Quote((object_ ? object_->name() : std::string())) + ": a " + Type().name +
                                        " cannot stop a routine of another component");
}

void* Component::FieldAddress(std::string_view fieldName, const TypeDesc& type) const {
    const FieldInfo* field = Type().FindField(fieldName);
    // Types are compared by address, so asking for an int field as a float fails even though the
    // name matches.
    if (!HOST_CHECK(field && field->type == &type, Type().name + " has no field " + Log::Quote(fieldName) +
                                                       " of that kind"))
        return nullptr;
    return field->Address(const_cast<Component*>(this));
}

void Component::StopAllRoutines() { Scheduler::Current().StopAll(*this); }

namespace {
Routine CallAfter(Component* self, const OperationInfo* operation, double seconds) {
    co_await WaitSeconds(seconds);
    // The routine ends with its owner, so `self` is alive whenever this line runs.
    operation->invoke(*self, Value{});
}
}  // namespace

// Ended calls are pruned before the new one is added, which keeps laterCalls_ from growing with
// repeated use. A negative delay counts as 0. If the component is not live, StartRoutine returns
// an empty handle and nothing is recorded.
void Component::CallLater(std::string_view operation, float seconds) {
    const OperationInfo* op = Type().FindOperation(operation);
    if (!HOST_CHECK(op && !op->hasArgument, Type().name + "::CallLater(" + Log::Quote(operation) +
                                                "): no operation of that name without an argument"))
        return;
    std::erase_if(laterCalls_, [](const LaterCall& c) { return !c.routine.IsRunning(); });
    RoutineHandle h = StartRoutine(CallAfter(this, op, std::max(0.0f, seconds)));
    if (h.IsRunning()) laterCalls_.push_back({op, h});
}

// Stops the matches first and erases afterwards, so the list is not altered by this loop. The
// erase also drops ended calls of other operations.
void Component::CancelCall(std::string_view operation) {
    for (const LaterCall& c : laterCalls_)
        if (c.operation->name == operation) Scheduler::Current().Stop(c.routine);
    std::erase_if(laterCalls_, [](const LaterCall& c) { return !c.routine.IsRunning(); });
}

bool Component::IsCallPending(std::string_view operation) const {
    // An ended call can stay in the list until the next pruning, so a matching name alone does not
    // mean it is pending.
    for (const LaterCall& c : laterCalls_)
        if (c.operation->name == operation && c.routine.IsRunning()) return true;
    return false;
}

}  // namespace host
