#include "host/core/Object.h"

#include <vector>

namespace host {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    if (!t.free.empty()) {
        handleIndex_ = t.free.back();
        t.free.pop_back();
    } else {
        handleIndex_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[handleIndex_];
    s.object = this;
    handleGeneration_ = s.generation;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& s = t.slots[handleIndex_];
    s.object = nullptr;
    // Generation 0 is reserved for empty references.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(handleIndex_);
}

Object* Object::FromHandle(uint32_t index, uint32_t generation) {
    const HandleTable& t = Table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace host
