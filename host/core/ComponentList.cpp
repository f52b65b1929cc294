/*
 * Keeps a vector of entries sorted by sequence, so insertion and removal both find their place by
 * binary search. Removal only nulls the entry and counts it in holes; Compact later drops all such
 * entries in one pass, and Fault recounts them to confirm the tally.
 */
#include "host/core/ComponentList.h"

#include <algorithm>

#include "host/core/Component.h"

namespace host {

void ComponentList::Insert(Component* c) {
    uint64_t seq = c->sequence();
    // A sequence above the last one needs no search. A component that joins late does: 5 going
    // into 3, 8 lands between them.
    if (items.empty() || items.back().sequence < seq) {
        items.push_back({seq, c});
        return;
    }
    auto it = std::lower_bound(items.begin(), items.end(), seq,
                               [](const Entry& e, uint64_t s) { return e.sequence < s; });
    if (it != items.end() && it->sequence == seq) {
        if (!it->component) {
            it->component = c;
            --holes;
        }
        return;
    }
    items.insert(it, {seq, c});
}

void ComponentList::Remove(Component* c) {
    uint64_t seq = c->sequence();
    auto it = std::lower_bound(items.begin(), items.end(), seq,
                               [](const Entry& e, uint64_t s) { return e.sequence < s; });
    // Removing twice is harmless: the second call finds nullptr instead of c and returns, so one
    // hole is not counted twice.
    if (it == items.end() || it->sequence != seq || it->component != c) return;
    it->component = nullptr;
    ++holes;
}

void ComponentList::Compact() {
    if (holes == 0) return;
    std::erase_if(items, [](const Entry& e) { return e.component == nullptr; });
    holes = 0;
}

const char* ComponentList::Fault() const {
    size_t gaps = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i - 1].sequence >= items[i].sequence) return "entries out of creation order";
        if (!items[i].component) {
            ++gaps;
        } else if (items[i].component->sequence() != items[i].sequence) {
            return "an entry's sequence is not its component's";
        }
    }
    return gaps == holes ? nullptr : "hole count differs from the holes in the list";
}

bool ByPriorityThenSequence(const Component* a, const Component* b) {
    int pa = a->Type().priority, pb = b->Type().priority;
    if (pa != pb) return pa < pb;
    return a->sequence() < b->sequence();
}

}  // namespace host
