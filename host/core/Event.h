// Plain events: a list of callbacks with add and remove. Listeners may add or remove listeners,
// including themselves, while the event is being raised; a listener added during a raise is
// first called by the next raise.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace host {

using ListenerId = uint64_t;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    // Adds a listener; `owner` (optional) lets RemoveOwner drop every listener of one object.
    ListenerId Add(Callback fn, const void* owner = nullptr) {
        ListenerId id = ++nextId_;
        listeners_.push_back({id, owner, std::move(fn)});
        return id;
    }

    // Removes one listener; unknown ids are ignored.
    void Remove(ListenerId id) {
        for (auto& l : listeners_)
            if (l.id == id && l.fn) {
                Drop(l);
                return;
            }
    }

    void RemoveOwner(const void* owner) {
        if (!owner) return;
        for (auto& l : listeners_)
            if (l.owner == owner && l.fn) Drop(l);
    }

    void Clear() {
        for (auto& l : listeners_)
            if (l.fn) Drop(l);
    }

    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners_) n += l.fn ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        ++depth_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!listeners_[i].fn) continue;
            // Copy so that a listener removing itself does not destroy the running callable.
            Callback fn = listeners_[i].fn;
            fn(args...);
        }
        if (--depth_ == 0 && dead_ > 0) Compact();
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

private:
    struct Listener {
        ListenerId id;
        const void* owner;
        Callback fn;
    };

    void Drop(Listener& l) {
        l.fn = nullptr;
        ++dead_;
        if (depth_ == 0) Compact();
    }
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
        dead_ = 0;
    }

    std::vector<Listener> listeners_;
    ListenerId nextId_ = 0;
    int depth_ = 0;
    size_t dead_ = 0;
};

}  // namespace host
