#include "host/core/Object.h"

#include "host/core/SlotPool.h"

namespace host {
namespace {

// Every live object by handle index; an object's slot holds it from construction to destruction.
SlotPool<Object*>& Table() {
    static SlotPool<Object*> table;
    return table;
}

}  // namespace

Object::Object() {
    SlotPool<Object*>& t = Table();
    handleIndex_ = t.Acquire();
    t[handleIndex_] = this;
    handleGeneration_ = t.IdOf(handleIndex_).generation;
}

Object::~Object() {
    SlotPool<Object*>& t = Table();
    t[handleIndex_] = nullptr;
    t.Release(handleIndex_);
}

Object* Object::FromHandle(uint32_t index, uint32_t generation) {
    Object* const* o = Table().Find({index, generation});
    return o ? *o : nullptr;
}

}  // namespace host
