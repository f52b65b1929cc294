// Field values as JSON: every field kind of the reflection registry written to and read from
// JSON, the way scene files, templates, state dumps and saved records spell them.
//
//   bool, int, float, string    JSON true/false, integer, number, string
//   enumeration                 the value's name ("Angry") or its number
//   vector2/3/4, rotation       arrays [x, y], [x, y, z], [x, y, z, w]; a rotation is a
//                               quaternion [x, y, z, w] or {"euler": [x, y, z]} in degrees
//   colour                      [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   layer mask                  an array of layer names, or the bits as an integer
//   key                         the key's name ("E", "Escape")
//   object / component          an id (string) of the file, or null
//   asset                       a path relative to the content folder, or null
//   list                        an array of values of the element kind
//   record                      an object of field values (missing fields keep their defaults)
//   event                       an array of calls {"target": id, "operation": name,
//                               "argument": value}
//   curve                       an array of keys [time, value] or [time, value, in, out], or
//                               "linear" / "easeInOut"
//
// Floats are written so that reading them back gives the same 32-bit float.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/JsonText.h"
#include "host/core/Reflection.h"

namespace host {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The JSON number for a 32-bit float: the shortest decimal form of the float, as the double that
// a JSON reader will parse back from it; non-finite values give null.
double JsonFloat(float value);
// The 32-bit float of a JSON number; false when it is not a number or lies outside the float
// range.
bool FloatFromJson(const Json& j, float& out);

// "a string", "an integer", "an array" ...: the kind of a JSON value, for error messages.
const char* JsonKindName(const Json& j);

// How references are written. The default writes the target's object path ("Root/Child"), or
// null when the reference is empty or its target is gone.
struct JsonWriteOptions {
    std::function<OrderedJson(const Object* target, const TypeDesc& type)> reference;
};

// What a reference id in a file names, for reading references and checking them.
struct JsonTarget {
    // The object or component (only when building; nullptr while a file is only checked).
    Object* object = nullptr;
    // Set when the id names a component: its type.
    const TypeInfo* componentType = nullptr;
    // Set when the id names a scene object: the types of its components (the transform first).
    const std::vector<const TypeInfo*>* objectComponents = nullptr;
};

// Resolves reference ids while reading. Without one every non-null reference is refused.
class JsonReferenceResolver {
public:
    virtual ~JsonReferenceResolver() = default;
    // False when the id is unknown.
    virtual bool Resolve(std::string_view id, JsonTarget& out) = 0;
    // Why an id is unknown, when there is more to say than that (added to the error line).
    virtual std::string WhyUnknown(std::string_view) const { return {}; }
};

struct JsonReadOptions {
    JsonReferenceResolver* references = nullptr;
    // Loads asset references through the asset registry; off while a file is only checked (the
    // path must still be a string or null).
    bool loadAssets = true;
    // When set, collects (asset type, content path) of every asset the read names.
    std::vector<std::pair<std::string, std::string>>* assetsNamed = nullptr;
};

// A failed read: where inside the value ("[2].seconds", empty for the value itself) and what.
struct JsonReadError {
    std::string where;
    std::string what;
    // "field[2].seconds: expects a number, got a string"
    std::string Describe(std::string_view fieldName) const;
};

// Writes one value of the C++ type that `type` describes.
OrderedJson WriteJsonValue(const TypeDesc& type, const void* value, const JsonWriteOptions& options = {});
// Reads a JSON value into `target` (a value of the C++ type that `type` describes); with a null
// target the value is only checked. On failure `target` may be partly written.
bool ReadJsonValue(const TypeDesc& type, const Json& j, void* target, const JsonReadOptions& options,
                   JsonReadError& error);

// An operation argument (what a scene event call passes) from and to JSON, by the operation's
// argument kind (nullptr when the operation is not known: a boolean, number or string).
// References resolve through the options' resolver.
bool ReadJsonArgument(const TypeDesc* argType, const Json& j, Value& out, const JsonReadOptions& options,
                      JsonReadError& error);
OrderedJson WriteJsonArgument(const Value& v, const JsonWriteOptions& options = {});

// The path of a scene object from its root ("Root/Child/Leaf").
std::string ObjectPath(const SceneObject& o);

// Compact JSON text. Invalid UTF-8 in strings is replaced rather than refused, so that whatever a
// string holds, the text can be read back.
std::string DumpJson(const OrderedJson& j, int indent = -1);

}  // namespace host
