// Internal to host/physics: the open pairs of a world by pair key, in one flat array with linear
// probing. Lookups touch one cache line in the common case, and once the table has grown to the
// number of pairs in play, steps insert and erase without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace host::physics_detail {

// Keys are two distinct 32-bit collider slots, so 0 and all ones never occur as keys.
template <typename V>
class PairTable {
public:
    static constexpr uint64_t kEmpty = 0;
    static constexpr uint64_t kErased = ~uint64_t{0};

    PairTable() { slots_.resize(64); }

    size_t size() const { return count_; }

    V* Find(uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.key == key) return &s.value;
            if (s.key == kEmpty) return nullptr;
        }
    }
    const V* Find(uint64_t key) const { return const_cast<PairTable*>(this)->Find(key); }

    // The value for the key, made (default-constructed) when missing; second is true when made.
    std::pair<V*, bool> Insert(uint64_t key) {
        if ((count_ + erased_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        Slot* reuse = nullptr;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.key == key) return {&s.value, false};
            if (s.key == kErased && !reuse) reuse = &s;
            if (s.key == kEmpty) {
                Slot* target = reuse ? reuse : &s;
                if (reuse) --erased_;
                target->key = key;
                target->value = V{};
                ++count_;
                return {&target->value, true};
            }
        }
    }

    void Erase(uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.key == key) {
                s.key = kErased;
                --count_;
                ++erased_;
                return;
            }
            if (s.key == kEmpty) return;
        }
    }

    // fn(key, value) for every pair; fn may not insert or erase.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (const Slot& s : slots_)
            if (s.key != kEmpty && s.key != kErased) fn(s.key, s.value);
    }

private:
    struct Slot {
        uint64_t key = kEmpty;
        V value{};
    };

    static size_t Hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        // Double when genuinely full; otherwise the same size just drops the erased marks.
        slots_.resize(count_ * 4 > old.size() ? old.size() * 2 : old.size());
        count_ = 0;
        erased_ = 0;
        for (Slot& s : old)
            if (s.key != kEmpty && s.key != kErased) *Insert(s.key).first = std::move(s.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t erased_ = 0;
};

}  // namespace host::physics_detail
