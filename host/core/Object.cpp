/*
 * Keeps a shared table in which each constructed object holds one slot until its destruction, so
 * an index and generation can be turned back into a pointer.
 */
#include "host/core/Object.h"

#include "host/core/SlotPool.h"

namespace host {
namespace {

// Every live object by handle index; an object's slot holds it from construction to destruction.
SlotPool<Object*>& Table() {
    // Built on first use, so objects constructed during static initialization in other source
    // files find it ready.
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
    // Emptied before release, because HandleTableFault reports a free slot that still holds a
    // pointer.
    t[handleIndex_] = nullptr;
    t.Release(handleIndex_);
}

Object* Object::FromHandle(uint32_t index, uint32_t generation) {
    Object* const* o = Table().Find({index, generation});
    // Find returns the address of the slot's content, hence the double pointer, or null without a
    // match.
    return o ? *o : nullptr;
}

uint64_t Object::HandleTableChanges() { return Table().changes(); }

std::string Object::HandleTableFault() {
    const SlotPool<Object*>& t = Table();
    const char* fault = t.Fault([&t](uint32_t index, Object* o, bool live) -> const char* {
        if (!live) return o ? "a free slot still holds an object" : nullptr;
        if (!o) return "a live slot holds no object";
        if (o->handleIndex_ != index || o->handleGeneration_ != t.IdOf(index).generation)
            return "a live slot holds an object whose handle names another slot";
        return nullptr;
    });
    return fault ? std::string("handle table: ") + fault : std::string();
}

}  // namespace host
