/*
 * Turns each stored call into an invocation by looking the operation name up at the moment of the
 * raise, so a wrong name shows only then.
 */
#include "host/core/SceneEvent.h"

#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace host {

void SceneEvent::Invoke() {
    // Copy: a call may change this event's list.
    std::vector<SceneEventCall> snapshot = calls;
    for (const SceneEventCall& call : snapshot) {
        Object* target = call.target.Get();
        if (!target) continue;  // a missing reference is skipped
        if (auto* c = dynamic_cast<Component*>(target)) {
            if (const OperationInfo* op = c->Type().FindOperation(call.operation)) {
                op->invoke(*c, call.argument);
            } else {
                Log::Warning("[SceneEvent] " + c->Type().name + " has no operation " + Log::Quote(call.operation) + ".");
            }
        } else if (auto* o = dynamic_cast<SceneObject*>(target)) {
            if (call.operation == "SetActive") {
                o->SetActive(ValueToBool(call.argument));
            } else {
                // Unlike the component case above, no warning follows when nothing has the
                // operation: the returned count is dropped.
                o->SendMessage(call.operation, call.argument);
            }
        }
    }
    listeners_.Raise();
}

}  // namespace host
