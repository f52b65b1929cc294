/*
 * Converts between JSON and typed memory that a TypeDesc describes. WriteJsonValue and
 * ReadJsonValue switch on the field kind and call themselves for list elements and record members;
 * the two Argument functions do the same work for the variant that an event call carries. A reader
 * given a null destination checks the JSON and stores nothing. Failures start in Fail, and the
 * enclosing readers add their step to the location on the way out. Ids are resolved through the
 * read options, while references are written by the caller's hook or, without one, as object
 * paths.
 */
#include "host/data/JsonValue.h"
#include "host/core/Log.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/core/Asset.h"
#include "host/core/Component.h"
#include "host/core/NumberText.h"
#include "host/core/SceneEvent.h"
#include "host/core/SceneObject.h"

namespace host {
namespace {

// Doubles from here up round to infinity when narrowed to float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// JSON has no form for NaN or the infinities, so they become null. The float readers accept
// numbers only and refuse that null.
OrderedJson FloatJson(float f) {
    if (!std::isfinite(f)) return nullptr;
    return JsonFloat(f);
}

// Starts a fresh error: a location left from before is dropped, so Fail has to run before Nested.
// The constant false result lets readers write return Fail(...).
bool Fail(JsonReadError& e, std::string what) {
    e.where.clear();
    e.what = std::move(what);
    return false;
}

std::string Expects(std::string_view what, const Json& j) {
    return "expects " + std::string(what) + ", got " + JsonKindName(j);
}

// "[i]" (built step by step: GCC 12 warns wrongly about Index(i) at -O3).
std::string Index(size_t i) {
    std::string out(1, '[');
    out += std::to_string(i);
    out += ']';
    return out;
}

// Prefixes the location of a nested failure.
bool Nested(JsonReadError& e, const std::string& step) {
    // The innermost reader fails first and each outer one puts its step in front. For a bad member
    // seconds in element 2 of a list, the location grows from empty to .seconds and then to
    // [2].seconds.
    e.where = step + e.where;
    return false;
}

// The array must have exactly n elements. On failure some of out may already be written, so the
// callers pass a local array and copy it only after success. A bad second element reads, for
// example, "a vector [x, y]: element 1 expects a number, got a string".
bool ReadFloats(const Json& j, float* out, size_t n, const char* what, JsonReadError& e) {
    if (!j.is_array() || j.size() != n) return Fail(e, Expects(what, j));
    for (size_t i = 0; i < n; ++i)
        if (!FloatFromJson(j[i], out[i]))
            return Fail(e, std::string(what) + ": element " + std::to_string(i) + " " +
                               (j[i].is_number() ? "is outside the float range" : Expects("a number", j[i])));
    return true;
}

// Only JSON integers are taken: 2.0 is a floating-point number to the parser and is refused. The
// unsigned case must come first, because is_number_integer is true for unsigned numbers too, and a
// value above the signed 64-bit range would wrap on the way to int64_t and could pass as a small
// negative one.
bool ReadInt(const Json& j, int& out, JsonReadError& e) {
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return Fail(e, "integer out of range");
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return Fail(e, "integer out of range");
        out = static_cast<int>(v);
        return true;
    }
    return Fail(e, Expects("an integer", j));
}

bool ReadQuaternion(const Json& j, Quaternion& q, JsonReadError& e) {
    if (j.is_object()) {
        // Extra members are refused rather than ignored, so an object can't mix Euler angles with
        // another form of rotation.
        if (j.size() != 1 || !j.contains("euler"))
            return Fail(e, "a rotation object holds only \"euler\": [x, y, z] in degrees");
        float d[3];
        if (!ReadFloats(j["euler"], d, 3, "euler angles [x, y, z]", e)) return false;
        q = Quaternion::Euler(d[0], d[1], d[2]);
        return true;
    }
    float v[4];
    if (!ReadFloats(j, v, 4, "a rotation [x, y, z, w] or {\"euler\": [x, y, z]}", e)) return false;
    // The squares are summed in double because they can leave the float range: a component of 1e30
    // squares to 1e60. The negated comparison below refuses NaN along with lengths near zero,
    // which have no direction to normalise. As an example, [0, 0, 0, 2] has length 2, is off by
    // more than 1e-4 and becomes [0, 0, 0, 1].
    double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2] + double(v[3]) * v[3]);
    if (!(len > 1e-6) || !std::isfinite(len)) return Fail(e, "a rotation quaternion may not be zero");
    q = {v[0], v[1], v[2], v[3]};
    // Written rotations are unit quaternions and read back exactly; hand-written ones are
    // normalised so that transforms never skew.
    if (std::fabs(len - 1.0) > 1e-4) q = q.Normalized();
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const Json& j, Color& c, JsonReadError& e) {
    const char* expected = "a colour [r, g, b, a], [r, g, b] or \"#RRGGBB[AA]\"";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(e, Expects(expected, j));
        // Alpha starts at 1, so the short form without an alpha pair is opaque.
        float ch[4] = {0, 0, 0, 1};
        // Each round reads the two digits after position i, and i / 2 is the channel. For
        // "#FF8000", i takes 0, 2 and 4 and gives 255/255 = 1, 128/255 = about 0.502 and 0. A
        // nine-character string adds a round at i = 6 for alpha.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return Fail(e, Log::Quote(s) + " is not a hexadecimal colour");
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    // Three numbers mean an opaque colour. An array of another length goes on to the four-number
    // read, which accepts it or words the error.
    if (j.is_array() && j.size() == 3) {
        float v[3];
        if (!ReadFloats(j, v, 3, expected, e)) return false;
        c = {v[0], v[1], v[2], 1.0f};
        return true;
    }
    float v[4];
    if (!ReadFloats(j, v, 4, expected, e)) return false;
    c = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ReadLayerMask(const Json& j, LayerMask& m, JsonReadError& e) {
    // As in ReadInt, the unsigned case goes first. Bits up to 4294967295 are taken as they are, so
    // a mask with the top layer set can be written as a positive number too.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > UINT32_MAX) return Fail(e, "layer mask bits out of range");
        m.bits = static_cast<uint32_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        // Negative masks are the bits of a signed 32-bit integer (-1 is every layer).
        int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min()) return Fail(e, "layer mask bits out of range");
        // Narrowing to 32 bits and then dropping the sign keeps the bit pattern: -2 becomes
        // 0xFFFFFFFE, every layer but layer 0.
        m.bits = static_cast<uint32_t>(static_cast<int32_t>(v));
        return true;
    }
    if (!j.is_array()) return Fail(e, Expects("an array of layer names or the mask bits", j));
    // Names are gathered in a local mask, so an unknown name halfway through leaves m as it was.
    // Layer 3 adds the bit 8, and naming a layer twice changes nothing.
    LayerMask out;
    for (const Json& n : j) {
        if (!n.is_string()) return Fail(e, Expects("layer names", n));
        int layer = Layers::FromName(n.get_ref<const std::string&>());
        if (layer < 0) return Fail(e, "unknown layer " + Log::Quote(n.get<std::string>()));
        out.bits |= 1u << layer;
    }
    m = out;
    return true;
}

bool ReadCurve(const Json& j, Curve& c, JsonReadError& e) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "linear") {
            c = Curve::Linear();
        } else if (s == "easeInOut") {
            c = Curve::EaseInOut();
        } else {
            return Fail(e, "unknown curve " + Log::Quote(s) + " (\"linear\", \"easeInOut\" or an array of keys)");
        }
        return true;
    }
    if (!j.is_array()) return Fail(e, Expects("an array of curve keys [time, value, in, out]", j));
    Curve out;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        // A key of two numbers leaves both tangents at zero.
        float v[4] = {0, 0, 0, 0};
        // Anything but an array counts as length 0, so the length check below refuses it together
        // with arrays of the wrong size. A length of 3 is refused too, since it would give one
        // tangent without the other.
        size_t n = k.is_array() ? k.size() : 0;
        if (n != 2 && n != 4) return Fail(e, "key " + std::to_string(i) + " " + Expects("[time, value] or [time, value, in, out]", k));
        if (!ReadFloats(k, v, n, "a curve key", e)) return Nested(e, Index(i));
        out.AddKey({v[0], v[1], v[2], v[3]});
    }
    c = std::move(out);
    return true;
}

// What a reference id names, checked against the kind the field expects.
bool ResolveReference(const TypeDesc& type, const Json& j, const JsonReadOptions& o, Object*& out, JsonReadError& e) {
    // Cleared first, so a failed lookup never hands back an earlier target.
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string()) return Fail(e, Expects("an id (string) or null", j));
    const std::string& id = j.get_ref<const std::string&>();
    JsonTarget t;
    // Without a resolver every id is unknown; only null can then be read as a reference.
    if (!o.references || !o.references->Resolve(id, t)) {
        const std::string why = o.references ? o.references->WhyUnknown(id) : std::string();
        return Fail(e, "unknown id " + Log::Quote(id) + (why.empty() ? "" : " (" + why + ")"));
    }
    if (type.kind == FieldKind::ObjectRef) {
        if (!t.objectComponents) return Fail(e, Log::Quote(id) + " names a component; a scene object is expected");
    } else {
        // A component field accepts the id of a component of the wanted type or a type derived
        // from it, and also the id of an object that has at least one such component.
        const TypeInfo& want = type.componentType();
        bool ok = false;
        if (t.componentType) {
            ok = t.componentType->IsA(want);
        } else if (t.objectComponents) {
            for (const TypeInfo* c : *t.objectComponents)
                if (c->IsA(want)) ok = true;
        }
        if (!ok) return Fail(e, Log::Quote(id) + " has no " + want.name);
    }
    // The resolver's object is passed on as it is, even when the match was made through one of its
    // components. No component is picked here; for fields, refSet gets this pointer and may still
    // refuse it.
    out = t.object;
    return true;
}

// The caller's hook decides everything when it is set, including how a null target is written.
// Without it, a component is written as the path of its object, so the text doesn't tell which
// component was meant.
OrderedJson Reference(const Object* target, const TypeDesc& type, const JsonWriteOptions& o) {
    if (o.reference) return o.reference(target, type);
    if (!target) return nullptr;
    if (auto* so = dynamic_cast<const SceneObject*>(target)) return ObjectPath(*so);
    if (auto* c = dynamic_cast<const Component*>(target)) return ObjectPath(c->object());
    return nullptr;
}

// Calls are collected in a local list and moved into the target only once all of them have been
// read, so a failure leaves the event unchanged. A null target runs the same checks and drops the
// result.
bool ReadEvent(const Json& j, SceneEvent* target, const JsonReadOptions& o, JsonReadError& e) {
    if (!j.is_array()) return Fail(e, Expects("an array of calls {\"target\", \"operation\", \"argument\"}", j));
    std::vector<SceneEventCall> calls;
    calls.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = Index(i);
        const Json& c = j[i];
        if (!c.is_object()) {
            Fail(e, Expects("a call object", c));
            return Nested(e, at);
        }
        // Unknown members are looked for before anything else is read, so a misspelt "argument" is
        // reported instead of passing as a call without one.
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "operation" && it.key() != "argument") {
                Fail(e, "unknown member " + Log::Quote(it.key()) + " (a call has target, operation and argument)");
                return Nested(e, at);
            }
        auto opIt = c.find("operation");
        if (opIt == c.end() || !opIt->is_string() || opIt->get_ref<const std::string&>().empty()) {
            Fail(e, "a call needs an operation name");
            return Nested(e, at);
        }
        SceneEventCall call;
        call.operation = opIt->get<std::string>();
        // A missing target and an explicit null mean the same. The contains test is needed because
        // operator[] on a const JSON object must not be given a missing key.
        Json targetJson = c.contains("target") ? c["target"] : Json();
        // Stays blank when the call has no target. No operation is then looked up, and the
        // argument is read by its own JSON kind.
        JsonTarget t;
        if (!targetJson.is_null()) {
            if (!targetJson.is_string()) {
                Fail(e, "target " + Expects("an id (string) or null", targetJson));
                return Nested(e, at);
            }
            const std::string& id = targetJson.get_ref<const std::string&>();
            if (!o.references || !o.references->Resolve(id, t)) {
                const std::string why = o.references ? o.references->WhyUnknown(id) : std::string();
                Fail(e, "unknown target id " + Log::Quote(id) + (why.empty() ? "" : " (" + why + ")"));
                return Nested(e, at);
            }
        }
        // The operation's argument kind, from the target's type.
        const OperationInfo* op = nullptr;
        bool builtinSetActive = false;
        if (t.componentType) {
            op = t.componentType->FindOperation(call.operation);
            if (!op) {
                Fail(e, t.componentType->name + " has no operation " + Log::Quote(call.operation));
                return Nested(e, at);
            }
        } else if (t.objectComponents) {
            // SetActive belongs to the object itself and is settled before the components are
            // searched, so a component's operation of that name isn't considered when the id names
            // an object.
            if (call.operation == "SetActive") {
                builtinSetActive = true;
            } else {
                // The first component with an operation of this name decides the argument kind, so
                // the order of the object's components matters when several have it.
                for (const TypeInfo* ct : *t.objectComponents)
                    if ((op = ct->FindOperation(call.operation))) break;
                if (!op) {
                    Fail(e, "no component of the target has an operation " + Log::Quote(call.operation));
                    return Nested(e, at);
                }
            }
        }
        auto argIt = c.find("argument");
        // A null argument counts as none. An operation that takes an argument may be written
        // without one, in which case no branch below applies and call.argument keeps its initial
        // state.
        bool hasArg = argIt != c.end() && !argIt->is_null();
        if (builtinSetActive) {
            if (!hasArg || !argIt->is_boolean()) {
                Fail(e, "SetActive needs a boolean argument");
                return Nested(e, at);
            }
            call.argument = argIt->get<bool>();
        } else if (op && !op->hasArgument) {
            if (hasArg) {
                Fail(e, "operation " + Log::Quote(call.operation) + " takes no argument");
                return Nested(e, at);
            }
        } else if (hasArg) {
            if (!ReadJsonArgument(op ? op->argument : nullptr, *argIt, call.argument, o, e)) {
                // The argument reader knows nothing of the call around it. An empty location
                // becomes .argument here and [1].argument after Nested, for the second call.
                e.where = ".argument" + e.where;
                return Nested(e, at);
            }
        }
        call.target.Reset(t.object);
        calls.push_back(std::move(call));
    }
    if (target) target->calls = std::move(calls);
    return true;
}

}  // namespace

double JsonFloat(float f) {
    // Widening a float directly shows digits it never had: 0.1f would be written as
    // 0.10000000149011612. Its shortest text, 0.1, read as a double prints as 0.1 and still
    // narrows to the same float. The signs are compared as well because -0.0 == 0.0 holds.
    const std::string text = ShortestText(f);
    double d = 0.0;
    auto back = ReadDouble(text.data(), text.data() + text.size(), d);
    // The shortest form of a float read as a double narrows back to the same float in all but
    // rare cases near a rounding boundary; those keep the float's exact value.
    if (back.ec == std::errc() && static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
    return static_cast<double>(f);
}

// Integers are accepted for float fields, so 1 is as good as 1.0. They need no range check, since
// the largest 64-bit integer, about 1.8e19, is far below the float limit, but above 2^24 they may
// be rounded: 16777217 becomes 16777216.
bool FloatFromJson(const Json& j, float& out) {
    if (j.is_number_unsigned()) {
        out = static_cast<float>(j.get<uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        out = static_cast<float>(j.get<int64_t>());
        return true;
    }
    if (!j.is_number_float()) return false;
    double d = j.get<double>();
    // The limit lies halfway between the largest float and 2^128, and that tie rounds up to
    // infinity, hence >= and not >. Thus 1e39 is refused, while a double just above the largest
    // float still rounds down to it.
    if (!std::isfinite(d) || std::fabs(d) >= kFloatOverflow) return false;
    out = static_cast<float>(d);
    return true;
}

const char* JsonKindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        // Binary and discarded values end up here; JSON text that parsed has neither.
        default: return "an unusual value";
    }
}

// With the field name steps and the location [2].seconds this gives "steps[2].seconds: expects a
// number, got null". When both are empty, the colon is left out and only the message remains.
std::string JsonReadError::Describe(std::string_view fieldName) const {
    std::string out(fieldName);
    out += where;
    if (!out.empty()) out += ": ";
    out += what;
    return out;
}

// Walks from the object up to its root and then joins the names in reverse, as in
// Level/Door/Handle. Names go in as they are, so siblings of the same name share a path and a
// slash inside a name looks like a separator.
std::string ObjectPath(const SceneObject& o) {
    std::vector<const std::string*> names;
    for (const Transform* t = &o.transform(); t; t = t->parent()) names.push_back(&t->object().name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

std::string DumpJson(const OrderedJson& j, int indent) {
    // The replace handler puts the Unicode replacement character where a string isn't valid UTF-8;
    // the default handler would throw. A negative indent gives a single line.
    return j.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
}

// ---- writing ---------------------------------------------------------------------------------

OrderedJson WriteJsonValue(const TypeDesc& type, const void* p, const JsonWriteOptions& o) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(p);
        case FieldKind::Int: return *static_cast<const int*>(p);
        case FieldKind::Float: return FloatJson(*static_cast<const float*>(p));
        case FieldKind::String: return *static_cast<const std::string*>(p);
        case FieldKind::Enum: {
            int v = type.enumGet(p);
            // A value without a name is written as its number. ReadJsonValue takes numbers for
            // enum fields as well, but only those that have a name.
            if (const char* n = type.enumInfo->NameOf(v)) return n;
            return v;
        }
        case FieldKind::Vector2: {
            auto& v = *static_cast<const Vector2*>(p);
            return OrderedJson::array({FloatJson(v.x), FloatJson(v.y)});
        }
        case FieldKind::Vector3: {
            auto& v = *static_cast<const Vector3*>(p);
            return OrderedJson::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
        }
        case FieldKind::Vector4: {
            auto& v = *static_cast<const Vector4*>(p);
            return OrderedJson::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
        }
        case FieldKind::Quaternion: {
            auto& v = *static_cast<const Quaternion*>(p);
            return OrderedJson::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
        }
        case FieldKind::Color: {
            auto& v = *static_cast<const Color*>(p);
            return OrderedJson::array({FloatJson(v.r), FloatJson(v.g), FloatJson(v.b), FloatJson(v.a)});
        }
        case FieldKind::LayerMask: {
            // The result is either all names or one number, never a mix. If layers 0 and 9 are set
            // and 9 has no name, the name already collected for layer 0 is dropped and 1 + 512 =
            // 513 is written. An empty mask gives an empty array.
            uint32_t bits = static_cast<const LayerMask*>(p)->bits;
            OrderedJson names = OrderedJson::array();
            for (int l = 0; l < kLayerCount; ++l) {
                if (!(bits & (1u << l))) continue;
                // A set layer without a name (or with a name another layer also has) can only be
                // written as bits.
                const std::string& n = Layers::Name(l);
                if (n.empty() || Layers::FromName(n) != l) return bits;
                names.push_back(n);
            }
            return names;
        }
        case FieldKind::Key: return std::string(KeyName(*static_cast<const Key*>(p)));
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: return Reference(type.refGet(p), type, o);
        case FieldKind::Asset: {
            std::shared_ptr<Asset> a = type.assetGet(p);
            if (!a) return nullptr;
            if (!a->path().empty()) return a->path();
            // Made at run time: no path a file could name.
            return OrderedJson{{"type", a->AssetType()}, {"name", a->name()}};
        }
        case FieldKind::List: {
            OrderedJson out = OrderedJson::array();
            // The element accessor takes a non-const pointer, so constness is cast away here and
            // for records below; the value is only read.
            void* list = const_cast<void*>(p);
            size_t n = type.listSize(p);
            for (size_t i = 0; i < n; ++i) out.push_back(WriteJsonValue(*type.element, type.listAt(list, i), o));
            return out;
        }
        case FieldKind::Record: {
            OrderedJson out = OrderedJson::object();
            void* rec = const_cast<void*>(p);
            for (const FieldInfo& f : type.record->fields) out[f.name] = WriteJsonValue(*f.type, f.Address(rec), o);
            return out;
        }
        case FieldKind::SceneEvent: {
            OrderedJson out = OrderedJson::array();
            // An event target has no field type of its own, so a bare object reference description
            // stands in for the one the reference hook is given.
            TypeDesc any;
            any.kind = FieldKind::ObjectRef;
            for (const SceneEventCall& c : static_cast<const SceneEvent*>(p)->calls) {
                OrderedJson call = OrderedJson::object();
                call["target"] = Reference(c.target.Get(), any, o);
                call["operation"] = c.operation;
                // A call without an argument gets no such member, which ReadEvent reads back as
                // none.
                if (!std::holds_alternative<std::monostate>(c.argument)) call["argument"] = WriteJsonArgument(c.argument, o);
                out.push_back(std::move(call));
            }
            return out;
        }
        case FieldKind::Curve: {
            OrderedJson out = OrderedJson::array();
            // All four numbers are written even when the tangents are zero, in the order ReadCurve
            // expects them.
            for (const CurveKey& k : static_cast<const Curve*>(p)->keys)
                out.push_back(OrderedJson::array({FloatJson(k.time), FloatJson(k.value), FloatJson(k.inTangent),
                                                  FloatJson(k.outTangent)}));
            return out;
        }
    }
    // Reached only by a kind that no case above handles.
    return nullptr;
}

OrderedJson WriteJsonArgument(const Value& v, const JsonWriteOptions& o) {
    // Values take the same JSON shape as fields of their kind, except that an enum argument is
    // held as a plain int and so appears as its number, not its name.
    struct Visitor {
        const JsonWriteOptions& o;
        OrderedJson operator()(std::monostate) const { return nullptr; }
        OrderedJson operator()(bool b) const { return b; }
        OrderedJson operator()(int i) const { return i; }
        OrderedJson operator()(float f) const { return FloatJson(f); }
        OrderedJson operator()(const std::string& s) const { return s; }
        OrderedJson operator()(const Vector2& v) const { return OrderedJson::array({FloatJson(v.x), FloatJson(v.y)}); }
        OrderedJson operator()(const Vector3& v) const {
            return OrderedJson::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
        }
        OrderedJson operator()(const Quaternion& q) const {
            return OrderedJson::array({FloatJson(q.x), FloatJson(q.y), FloatJson(q.z), FloatJson(q.w)});
        }
        OrderedJson operator()(const Color& c) const {
            return OrderedJson::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
        }
        OrderedJson operator()(Object* obj) const {
            TypeDesc any;
            any.kind = FieldKind::ObjectRef;
            return Reference(obj, any, o);
        }
    };
    return std::visit(Visitor{o}, v);
}

// ---- reading ---------------------------------------------------------------------------------

bool ReadJsonValue(const TypeDesc& type, const Json& j, void* p, const JsonReadOptions& o, JsonReadError& e) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return Fail(e, Expects("a boolean", j));
            // Here and in the cases below, p is null when the caller only wants the JSON checked,
            // so each store is guarded while the checks run either way.
            if (p) *static_cast<bool*>(p) = j.get<bool>();
            return true;
        case FieldKind::Int: {
            // Read into a local first, so a refused number leaves the field as it was. The cases
            // with fixed-size values below do the same.
            int v = 0;
            if (!ReadInt(j, v, e)) return false;
            if (p) *static_cast<int*>(p) = v;
            return true;
        }
        case FieldKind::Float: {
            float v = 0;
            if (!FloatFromJson(j, v)) return Fail(e, j.is_number() ? "number outside the float range" : Expects("a number", j));
            if (p) *static_cast<float*>(p) = v;
            return true;
        }
        case FieldKind::String:
            if (!j.is_string()) return Fail(e, Expects("a string", j));
            if (p) *static_cast<std::string*>(p) = j.get<std::string>();
            return true;
        case FieldKind::Enum: {
            int v = 0;
            const EnumInfo& info = *type.enumInfo;
            if (j.is_string()) {
                if (!info.ValueOf(j.get_ref<const std::string&>(), v))
                    return Fail(e, Log::Quote(j.get<std::string>()) + " is not a value of " + info.name);
            } else if (j.is_number_integer()) {
                if (!ReadInt(j, v, e)) return false;
                if (!info.NameOf(v)) return Fail(e, std::to_string(v) + " is not a value of " + info.name);
            } else {
                return Fail(e, Expects("a name or number of " + info.name, j));
            }
            if (p) type.enumSet(p, v);
            return true;
        }
        case FieldKind::Vector2: {
            float v[2];
            if (!ReadFloats(j, v, 2, "a vector [x, y]", e)) return false;
            if (p) *static_cast<Vector2*>(p) = {v[0], v[1]};
            return true;
        }
        case FieldKind::Vector3: {
            float v[3];
            if (!ReadFloats(j, v, 3, "a vector [x, y, z]", e)) return false;
            if (p) *static_cast<Vector3*>(p) = {v[0], v[1], v[2]};
            return true;
        }
        case FieldKind::Vector4: {
            float v[4];
            if (!ReadFloats(j, v, 4, "a vector [x, y, z, w]", e)) return false;
            if (p) *static_cast<Vector4*>(p) = {v[0], v[1], v[2], v[3]};
            return true;
        }
        case FieldKind::Quaternion: {
            Quaternion q;
            if (!ReadQuaternion(j, q, e)) return false;
            if (p) *static_cast<Quaternion*>(p) = q;
            return true;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(j, c, e)) return false;
            if (p) *static_cast<Color*>(p) = c;
            return true;
        }
        case FieldKind::LayerMask: {
            LayerMask m;
            if (!ReadLayerMask(j, m, e)) return false;
            if (p) *static_cast<LayerMask*>(p) = m;
            return true;
        }
        case FieldKind::Key: {
            if (!j.is_string()) return Fail(e, Expects("a key name", j));
            auto k = KeyFromName(j.get_ref<const std::string&>());
            if (!k) return Fail(e, "unknown key " + Log::Quote(j.get<std::string>()));
            if (p) *static_cast<Key*>(p) = *k;
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* target = nullptr;
            if (!ResolveReference(type, j, o, target, e)) return false;
            // Whether refSet accepts the target is known only when there is a field to write, so a
            // check without a destination can't report this error.
            if (p && !type.refSet(p, target)) return Fail(e, "the target does not fit this reference");
            return true;
        }
        case FieldKind::Asset: {
            if (j.is_null()) {
                if (p) type.assetSet(p, nullptr);
                return true;
            }
            if (!j.is_string() || j.get_ref<const std::string&>().empty())
                return Fail(e, Expects("a content path of a " + std::string(type.assetType) + " or null", j));
            // The path is noted before any loading and also when p is null, so a plain check can
            // list the assets that the JSON names.
            if (o.assetsNamed) o.assetsNamed->emplace_back(type.assetType, j.get_ref<const std::string&>());
            if (p && o.loadAssets) {
                // A missing asset is reported once by the registry and leaves the field empty.
                std::shared_ptr<Asset> a = Assets::Load(type.assetType, j.get_ref<const std::string&>());
                // An asset that doesn't fit the field leaves it empty, and the read still
                // succeeds. With loadAssets off, a named path leaves the field untouched.
                if (!type.assetSet(p, a)) type.assetSet(p, nullptr);
            }
            return true;
        }
        case FieldKind::List: {
            if (!j.is_array()) return Fail(e, Expects("an array", j));
            // The list gets its final size before the elements are read, because each one is read
            // in place. If element 1 fails, the list keeps the new size and element 0 is already
            // written.
            if (p) type.listResize(p, j.size());
            for (size_t i = 0; i < j.size(); ++i)
                if (!ReadJsonValue(*type.element, j[i], p ? type.listAt(p, i) : nullptr, o, e))
                    return Nested(e, Index(i));
            return true;
        }
        case FieldKind::Record: {
            if (!j.is_object()) return Fail(e, Expects("a " + type.record->name + " object", j));
            // The loop goes over the JSON members, not the record's fields, so fields that the
            // JSON doesn't mention keep their present values. Members before a failing one have
            // already been written.
            for (auto it = j.begin(); it != j.end(); ++it) {
                const FieldInfo* f = type.record->FindField(it.key());
                if (!f) return Fail(e, "unknown field " + Log::Quote(it.key()) + " of " + type.record->name);
                if (!ReadJsonValue(*f->type, it.value(), p ? f->Address(p) : nullptr, o, e)) return Nested(e, "." + it.key());
            }
            return true;
        }
        // A null p stays null through the cast, and ReadEvent then only checks.
        case FieldKind::SceneEvent: return ReadEvent(j, static_cast<SceneEvent*>(p), o, e);
        case FieldKind::Curve: {
            Curve c;
            if (!ReadCurve(j, c, e)) return false;
            if (p) *static_cast<Curve*>(p) = std::move(c);
            return true;
        }
    }
    return Fail(e, "unsupported field kind");
}

bool ReadJsonArgument(const TypeDesc* argType, const Json& j, Value& out, const JsonReadOptions& o,
                      JsonReadError& e) {
    // Integers are tested before numbers in general, so 1 becomes an int and 1.0 a float. Arrays
    // are refused here: without an operation, [0, 0, 1] could be a vector or a colour.
    if (!argType) {
        // No known operation: a plain value of its own JSON kind.
        if (j.is_boolean()) {
            out = j.get<bool>();
        } else if (j.is_number_integer()) {
            int v = 0;
            if (!ReadInt(j, v, e)) return false;
            out = v;
        } else if (j.is_number()) {
            float f = 0;
            if (!FloatFromJson(j, f)) return Fail(e, "number outside the float range");
            out = f;
        } else if (j.is_string()) {
            out = j.get<std::string>();
        } else {
            return Fail(e, Expects("a boolean, number or string", j));
        }
        return true;
    }
    const TypeDesc& t = *argType;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return Fail(e, Expects("a boolean", j));
            out = j.get<bool>();
            return true;
        case FieldKind::Int:
        // Enums are stored as int. A name must belong to the enumeration, but a number is only
        // checked for the int range, unlike in an enum field, where it needs a name.
        case FieldKind::Enum: {
            int v = 0;
            if (t.kind == FieldKind::Enum && j.is_string()) {
                if (!t.enumInfo->ValueOf(j.get_ref<const std::string&>(), v))
                    return Fail(e, Log::Quote(j.get<std::string>()) + " is not a value of " + t.enumInfo->name);
            } else if (!ReadInt(j, v, e)) {
                return false;
            }
            out = v;
            return true;
        }
        case FieldKind::Float: {
            float f = 0;
            if (!FloatFromJson(j, f)) return Fail(e, Expects("a number", j));
            out = f;
            return true;
        }
        case FieldKind::String:
            if (!j.is_string()) return Fail(e, Expects("a string", j));
            out = j.get<std::string>();
            return true;
        case FieldKind::Vector2: {
            float v[2];
            if (!ReadFloats(j, v, 2, "a vector [x, y]", e)) return false;
            out = Vector2{v[0], v[1]};
            return true;
        }
        case FieldKind::Vector3: {
            float v[3];
            if (!ReadFloats(j, v, 3, "a vector [x, y, z]", e)) return false;
            out = Vector3{v[0], v[1], v[2]};
            return true;
        }
        case FieldKind::Quaternion: {
            Quaternion q;
            if (!ReadQuaternion(j, q, e)) return false;
            out = q;
            return true;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(j, c, e)) return false;
            out = c;
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // Object and component references are both kept as a plain Object pointer, which
            // WriteJsonArgument writes back through Reference.
            Object* target = nullptr;
            if (!ResolveReference(t, j, o, target, e)) return false;
            out = target;
            return true;
        }
        // Kinds such as Vector4, Curve or List end here; WriteJsonArgument has no form for them
        // either.
        default: return Fail(e, std::string("arguments of kind ") + FieldKindName(t.kind) + " cannot be written in a file");
    }
}

}  // namespace host
