// Components in creation order (by sequence), the shape of the type index's lists and of the call
// lists. A component that leaves is left as a hole until the list is compacted, so that a walk
// over the list while members leave neither skips nor repeats anyone, and so that removing many
// members stays linear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class Component;

struct ComponentList {
    struct Entry {
        uint64_t sequence;
        Component* component;  // nullptr marks a hole
    };
    std::vector<Entry> items;  // by sequence
    size_t holes = 0;

    // Adds the component at its place; one already there (or its hole) is not added twice.
    void Insert(Component* c);
    void Remove(Component* c);
    void Compact();
    // What is wrong with the list's shape (order, hole count), or nullptr when it is sound.
    const char* Fault() const;
};

// The order of creation and enable calls and of first-frame calls: by the type's priority, then
// by creation.
bool ByPriorityThenSequence(const Component* a, const Component* b);

}  // namespace host
