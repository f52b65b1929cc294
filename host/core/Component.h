// Components: the behaviours attached to scene objects. A component type overrides the
// lifecycle hooks it needs; the engine calls them in the order of the frame (see Engine.h) and,
// within one step, by the type's execution priority and then by creation order.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Reflection.h"
#include "host/core/Routine.h"

namespace host {

class SceneObject;
class Transform;
class Engine;
struct Contact;
struct Contact2D;
class Collider;
class Collider2D;
struct PointerEvent;

class Component : public Object {
public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    // The component's own enabled flag.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy (and not being destroyed).
    bool isActiveAndEnabled() const { return live_; }

    // ---- lifecycle hooks ----
    // Creation: once, when the object is first active in the hierarchy.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Before the component's first per-frame call.
    virtual void OnBeforeFirstFrame() {}
    virtual void OnFrame() {}
    // After all per-frame calls of the frame.
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    // Once, when the component or its object is destroyed (only if it was created).
    virtual void OnDestroy() {}

    // ---- physics events (3D and 2D) ----
    virtual void OnContactStart(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnContactStart2D(const Contact2D&) {}
    virtual void OnContactEnd2D(const Contact2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    // ---- pointer events ----
    // UI elements under the pointer (delivered to the hit element and its ancestors).
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // A press and release of the pointer on a collider of this object, through the main camera.
    virtual void OnColliderPointerDown() {}
    virtual void OnColliderPointerUp() {}
    // Released over the same collider it was pressed on.
    virtual void OnColliderClick() {}

    // ---- routines ----
    // Starts a routine owned by this component; its first step runs at once. A component that
    // is not active and enabled cannot start routines (one warning, empty handle).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // ---- delayed calls of an operation by name ----
    // Calls this component's registered operation `operation` (one that takes no argument) once
    // `seconds` of game time have passed (at the first frame's routine step at or after then;
    // it stands still at a time scale of 0). The waiting call is one of the component's
    // routines, so disabling the component, deactivating its object or destroying it drops it.
    // Several calls of one name may wait at once. An unknown operation, or one that takes an
    // argument, fails a contract check and schedules nothing.
    void CallLater(std::string_view operation, float seconds);
    // Drops every waiting call of that operation.
    void CancelCall(std::string_view operation);
    bool IsCallPending(std::string_view operation) const;

    // ---- look-ups on the own object ----
    // Defined here (not beside SceneObject) so that every file that calls them can instantiate
    // them, whatever else it includes.
    template <typename T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInParent(T::StaticType(), includeInactive));
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponentInParent(const TypeInfo& type, bool includeInactive) const;
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;
    bool CompareTag(std::string_view tag) const;

    // ---- fields by name ----
    // A registered field (private ones too) by its registered name and C++ type, the way scene
    // files and the state dump reach it: for tests and tools. nullptr, after a failed contract
    // check, when the type has no field of that name and type.
    template <typename T>
    T* Field(std::string_view fieldName) {
        return static_cast<T*>(FieldAddress(fieldName, TypeDescOf<T>()));
    }
    template <typename T>
    const T* Field(std::string_view fieldName) const {
        return static_cast<const T*>(FieldAddress(fieldName, TypeDescOf<T>()));
    }
    void* FieldAddress(std::string_view fieldName, const TypeDesc& type) const;

    // A registered field read by name as a `T`, for code that reaches a component whose type it
    // does not include, or whose fields are private to it:
    //   - bool, int, float, std::string and the other simple kinds: the field's value;
    //   - SceneObject*: the object a reference field names (the object itself, or the object of
    //     the component it names);
    //   - C* of a component type: the component a component reference names, when it is a C;
    //   - std::shared_ptr<A>: the asset an asset field holds, when it is an A.
    // A missing field, one of another kind or an empty reference reads as T{} with no contract
    // check: a component of another shape answers "nothing" here, it is not a misuse.
    template <typename T>
    T ReadField(std::string_view fieldName) const {
        const FieldInfo* field = Type().FindField(fieldName);
        if (!field) return T{};
        const TypeDesc& type = *field->type;
        void* address = field->Address(const_cast<Component*>(this));
        if constexpr (std::is_pointer_v<T>) {
            using Target = std::remove_cv_t<std::remove_pointer_t<T>>;
            Object* target = type.refGet ? type.refGet(address) : nullptr;
            if (!target) return nullptr;
            if constexpr (std::is_same_v<Target, SceneObject>) {
                return detail::ObjectNamedBy(target);
            } else {
                if (type.kind != FieldKind::ComponentRef) return nullptr;
                return static_cast<T>(detail::AsComponentOf(target, Target::StaticType()));
            }
        } else if constexpr (IsSharedPtr<T>::value) {
            if (type.kind != FieldKind::Asset) return nullptr;
            return std::dynamic_pointer_cast<typename IsSharedPtr<T>::Element>(type.assetGet(address));
        } else {
            return &type == &TypeDescOf<T>() ? *static_cast<const T*>(address) : T{};
        }
    }

    // Creation order across the whole process: "first" in every look-up means lowest.
    uint64_t sequence() const { return sequence_; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Scheduler;
    friend class ObjectIndex;
    friend class CallLists;

    SceneObject* object_ = nullptr;
    uint64_t sequence_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;        // OnEnable has run and OnDisable has not
    bool started_ = false;     // OnBeforeFirstFrame has run
    bool pendingStart_ = false;
    uint32_t pendingStartIndex_ = 0;  // position in the engine's pending starts while pendingStart_
    bool destroyPending_ = false;
    bool destroyed_ = false;   // OnDestroy has run
    bool staged_ = false;      // waiting for the engine's staging to close
    std::vector<RoutineHandle> routines_;
    struct LaterCall {
        const OperationInfo* operation;
        RoutineHandle routine;
    };
    std::vector<LaterCall> laterCalls_;  // pruned of ended calls whenever one is scheduled
};

// A component's type by its class.
template <typename T>
const TypeInfo& TypeOf() {
    return T::StaticType();
}

}  // namespace host
