// Internal to host/physics: the book of touching pairs that the 3D and the 2D world keep in the
// same way. Each step the world reports every pair it finds touching (Touch); pairs that were
// open and were not reported have ended (SweepStale). Starts, stays and ends are collected first
// and delivered afterwards, ends first, then starts, then stays, so that no callback runs while
// the simulation's own structures are being read.
//
// A pair is keyed by the two colliders' slots and kept with its sides in creation order (side a
// was created first). Removing a collider ends its pairs at once (EndPairsOf). Every removal is
// counted: while the count stands still, the collected events and the colliders they name are
// valid as they were collected; once it moves, delivery checks before every call that both
// colliders still exist and that the pair is still the one the event was collected for.
//
// The world's collider records (Rec) carry `slot`, `pairs` (keys of their open pairs),
// `collider`, `object`, `body` (the attached body's record, whose `body` is the component),
// and copies of what a step reads of every touching pair: the collider's `sequence` and
// `handle`, and `liveSeen` (see DestroyPending). Reading those from the record spares a visit
// to the collider and its object for every resting pair in every step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/core/Object.h"
#include "host/core/SceneObject.h"
#include "host/core/SlotPool.h"
#include "host/physics/Delivery.h"
#include "host/physics/PairTable.h"

namespace host::physics_detail {

// Whether the record's object waits for destruction. A record remembers the destroy request
// count at which its object was last seen not waiting: while no request was made since, the
// object has not been looked at again.
template <typename Rec>
bool DestroyPending(Rec& r) {
    const uint64_t requests = SceneObject::destroyRequests();
    if (r.liveSeen == requests) return false;
    if (r.object->destroyPending()) return true;
    r.liveSeen = requests;
    return false;
}

// The handle of a component, kept by the records for the events.
inline SlotId HandleOf(const Object& o) { return {o.handleIndex(), o.handleGeneration()}; }

enum class PairEvent : uint8_t { Start, Stay, End };

// Two distinct slots, lower one in the high half.
inline uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

template <typename Rec, typename ColliderT, typename BodyT, typename PointT, typename Payload>
class PairLedger {
public:
    struct Pair {
        Rec* a = nullptr;  // created first
        Rec* b = nullptr;
        uint32_t stamp = 0;   // the step it was last seen touching
        uint32_t serial = 0;  // tells a pair from a later one of the same two slots
        bool trigger = false;
    };

    struct Event {
        PairEvent type;
        bool trigger;
        ColliderT* rawA;
        ColliderT* rawB;
        BodyT* bodyA;  // attached bodies when collected
        BodyT* bodyB;
        SlotId a, b;   // the colliders' handles, for after a removal
        uint64_t key;
        uint32_t serial;
        uint32_t epoch;   // the removal count when collected
        uint32_t points;  // first point of a's view in the point list; b's view follows
        uint32_t count;
        Payload payload;  // what the world adds for the calls (impulses, velocities)
        // A stay whose objects have no component that overrides the stay call: see
        // DeliverStep.
        bool unheard;
    };

    // An unheard stay as first collected: only made into an event when some call of the step
    // may change who hears it (see FinishQuiet). `source` is the world's own note of where the
    // pair was found (the 3D world's manifold).
    struct Quiet {
        Rec* a;
        Rec* b;
        uint64_t key;
        uint32_t serial;
        uint32_t at;  // position among the step's stays
        bool trigger;
        bool swapped;
        const void* source;
    };

    PairLedger(size_t eventReserve, size_t pointReserve) {
        ends.reserve(eventReserve);
        starts.reserve(eventReserve);
        stays.reserve(eventReserve * 4);
        points.reserve(pointReserve);
        stale_.reserve(eventReserve);
    }

    size_t openCount() const { return pairs_.size(); }
    const uint32_t& removals() const { return removals_; }
    // Something that may delete components or end pairs happened (a body left the world).
    void NoteRemoval() { ++removals_; }

    // ---- one step ----

    void BeginStep() {
        ++stepStamp_;
        seen_ = 0;
        ends.clear();
        starts.clear();
        stays.clear();
        heardStays_.clear();
        quiet_.clear();
        points.clear();
    }

    // Records that c0 and c1 touch in this step and queues its start (a new pair) or its stay,
    // with the sides in creation order (`swapped` when c1 is side a); the caller adds points and
    // payload to the event returned. `stayHook` is the StayHooks bit of the call a stay of this
    // pair makes; 0 when its stays are not reported. Null when the pair was already recorded in
    // this step, for a stay that is not reported, and for one that no one hears (kept as Quiet
    // with `source`).
    Event* Touch(Rec* c0, Rec* c1, bool trigger, uint8_t stayHook, bool& swapped, const void* source) {
        swapped = c1->sequence < c0->sequence;
        Rec* a = swapped ? c1 : c0;
        Rec* b = swapped ? c0 : c1;
        const uint64_t key = PairKey(a->slot, b->slot);
        auto [pair, inserted] = pairs_.Insert(key);
        if (inserted) {
            pair->a = a;
            pair->b = b;
            pair->serial = nextSerial_++;
            a->pairs.push_back(key);
            b->pairs.push_back(key);
        } else if (pair->stamp == stepStamp_) {
            return nullptr;  // a second contact of the same pair
        }
        pair->stamp = stepStamp_;
        pair->trigger = trigger;
        ++seen_;
        if (!inserted) {
            if (stayHook == 0) return nullptr;
            if (((SideStayHooks(*a) | SideStayHooks(*b)) & stayHook) == 0) {
                const auto at = static_cast<uint32_t>(stays.size() + quiet_.size());
                quiet_.push_back({a, b, key, pair->serial, at, trigger, swapped, source});
                return nullptr;
            }
            heardStays_.push_back(static_cast<uint32_t>(stays.size() + quiet_.size()));
        }
        std::vector<Event>& list = inserted ? starts : stays;
        list.push_back(MakeEvent(inserted ? PairEvent::Start : PairEvent::Stay, trigger, a, b, key, pair->serial));
        return &list.back();
    }

    // Once the step's pairs are collected (after SweepStale): when some call of this step may
    // change who hears the unheard stays, they become events in their places among the stays,
    // fill(event, quiet) adding their points and payload; otherwise they are passed over for
    // certain and cost nothing more.
    template <typename Fill>
    void FinishQuiet(Fill&& fill) {
        if (quiet_.empty() || !callsAhead()) return;
        merged_.clear();
        merged_.reserve(stays.size() + quiet_.size());
        size_t next = 0;
        for (const Quiet& q : quiet_) {
            while (merged_.size() < q.at) merged_.push_back(stays[next++]);
            merged_.push_back(MakeEvent(PairEvent::Stay, q.trigger, q.a, q.b, q.key, q.serial));
            merged_.back().unheard = true;
            fill(merged_.back(), q);
        }
        while (next < stays.size()) merged_.push_back(stays[next++]);
        stays.swap(merged_);
        quiet_.clear();
    }

    // Whether this step's delivery will make any call at all. Asked after SweepStale.
    bool callsAhead() const { return !ends.empty() || !starts.empty() || !heardStays_.empty(); }

    // Pairs not seen touching in this step have ended; their ends are queued in key order.
    void SweepStale() {
        // The components' state as collected: see DeliverStep.
        gatheredRemovals_ = removals_;
        gatheredComponents_ = SceneObject::componentChanges();
        stale_.clear();
        if (seen_ == pairs_.size()) return;  // every open pair was seen
        pairs_.ForEach([&](uint64_t key, const Pair& p) {
            if (p.stamp != stepStamp_) stale_.push_back(key);
        });
        std::sort(stale_.begin(), stale_.end());
        for (uint64_t key : stale_) {
            Pair p = *pairs_.Find(key);
            pairs_.Erase(key);
            DropKey(*p.a, key);
            DropKey(*p.b, key);
            ends.push_back(EndOf(p, key));
        }
    }

    // Ends every open pair of the collider at once (in key order) and counts a removal; the
    // ends go to `out`, to be delivered once the world's own structures are consistent again.
    // wake(other) is called for the other side of each.
    template <typename Wake>
    void EndPairsOf(Rec& c, std::vector<Event>& out, Wake&& wake) {
        ++removals_;
        std::vector<uint64_t> keys;
        keys.swap(c.pairs);
        std::sort(keys.begin(), keys.end());
        for (uint64_t key : keys) {
            const Pair* found = pairs_.Find(key);
            if (!found) continue;
            Pair p = *found;
            pairs_.Erase(key);
            Rec* other = p.a == &c ? p.b : p.a;
            DropKey(*other, key);
            wake(*other);
            out.push_back(EndOf(p, key));
        }
    }

    // fn(other) for the other side of every open pair of the collider.
    template <typename Fn>
    void ForEachPartner(const Rec& c, Fn&& fn) const {
        for (uint64_t key : c.pairs)
            if (const Pair* p = pairs_.Find(key)) fn(p->a == &c ? *p->b : *p->a);
    }

    // ---- delivery ----

    // Delivers one event to both sides: half(e, sideA, view, alive) for side a, then side b.
    // alive() is to be asked before every call: both colliders must still exist and the pair
    // must still be open (ends excepted).
    template <typename Half>
    void Deliver(const Event& e, const std::vector<PointT>& pts, Half&& half) {
        auto alive = [&] {
            if (removals_ == e.epoch) return true;
            return Object::FromHandle(e.a.index, e.a.generation) && Object::FromHandle(e.b.index, e.b.generation) &&
                   (e.type == PairEvent::End || StillOpen(e));
        };
        if (!alive()) return;
        std::span<const PointT> viewA, viewB;
        if (e.count > 0) {
            viewA = std::span<const PointT>(pts.data() + e.points, e.count);
            viewB = std::span<const PointT>(pts.data() + e.points + e.count, e.count);
        }
        half(e, true, viewA, alive);
        if (alive()) half(e, false, viewB, alive);
    }

    // This step's events: ends, then starts, then stays. Ends raised by removals inside these
    // calls are delivered by the removals themselves; these lists are only read here.
    //
    // A stay that no component can hear would only make calls to the empty default hooks; it is
    // passed over while that still holds for certain: nothing was removed and no component
    // joined or left any object since the step's pairs were collected. Resting pairs cost little
    // that way. Once something changed, every stay from there on is delivered in order.
    template <typename Half>
    void DeliverStep(Half&& half) {
        for (const Event& e : ends) Deliver(e, points, half);
        for (const Event& e : starts) Deliver(e, points, half);
        auto unchanged = [&] {
            return removals_ == gatheredRemovals_ && SceneObject::componentChanges() == gatheredComponents_;
        };
        size_t from = 0;
        for (uint32_t i : heardStays_) {
            if (!unchanged()) break;
            Deliver(stays[i], points, half);
            from = i + 1;
        }
        if (unchanged()) return;
        for (size_t i = from; i < stays.size(); ++i) Deliver(stays[i], points, half);
    }

    template <typename Half>
    void DeliverEnds(const std::vector<Event>& list, Half&& half) {
        static const std::vector<PointT> none;
        for (const Event& e : list) Deliver(e, none, half);
    }

    static BodyT* BodyOf(const Rec* r) { return r->body ? r->body->body : nullptr; }

    // This step's events and their contact points, filled by Touch and the world.
    std::vector<Event> ends, starts, stays;
    std::vector<PointT> points;

private:
    static void DropKey(Rec& c, uint64_t key) {
        auto it = std::find(c.pairs.begin(), c.pairs.end(), key);
        if (it == c.pairs.end()) return;
        *it = c.pairs.back();
        c.pairs.pop_back();
    }

    Event MakeEvent(PairEvent type, bool trigger, Rec* a, Rec* b, uint64_t key, uint32_t serial) const {
        return {type, trigger, a->collider, b->collider, BodyOf(a), BodyOf(b), a->handle, b->handle, key, serial,
                removals_, 0, 0, Payload{}, false};
    }

    Event EndOf(const Pair& p, uint64_t key) const {
        return {PairEvent::End, p.trigger, p.a->collider, p.b->collider, BodyOf(p.a), BodyOf(p.b), p.a->handle,
                p.b->handle, key, p.serial, removals_, 0, 0, Payload{}, false};
    }

    bool StillOpen(const Event& e) const {
        const Pair* p = pairs_.Find(e.key);
        return p && p->serial == e.serial;
    }

    PairTable<Pair> pairs_;
    uint32_t removals_ = 0;
    uint32_t stepStamp_ = 0;
    uint32_t nextSerial_ = 1;
    size_t seen_ = 0;  // pairs seen touching in this step
    uint32_t gatheredRemovals_ = 0;
    uint64_t gatheredComponents_ = 0;
    std::vector<uint32_t> heardStays_;  // positions in `stays` (with the quiet ones in place)
    std::vector<Quiet> quiet_;
    std::vector<Event> merged_;
    std::vector<uint64_t> stale_;
};

}  // namespace host::physics_detail
