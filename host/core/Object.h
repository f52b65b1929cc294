// Base of everything a reference can point at (scene objects and components), the handle table
// behind `Ref<T>`, and `Ref<T>` itself: a weak handle that reads empty once its target has been
// destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace host {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Index and generation of this object in the handle table; stable for its lifetime.
    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return handleGeneration_; }

    // Resolves a handle to its object, or nullptr once that object is gone.
    static Object* FromHandle(uint32_t index, uint32_t generation);
    // What is wrong with the handle table (a live slot not holding the object that names it, a
    // free slot still holding one), or empty when it is sound.
    static std::string HandleTableFault();
    // Increases whenever an object comes or goes.
    static uint64_t HandleTableChanges();

private:
    uint32_t handleIndex_;
    uint32_t handleGeneration_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    void Reset(T* target) {
        if (target) {
            const Object* o = target;
            index_ = o->handleIndex();
            generation_ = o->handleGeneration();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(Object::FromHandle(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    // Two references are equal when they point at the same live target (or both are empty).
    template <typename U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 means empty
};

}  // namespace host
