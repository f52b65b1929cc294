// An event bound in the scene: a list of calls set in the scene file (target, operation by
// name, optional argument) plus listeners added at run time. Raising it runs the scene calls in
// order, then the run-time listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/core/Event.h"
#include "host/core/Object.h"
#include "host/core/Reflection.h"

namespace host {

struct SceneEventCall {
    // A component (the operation is looked up on its type) or a scene object (the built-in
    // "SetActive" with a bool, otherwise the operation is sent to all of its components).
    Ref<Object> target;
    std::string operation;
    Value argument;
};

class SceneEvent {
public:
    std::vector<SceneEventCall> calls;

    ListenerId AddListener(std::function<void()> fn, const void* owner = nullptr) {
        return listeners_.Add(std::move(fn), owner);
    }
    void RemoveListener(ListenerId id) { listeners_.Remove(id); }
    void RemoveListeners(const void* owner) { listeners_.RemoveOwner(owner); }
    void RemoveAllListeners() { listeners_.Clear(); }
    size_t ListenerCount() const { return listeners_.Count(); }

    void Invoke();

private:
    Event<> listeners_;
};

}  // namespace host
