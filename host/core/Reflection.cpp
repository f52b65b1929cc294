/*
 * Moves data between typed fields and the loose Value type, and finds types, fields and operations
 * by name. ReadValue and WriteValue take a TypeDesc and a raw pointer: the kind selects the cast,
 * and enums and references go through the functions the descriptor carries. WriteValue relies on
 * the ValueTo conversions for plain kinds, and these pass text to NumberFromText, which logs a
 * warning instead of failing. TypeRegistry::Add numbers the types in order of registration, and
 * ObjectIndex uses those numbers as positions in its own table.
 */
#include "host/core/Reflection.h"

#include <cctype>
#include <charconv>
#include <map>
#include <system_error>
#include <type_traits>

#include "host/core/Log.h"
#include "host/core/NumberText.h"
#include "host/core/SceneObject.h"

namespace host {

// ---- values ----------------------------------------------------------------------------------

bool ValueToBool(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (auto i = std::get_if<int>(&v)) return *i != 0;
    if (auto f = std::get_if<float>(&v)) return *f != 0.0f;
    // Text must match exactly: "True" and "yes" are false. Values of the kinds not tested here,
    // such as vectors, are false too.
    if (auto s = std::get_if<std::string>(&v)) return *s == "true" || *s == "1";
    if (auto o = std::get_if<Object*>(&v)) return *o != nullptr;
    return false;
}

namespace {
// The number at the start of a text (after spaces; a leading '+' allowed), as the operation
// conversions have always read it. A text with no number there gives one warning and 0; so does
// a number outside the type's range. Trailing text after a number is ignored with a warning.
template <typename N>
N NumberFromText(const std::string& text, const char* what) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(*first))) ++first;
    // from_chars accepts neither leading spaces nor a plus sign, so both are stepped over here; "
    // +12" reads as 12.
    if (first < last && *first == '+') ++first;
    N value{};
    std::from_chars_result read;
    // Whole numbers can use std::from_chars directly, but floats go through ReadFloat, which also
    // works where the standard library lacks the floating-point overload.
    if constexpr (std::is_floating_point_v<N>)
        read = ReadFloat(first, last, value);
    else
        read = std::from_chars(first, last, value);
    const auto [end, ec] = read;
    // Covers both failures: "abc" holds no number, and "3000000000" does not fit a 32-bit int. The
    // warning adds "in range" for the second.
    if (ec != std::errc()) {
        Log::Warning("[Reflection] The text " + Log::Quote(text) + " given for " + what + " is not one" +
                     (ec == std::errc::result_out_of_range ? " in range" : "") + "; 0 is used.");
        return N{};
    }
    // Spaces after the number are passed over silently. Reading "12.5" as a whole number stops at
    // the point, so it gives 12 and warns about the rest.
    const char* rest = end;
    while (rest < last && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
    if (rest != last) Log::Warning("[Reflection] The text " + Log::Quote(text) + " given for " + what + " has more after the number; it is ignored.");
    return value;
}
}  // namespace

int ValueToInt(const Value& v) {
    if (auto i = std::get_if<int>(&v)) return *i;
    if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    // The cast drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto f = std::get_if<float>(&v)) return static_cast<int>(*f);
    if (auto s = std::get_if<std::string>(&v)) return NumberFromText<int>(*s, "a whole number");
    return 0;
}

float ValueToFloat(const Value& v) {
    if (auto f = std::get_if<float>(&v)) return *f;
    if (auto i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    if (auto s = std::get_if<std::string>(&v)) return NumberFromText<float>(*s, "a number");
    return 0.0f;
}

std::string ValueToString(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto f = std::get_if<float>(&v)) return std::to_string(*f);
    // Kinds without a text form here, such as vectors and object pointers, give an empty string.
    return {};
}

// ---- kinds -----------------------------------------------------------------------------------

const char* FieldKindName(FieldKind kind) {
    // The switch has no default, so compilers that warn about unhandled enumerators can point out
    // a kind added without a name.
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Vector2: return "vector2";
        case FieldKind::Vector3: return "vector3";
        case FieldKind::Vector4: return "vector4";
        case FieldKind::Quaternion: return "rotation";
        case FieldKind::Color: return "color";
        case FieldKind::LayerMask: return "layerMask";
        case FieldKind::Key: return "key";
        case FieldKind::ObjectRef: return "object";
        case FieldKind::ComponentRef: return "component";
        case FieldKind::Asset: return "asset";
        case FieldKind::List: return "list";
        case FieldKind::Record: return "record";
        case FieldKind::SceneEvent: return "event";
        case FieldKind::Curve: return "curve";
    }
    return "unknown";
}

const char* EnumInfo::NameOf(int value) const {
    // When two names share a value, the earlier one is returned. The pointer refers to text owned
    // by this EnumInfo.
    for (const auto& [n, v] : values)
        if (v == value) return n.c_str();
    return nullptr;
}

// Matches the exact spelling and leaves out untouched when the name is unknown.
bool EnumInfo::ValueOf(std::string_view n, int& out) const {
    for (const auto& [name, v] : values)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

const FieldInfo* RecordInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

namespace detail {

const TypeDesc& SimpleDesc(FieldKind kind) {
    // Filled once, on the first call, and not changed afterwards, so the returned references stay
    // valid.
    static const auto table = [] {
        std::map<FieldKind, TypeDesc> m;
        for (FieldKind k : {FieldKind::Bool, FieldKind::Int, FieldKind::Float, FieldKind::String, FieldKind::Vector2,
                            FieldKind::Vector3, FieldKind::Vector4, FieldKind::Quaternion, FieldKind::Color,
                            FieldKind::LayerMask, FieldKind::Key, FieldKind::Curve, FieldKind::SceneEvent}) {
            TypeDesc d;
            d.kind = k;
            m[k] = d;
        }
        return m;
    }();
    // Kinds that are not in the list above, such as Enum, List or ObjectRef, make at() throw
    // std::out_of_range; a descriptor holding just the kind is not enough for them.
    return table.at(kind);
}

// A component gives null here, whereas ObjectNamedBy goes on to the scene object it sits on.
Object* AsSceneObject(Object* o) { return dynamic_cast<SceneObject*>(o); }

SceneObject* ObjectNamedBy(Object* o) {
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
    return nullptr;
}

Component* AsComponentOf(Object* o, const TypeInfo& type) {
    // A component of another type gives null; its neighbors on the same scene object are not
    // searched.
    if (auto* c = dynamic_cast<Component*>(o)) return c->Type().IsA(type) ? c : nullptr;
    // A scene object stands for its first component of the type.
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent(type);
    return nullptr;
}

}  // namespace detail

// The pointer must address a field of exactly the kind described, since the casts are unchecked.
// Kinds without a case, such as Vector4, List and Curve, read as an empty Value.
Value ReadValue(const TypeDesc& type, const void* p) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(p);
        case FieldKind::Int: return *static_cast<const int*>(p);
        case FieldKind::Float: return *static_cast<const float*>(p);
        case FieldKind::String: return *static_cast<const std::string*>(p);
        case FieldKind::Enum: return type.enumGet(p);
        case FieldKind::Vector2: return *static_cast<const Vector2*>(p);
        case FieldKind::Vector3: return *static_cast<const Vector3*>(p);
        case FieldKind::Quaternion: return *static_cast<const Quaternion*>(p);
        case FieldKind::Color: return *static_cast<const Color*>(p);
        // Value carries the mask as a signed int, so a mask with all 32 bits set reads as -1. The
        // cast back to unsigned in WriteValue restores the same bits.
        case FieldKind::LayerMask: return static_cast<int>(static_cast<const LayerMask*>(p)->bits);
        case FieldKind::Key: return static_cast<int>(*static_cast<const Key*>(p));
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: return type.refGet(p);
        default: return {};
    }
}

// Returns whether the field was written. Bool, Int, Float, String, LayerMask and Key convert
// whatever they are given and report success, while vectors, rotations and colors need a Value of
// their own type and are otherwise left unchanged.
bool WriteValue(const TypeDesc& type, void* p, const Value& v) {
    switch (type.kind) {
        case FieldKind::Bool: *static_cast<bool*>(p) = ValueToBool(v); return true;
        case FieldKind::Int: *static_cast<int*>(p) = ValueToInt(v); return true;
        case FieldKind::Float: *static_cast<float*>(p) = ValueToFloat(v); return true;
        case FieldKind::String: *static_cast<std::string*>(p) = ValueToString(v); return true;
        case FieldKind::Enum: {
            int value = 0;
            if (auto s = std::get_if<std::string>(&v)) {
                // Text is taken as an enumerator's name, never as a number, so "2" fails unless an
                // enumerator is called that. On failure the field keeps its value.
                if (!type.enumInfo->ValueOf(*s, value)) return false;
            } else {
                // A number is passed on without being checked against the enum's listed values.
                value = ValueToInt(v);
            }
            type.enumSet(p, value);
            return true;
        }
        case FieldKind::Vector2:
            // The comma operator performs the assignment first and then makes the return value
            // true.
            if (auto x = std::get_if<Vector2>(&v)) return *static_cast<Vector2*>(p) = *x, true;
            return false;
        case FieldKind::Vector3:
            if (auto x = std::get_if<Vector3>(&v)) return *static_cast<Vector3*>(p) = *x, true;
            return false;
        case FieldKind::Quaternion:
            if (auto x = std::get_if<Quaternion>(&v)) return *static_cast<Quaternion*>(p) = *x, true;
            return false;
        case FieldKind::Color:
            if (auto x = std::get_if<Color>(&v)) return *static_cast<Color*>(p) = *x, true;
            return false;
        case FieldKind::LayerMask:
            static_cast<LayerMask*>(p)->bits = static_cast<uint32_t>(ValueToInt(v));
            return true;
        case FieldKind::Key: *static_cast<Key*>(p) = static_cast<Key>(ValueToInt(v)); return true;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* o = nullptr;
            if (auto x = std::get_if<Object*>(&v)) {
                // An empty Value leaves o null, as a null object pointer does, so both reach
                // refSet as a null target. Other kinds of value are refused before the field is
                // touched.
                o = *x;
            } else if (!std::holds_alternative<std::monostate>(v)) {
                return false;
            }
            // The descriptor's own setter has the last word on whether this object suits the
            // reference.
            return type.refSet(p, o);
        }
        default: return false;
    }
}

// ---- types -----------------------------------------------------------------------------------

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // Fields come out in ancestry order, and a name declared at two levels appears twice. The
    // pointers lead into each type's own field list, so they hold while those lists stay
    // unchanged.
    for (const TypeInfo* t : ancestry)
        for (const FieldInfo& f : t->fields) out.push_back(&f);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The walk starts at the type itself and goes up through its bases, so a field declared lower
    // down hides one of the same name in a base.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view opName) const {
    // Uses the same order as FindField, so a derived type's operation is found before its base's.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OperationInfo& op : t->operations)
            if (op.name == opName) return &op;
    return nullptr;
}

namespace {
struct Registry {
    std::vector<const TypeInfo*> all;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};
Registry& TheRegistry() {
    // Constructed on first use, so types can register from static initializers whatever order the
    // source files are initialized in.
    static Registry r;
    return r;
}
}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& TypeRegistry::All() { return TheRegistry().all; }

void TypeRegistry::Add(TypeInfo* info) {
    auto& r = TheRegistry();
    // The id must be taken before the push so that it equals the position in all: the first type
    // gets 0, the next 1.
    info->id = static_cast<uint32_t>(r.all.size());
    r.all.push_back(info);
    // Registering a name again makes Find return the newer type, while the older one stays in all
    // with its id. The pointers are stored as given, so each TypeInfo must outlive its use through
    // the registry.
    r.byName[info->name] = info;
}

}  // namespace host
