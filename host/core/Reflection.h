// Run-time descriptions of component types: the type's name, its base, its execution priority,
// its fields (name, kind, default) and the operations that may be invoked by name with no
// argument or one. The scene loader, the state dump, "a type by its name", "a field read or
// written by name" and "a message sent by name" all stand on this registry.
//
// A component class declares itself with HOST_COMPONENT(Class, Base) inside the class and
// registers its fields and operations in its .cpp file:
//
//   HOST_REGISTER_COMPONENT(PlayerController, 0) {
//       HOST_FIELD(t, moveSpeed);
//       t.Field("speed", &PlayerController::walkSpeed_);
//       t.Operation("LockMovement", &PlayerController::LockMovement);
//   }
//
// HOST_FIELD names a field after its member; t.Field takes the name as a string, for the fields
// whose scene key differs from the member's name.
//
// Plain records (lists of steps, saved records) declare themselves with HOST_RECORD(Type) in a
// header and describe their fields with HOST_DEFINE_RECORD(Type) { HOST_FIELD(r, member); } in
// a .cpp; enumerations with HOST_ENUM(Type, {"Name", value}, ...) in a header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Curve.h"
#include "host/core/Key.h"
#include "host/core/Layers.h"
#include "host/core/Math.h"
#include "host/core/Object.h"

namespace host {

class Component;
class SceneObject;
class SceneEvent;
struct TypeInfo;
struct PointerEvent;
struct Contact;
class Collider;
class Collider2D;

// ---- values passed to operations and read from fields by name --------------------------------

// A loosely typed value: what a message carries and what a field read by name gives.
using Value = std::variant<std::monostate, bool, int, float, std::string, Vector2, Vector3,
                           Quaternion, Color, Object*>;

bool ValueToBool(const Value& v);
int ValueToInt(const Value& v);
float ValueToFloat(const Value& v);
std::string ValueToString(const Value& v);

// ---- field kinds ------------------------------------------------------------------------------

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    LayerMask,
    Key,
    ObjectRef,     // Ref<SceneObject>
    ComponentRef,  // Ref<T> for a component type T (the transform included)
    Asset,         // std::shared_ptr<A> for an asset type A
    List,          // std::vector<E>
    Record,        // a plain struct declared with HOST_RECORD
    SceneEvent,    // an event bound in the scene
    Curve,         // an easing curve
};

const char* FieldKindName(FieldKind kind);

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    // The name of a value, or nullptr when none has it.
    const char* NameOf(int value) const;
    // The value of a name; false when unknown.
    bool ValueOf(std::string_view name, int& out) const;
};

struct FieldInfo;

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;  // in declaration order
    std::function<std::shared_ptr<void>()> makeDefault;  // a default-constructed record
    const FieldInfo* FindField(std::string_view fieldName) const;
};

// How to read and write one value of a field's C++ type through a void pointer to it.
struct TypeDesc {
    FieldKind kind = FieldKind::Int;
    const EnumInfo* enumInfo = nullptr;       // Enum
    const RecordInfo* record = nullptr;       // Record
    const TypeDesc* element = nullptr;        // List
    const TypeInfo& (*componentType)() = nullptr;  // ComponentRef: the referenced type, resolved lazily
    const char* assetType = nullptr;          // Asset: the asset class name

    // Enum: the value as an int.
    int (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, int) = nullptr;
    // List.
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // ObjectRef / ComponentRef: the target, and a typed assignment that refuses a wrong type.
    Object* (*refGet)(const void*) = nullptr;
    bool (*refSet)(void*, Object*) = nullptr;
    // Asset.
    std::shared_ptr<Asset> (*assetGet)(const void*) = nullptr;
    bool (*assetSet)(void*, std::shared_ptr<Asset>) = nullptr;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    // The address of the field inside its owner (a Component* for component fields, the record
    // itself for record fields).
    std::function<void*(void*)> address;
    void* Address(void* owner) const { return address(owner); }
};

// Reads a field of simple kind as a Value (references as Object*, enums as int).
Value ReadValue(const TypeDesc& type, const void* field);
// Writes a Value into a field of simple kind; false when the value does not fit.
bool WriteValue(const TypeDesc& type, void* field, const Value& v);

// A process-wide value that a component type owns (a static of its class): described with the
// type, never part of an instance, so scene files, copies and state dumps do not see it. `type`
// is empty for a static event, which has no value to describe.
struct StaticInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    void* address = nullptr;
};

struct OperationInfo {
    std::string name;
    // Kind of the single argument; `hasArgument` false for operations without one.
    bool hasArgument = false;
    const TypeDesc* argument = nullptr;
    std::function<void(Component&, const Value&)> invoke;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    int priority = 0;
    uint32_t id = 0;      // dense, in registration order
    uint32_t depth = 0;   // 0 for Component
    std::vector<const TypeInfo*> ancestry;  // [Component, ..., this]
    Component* (*create)() = nullptr;       // nullptr for abstract types
    bool hasFrame = false, hasLateFrame = false, hasPhysicsStep = false;
    // Which pointer hooks the class overrides, so that a press, release or click goes to the
    // nearest object up the hierarchy that handles it.
    bool hasPointerDown = false, hasPointerUp = false, hasPointerClick = false;
    // Which repeated physics calls the class overrides, so that the worlds skip the objects of
    // resting pairs that have no one to hear them.
    bool hasContactStay = false, hasTriggerStay = false, hasTriggerStay2D = false;
    std::vector<FieldInfo> fields;          // own fields, in registration order
    std::vector<OperationInfo> operations;  // own operations
    std::vector<StaticInfo> statics;        // own process-wide values, in registration order

    bool IsA(const TypeInfo& other) const {
        return other.depth < ancestry.size() && ancestry[other.depth] == &other;
    }
    // Own and inherited fields, base fields first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view opName) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const std::vector<const TypeInfo*>& All();
    static uint32_t Count() { return static_cast<uint32_t>(All().size()); }
    // Used by the registration macros.
    static void Add(TypeInfo* info);
};

// ---- deducing descriptions from C++ types -----------------------------------------------------

template <typename E>
struct EnumTraits;  // specialised by HOST_ENUM
template <typename R>
struct RecordTraits;  // specialised by HOST_RECORD

template <typename T, typename = void>
struct IsEnumDeclared : std::false_type {};
template <typename T>
struct IsEnumDeclared<T, std::void_t<decltype(EnumTraits<T>::Info())>> : std::true_type {};
template <typename T, typename = void>
struct IsRecordDeclared : std::false_type {};
template <typename T>
struct IsRecordDeclared<T, std::void_t<decltype(RecordTraits<T>::Info())>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {
    using Element = E;
};
template <typename T>
struct IsRef : std::false_type {};
template <typename E>
struct IsRef<Ref<E>> : std::true_type {
    using Element = E;
};

template <typename T>
const TypeDesc& TypeDescOf();

namespace detail {
const TypeDesc& SimpleDesc(FieldKind kind);
const TypeInfo& ComponentTypeOf(const Component*);
Object* AsSceneObject(Object* o);  // nullptr unless o is a SceneObject
// The scene object `o` names: itself when it is one, its object when it is a component.
SceneObject* ObjectNamedBy(Object* o);
// `o` as an instance of `type` (a component type); nullptr when it is not one.
Component* AsComponentOf(Object* o, const TypeInfo& type);
}  // namespace detail

template <typename T>
const TypeDesc& TypeDescOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return detail::SimpleDesc(FieldKind::Bool);
    } else if constexpr (std::is_same_v<T, int>) {
        return detail::SimpleDesc(FieldKind::Int);
    } else if constexpr (std::is_same_v<T, float>) {
        return detail::SimpleDesc(FieldKind::Float);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return detail::SimpleDesc(FieldKind::String);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return detail::SimpleDesc(FieldKind::Vector2);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return detail::SimpleDesc(FieldKind::Vector3);
    } else if constexpr (std::is_same_v<T, Vector4>) {
        return detail::SimpleDesc(FieldKind::Vector4);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return detail::SimpleDesc(FieldKind::Quaternion);
    } else if constexpr (std::is_same_v<T, Color>) {
        return detail::SimpleDesc(FieldKind::Color);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return detail::SimpleDesc(FieldKind::LayerMask);
    } else if constexpr (std::is_same_v<T, Key>) {
        return detail::SimpleDesc(FieldKind::Key);
    } else if constexpr (std::is_same_v<T, Curve>) {
        return detail::SimpleDesc(FieldKind::Curve);
    } else if constexpr (std::is_same_v<T, SceneEvent>) {
        return detail::SimpleDesc(FieldKind::SceneEvent);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(IsEnumDeclared<T>::value, "declare the enumeration with HOST_ENUM");
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = FieldKind::Enum;
            t.enumInfo = &EnumTraits<T>::Info();
            t.enumGet = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
            t.enumSet = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
            return t;
        }();
        return d;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = FieldKind::List;
            t.element = &TypeDescOf<E>();
            t.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
            t.listResize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
            t.listAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            return t;
        }();
        return d;
    } else if constexpr (IsRef<T>::value) {
        using E = typename IsRef<T>::Element;
        static const TypeDesc d = [] {
            TypeDesc t;
            t.refGet = [](const void* p) -> Object* { return static_cast<const T*>(p)->Get(); };
            if constexpr (std::is_same_v<E, SceneObject>) {
                t.kind = FieldKind::ObjectRef;
                t.refSet = [](void* p, Object* o) {
                    Object* so = o ? detail::AsSceneObject(o) : nullptr;
                    if (o && !so) return false;
                    static_cast<T*>(p)->Reset(static_cast<E*>(so));
                    return true;
                };
            } else {
                t.kind = FieldKind::ComponentRef;
                t.componentType = &E::StaticType;
                t.refSet = [](void* p, Object* o) {
                    Component* c = o ? detail::AsComponentOf(o, E::StaticType()) : nullptr;
                    if (o && !c) return false;
                    static_cast<T*>(p)->Reset(static_cast<E*>(c));
                    return true;
                };
            }
            return t;
        }();
        return d;
    } else if constexpr (IsSharedPtr<T>::value) {
        using E = typename IsSharedPtr<T>::Element;
        static_assert(std::is_base_of_v<Asset, E>, "shared pointers in fields must hold assets");
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = FieldKind::Asset;
            t.assetType = E::kAssetType;
            t.assetGet = [](const void* p) -> std::shared_ptr<Asset> { return *static_cast<const T*>(p); };
            t.assetSet = [](void* p, std::shared_ptr<Asset> a) {
                if (!a) {
                    static_cast<T*>(p)->reset();
                    return true;
                }
                auto typed = std::dynamic_pointer_cast<E>(a);
                if (!typed) return false;
                *static_cast<T*>(p) = std::move(typed);
                return true;
            };
            return t;
        }();
        return d;
    } else {
        static_assert(IsRecordDeclared<T>::value, "unsupported field type: declare records with HOST_RECORD");
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = FieldKind::Record;
            t.record = &RecordTraits<T>::Info();
            return t;
        }();
        return d;
    }
}

// ---- builders used by the registration macros ------------------------------------------------

template <typename R>
class RecordBuilder {
public:
    using Owner = R;
    explicit RecordBuilder(std::string name) {
        info_.name = std::move(name);
        info_.makeDefault = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    }
    template <typename M>
    RecordBuilder& Field(std::string name, M R::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeDescOf<M>();
        f.address = [member](void* owner) -> void* { return &(static_cast<R*>(owner)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    RecordInfo& info() { return info_; }

private:
    RecordInfo info_;
};

template <typename T>
class TypeBuilder {
public:
    using Owner = T;
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Registers a field (public or private; the builder is a friend through HOST_COMPONENT).
    template <typename M, typename C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeDescOf<M>();
        f.address = [member](void* owner) -> void* {
            return &(static_cast<T*>(static_cast<Component*>(owner))->*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Registers a static of the class for the type's description (not a field of instances).
    template <typename M>
    TypeBuilder& Static(std::string name, M* address) {
        info_.statics.push_back({std::move(name), &TypeDescOf<std::remove_const_t<M>>(),
                                 const_cast<std::remove_const_t<M>*>(address)});
        return *this;
    }
    // Registers a static event of the class by name.
    TypeBuilder& StaticEvent(std::string name) {
        info_.statics.push_back({std::move(name), nullptr, nullptr});
        return *this;
    }

    // Registers an operation invocable by name, with no argument or one.
    template <typename C>
    TypeBuilder& Operation(std::string name, void (C::*fn)()) {
        OperationInfo op;
        op.name = std::move(name);
        op.invoke = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
        info_.operations.push_back(std::move(op));
        return *this;
    }
    template <typename C, typename A>
    TypeBuilder& Operation(std::string name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        OperationInfo op;
        op.name = std::move(name);
        op.hasArgument = true;
        op.argument = &TypeDescOf<Arg>();
        op.invoke = [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(FromValue<Arg>(v));
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

private:
    template <typename Arg>
    static Arg FromValue(const Value& v) {
        if constexpr (std::is_same_v<Arg, bool>) {
            return ValueToBool(v);
        } else if constexpr (std::is_same_v<Arg, int>) {
            return ValueToInt(v);
        } else if constexpr (std::is_same_v<Arg, float>) {
            return ValueToFloat(v);
        } else if constexpr (std::is_same_v<Arg, std::string>) {
            return ValueToString(v);
        } else if constexpr (std::is_enum_v<Arg>) {
            return static_cast<Arg>(ValueToInt(v));
        } else if constexpr (std::is_pointer_v<Arg>) {
            using P = std::remove_pointer_t<Arg>;
            const Object* const* o = std::get_if<Object*>(&v);
            if (!o || !*o) return nullptr;
            if constexpr (std::is_same_v<P, SceneObject>) {
                return static_cast<Arg>(detail::AsSceneObject(const_cast<Object*>(*o)));
            } else {
                return static_cast<Arg>(detail::AsComponentOf(const_cast<Object*>(*o), P::StaticType()));
            }
        } else {
            const Arg* a = std::get_if<Arg>(&v);
            return a ? *a : Arg{};
        }
    }

    TypeInfo& info_;
};

namespace detail {
// Builds and registers a component type's description once.
template <typename T, typename Base>
TypeInfo* MakeTypeInfo(const char* name, int priority, void (*describe)(TypeBuilder<T>&)) {
    auto* info = new TypeInfo();  // lives for the whole process, like the class itself
    info->name = name;
    info->base = &Base::StaticType();
    info->priority = priority;
    info->ancestry = info->base->ancestry;
    info->ancestry.push_back(info);
    info->depth = static_cast<uint32_t>(info->ancestry.size() - 1);
    if constexpr (!std::is_abstract_v<T>) info->create = []() -> Component* { return new T(); };
    info->hasFrame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    info->hasLateFrame = !std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>;
    info->hasPhysicsStep = !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
    using PointerHook = void (Component::*)(const PointerEvent&);
    info->hasPointerDown = !std::is_same_v<decltype(&T::OnPointerDown), PointerHook>;
    info->hasPointerUp = !std::is_same_v<decltype(&T::OnPointerUp), PointerHook>;
    info->hasPointerClick = !std::is_same_v<decltype(&T::OnPointerClick), PointerHook>;
    info->hasContactStay = !std::is_same_v<decltype(&T::OnContactStay), void (Component::*)(const Contact&)>;
    info->hasTriggerStay = !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>;
    info->hasTriggerStay2D = !std::is_same_v<decltype(&T::OnTriggerStay2D), void (Component::*)(Collider2D&)>;
    TypeBuilder<T> b(*info);
    if (describe) describe(b);
    TypeRegistry::Add(info);
    return info;
}
}  // namespace detail

}  // namespace host

// Inside a component class: declares its type description and lets the registration see its
// private fields.
#define HOST_COMPONENT(Class, BaseClass)                                               \
public:                                                                                \
    using Base = BaseClass;                                                            \
    static const ::host::TypeInfo& StaticType();                                       \
    const ::host::TypeInfo& Type() const override { return StaticType(); }             \
    friend class ::host::TypeBuilder<Class>;                                           \
    friend void host_describe_##Class(::host::TypeBuilder<Class>&);                    \
                                                                                       \
public:

// In the component's .cpp, inside its namespace, followed by the body that describes fields and
// operations through `t`.
#define HOST_REGISTER_COMPONENT(Class, Priority)                                                 \
    void host_describe_##Class(::host::TypeBuilder<Class>& t);                                   \
    const ::host::TypeInfo& Class::StaticType() {                                                \
        static const ::host::TypeInfo* info =                                                    \
            ::host::detail::MakeTypeInfo<Class, Class::Base>(#Class, Priority, &host_describe_##Class); \
        return *info;                                                                            \
    }                                                                                            \
    [[maybe_unused]] static const bool host_registered_##Class = (Class::StaticType(), true);   \
    void host_describe_##Class([[maybe_unused]] ::host::TypeBuilder<Class>& t)

// Inside a registration body: registers the member `member` of the described type under its own
// name, through the builder `builder` (`t` for components, `r` for records).
#define HOST_FIELD(builder, member) \
    (builder).Field(#member, &std::remove_reference_t<decltype(builder)>::Owner::member)

// In a header, after a plain struct (at global namespace scope, with the qualified name).
#define HOST_RECORD(QualifiedType)                              \
    template <>                                                 \
    struct host::RecordTraits<QualifiedType> {                  \
        static const ::host::RecordInfo& Info();                \
    };

// In a .cpp at global namespace scope, followed by a body describing fields through `r`.
#define HOST_DEFINE_RECORD(QualifiedType, Name)                                                \
    static void host_describe_record(::host::RecordBuilder<QualifiedType>& r, QualifiedType*); \
    const ::host::RecordInfo& host::RecordTraits<QualifiedType>::Info() {                      \
        static const ::host::RecordInfo info = [] {                                            \
            ::host::RecordBuilder<QualifiedType> b(Name);                                      \
            host_describe_record(b, nullptr);                                                  \
            return b.info();                                                                   \
        }();                                                                                   \
        return info;                                                                           \
    }                                                                                          \
    static void host_describe_record([[maybe_unused]] ::host::RecordBuilder<QualifiedType>& r, QualifiedType*)

// In a header at global namespace scope: an enumeration's names and values.
//   HOST_ENUM(game::PlayerState, {"Normal", 0}, {"PaperAirplane", 1})
#define HOST_ENUM(QualifiedType, Name, ...)                                      \
    template <>                                                                  \
    struct host::EnumTraits<QualifiedType> {                                     \
        static const ::host::EnumInfo& Info() {                                  \
            static const ::host::EnumInfo info{Name, {__VA_ARGS__}};             \
            return info;                                                         \
        }                                                                        \
    };
