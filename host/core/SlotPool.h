// A pool of numbered slots with generations: the one way the host hands out small dense ids
// that must not be mistaken for an earlier holder of the same number.
//
//   SlotPool<Thing*> pool;
//   uint32_t i = pool.Acquire();       // a free slot (the one freed last) or a new one
//   pool[i] = thing;
//   SlotId id = pool.IdOf(i);          // index and generation
//   pool.Find(id);                     // &pool[i] while that slot is still this holder's
//   pool.Release(i);                   // the generation moves on; id no longer resolves
//
// Freed slots are reused last-freed first, so ids stay dense and their order repeats from run to
// run. A slot's value is not touched by Acquire or Release: a holder either clears it or keeps
// what it holds for the next one (the routine scheduler reuses its states that way). Generation 0
// never names a live slot, so a zero id is always empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: empty
    bool operator==(const SlotId&) const = default;
};

template <typename T>
class SlotPool {
public:
    // Takes a slot and returns its index; the slot is live until Release.
    uint32_t Acquire() {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[index].live = true;
        ++changes_;
        return index;
    }

    // Frees a live slot: ids of its holder stop resolving and the index goes back for reuse.
    void Release(uint32_t index) {
        Slot& s = slots_[index];
        if (!s.live) return;
        s.live = false;
        ++changes_;
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(index);
    }

    // The slot's value while `id` names its current holder, else nullptr.
    T* Find(SlotId id) {
        if (id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.live && s.generation == id.generation ? &s.value : nullptr;
    }
    const T* Find(SlotId id) const { return const_cast<SlotPool*>(this)->Find(id); }

    SlotId IdOf(uint32_t index) const { return {index, slots_[index].generation}; }
    bool IsLive(uint32_t index) const { return index < slots_.size() && slots_[index].live; }

    T& operator[](uint32_t index) { return slots_[index].value; }
    const T& operator[](uint32_t index) const { return slots_[index].value; }

    // Slots ever made, live or free: the bound for walking indexes.
    uint32_t size() const { return static_cast<uint32_t>(slots_.size()); }
    size_t liveCount() const { return slots_.size() - free_.size(); }
    // Increases whenever a slot is taken or freed: while it stands still, so do the live slots.
    uint64_t changes() const { return changes_; }

    // fn(index, value) for every live slot in index order; fn may release slots but not take
    // them (taking one may move the values).
    template <typename Fn>
    void ForEachLive(Fn&& fn) {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live) fn(i, slots_[i].value);
    }

    // What is wrong with the pool, or nullptr when it is sound: a generation 0 (which would make
    // an empty id resolve), a free-listed slot that is live or listed twice, counts that do not add
    // up, or a slot whose value its holder's rule refuses: `fault(index, value, live)` gives the
    // holder's complaint about one slot or nullptr. Walks every slot; for checks between frames.
    template <typename SlotFault>
    const char* Fault(SlotFault&& fault) const {
        size_t live = 0;
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (s.generation == 0) return "a slot of generation 0";
            live += s.live;
            if (const char* f = fault(i, s.value, s.live)) return f;
        }
        if (live + free_.size() != slots_.size()) return "live and free slots do not add up to the slots made";
        // With the counts right, a free-listed index that is live is also how a slot listed twice
        // shows (the first copy handed out, the second still listed).
        for (uint32_t i : free_)
            if (i >= slots_.size() || slots_[i].live) return "a free-listed slot is live";
        return nullptr;
    }

private:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint64_t changes_ = 0;
};

}  // namespace host
