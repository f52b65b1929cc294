/*
 * Builds the JSON Schema by walking the registered component types and describing each field
 * through ValueSchema. Enumerations and records are not written where they are used: ValueSchema
 * returns a reference and notes the type in Collected, and SceneSchema writes the definitions
 * afterwards. That fixes the order of the work: types first, then records until no new ones turn
 * up, then enumerations, since records can add to both lists. The hand-written definitions for
 * rotations, colors, events, components and objects follow, and the root document refers to them.
 * Layers, tags and keys are read when the schema is made, so the result reflects the settings at
 * that moment.
 */
#include "host/data/SceneSchema.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "host/core/Component.h"
#include "host/core/Key.h"
#include "host/core/Layers.h"

namespace host {
namespace {

// Each name passed here needs an entry of the same name in the definitions that SceneSchema fills;
// otherwise the reference points at nothing.
OrderedJson DefRef(const std::string& def) { return OrderedJson{{"$ref", "#/definitions/" + def}}; }

// Equal minItems and maxItems fix the length: with n = 3, [1, 2] and [1, 2, 3, 4] are both
// refused.
OrderedJson NumberArray(size_t n, const char* description) {
    return OrderedJson{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n},
                       {"description", description}};
}

OrderedJson StringOrNull(const std::string& description) {
    return OrderedJson{{"type", {"string", "null"}}, {"description", description}};
}

// The enumerations and records that fields use, collected while the fields are described.
struct Collected {
    // Keyed by name, so a type used by many fields is defined once, and the definitions come out
    // in name order.
    std::map<std::string, const EnumInfo*> enums;
    std::map<std::string, const RecordInfo*> records;
};

// The schema of one value of a field kind, as the scene reader accepts it.
OrderedJson ValueSchema(const TypeDesc& t, Collected& seen) {
    switch (t.kind) {
        case FieldKind::Bool: return {{"type", "boolean"}};
        case FieldKind::Int:
            return {{"type", "integer"},
                    {"minimum", std::numeric_limits<int32_t>::min()},
                    {"maximum", std::numeric_limits<int32_t>::max()}};
        case FieldKind::Float: return {{"type", "number"}};
        case FieldKind::String: return {{"type", "string"}};
        case FieldKind::Enum:
            // Noted here and defined later: the reference stays dangling until SceneSchema writes
            // the enumerations.
            seen.enums.emplace(t.enumInfo->name, t.enumInfo);
            return DefRef("enum." + t.enumInfo->name);
        case FieldKind::Vector2: return NumberArray(2, "[x, y]");
        case FieldKind::Vector3: return NumberArray(3, "[x, y, z]");
        case FieldKind::Vector4: return NumberArray(4, "[x, y, z, w]");
        case FieldKind::Quaternion: return DefRef("rotation");
        case FieldKind::Color: return DefRef("color");
        case FieldKind::LayerMask: return DefRef("layerMask");
        case FieldKind::Key: return DefRef("key");
        case FieldKind::ObjectRef: return StringOrNull("the id of an object of this file, or null");
        case FieldKind::ComponentRef:
            return StringOrNull("the id of a " + t.componentType().name +
                                " (or of an object that has one) of this file, or null");
        case FieldKind::Asset:
            return StringOrNull("a content path of a " + std::string(t.assetType) + " (\"sprites/player.png\"), or null");
        // The recursion also notes enumerations and records that appear only as list elements.
        case FieldKind::List: return {{"type", "array"}, {"items", ValueSchema(*t.element, seen)}};
        case FieldKind::Record:
            // The record's own fields are not described here. A record that holds a list of itself
            // therefore ends at the reference instead of recursing without end.
            seen.records.emplace(t.record->name, t.record);
            return DefRef("record." + t.record->name);
        case FieldKind::SceneEvent: return DefRef("event");
        case FieldKind::Curve: return DefRef("curve");
    }
    // An empty schema accepts any value; it is reached only by a kind that the switch does not
    // handle.
    return OrderedJson::object();
}

// "float", "enum PlayerState", "list of asset Sprite": the kind as --describe-types names it.
std::string KindText(const TypeDesc& t) {
    std::string s = FieldKindName(t.kind);
    switch (t.kind) {
        case FieldKind::Enum: return s + " " + t.enumInfo->name;
        case FieldKind::ComponentRef: return s + " " + t.componentType().name;
        case FieldKind::Asset: return s + " " + t.assetType;
        case FieldKind::Record: return s + " " + t.record->name;
        case FieldKind::List: return "list of " + KindText(*t.element);
        default: return s;
    }
}

// The "fields" object of a component or record: one property per field, nothing else.
OrderedJson FieldsSchema(const std::vector<const FieldInfo*>& fields, void* owner, Collected& seen) {
    OrderedJson props = OrderedJson::object();
    for (const FieldInfo* f : fields) {
        OrderedJson p = ValueSchema(*f->type, seen);
        OrderedJson described = OrderedJson::object();
        // A $ref stands alone in draft-07; the description and default go beside it in allOf.
        if (p.contains("$ref")) {
            described["allOf"] = OrderedJson::array({p});
        } else {
            described = std::move(p);
        }
        // This replaces a description that ValueSchema set on an inline schema. For a $ref it sits
        // beside allOf, where draft-07 validators still read it.
        described["description"] = KindText(*f->type);
        // The default is read from the owner's memory, so the owner must be an object of the type
        // that the fields belong to. A null owner, as for a type that cannot be created, leaves
        // defaults out.
        if (owner) described["default"] = WriteJsonValue(*f->type, f->Address(owner));
        props[f->name] = std::move(described);
    }
    return {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
}

// Unnamed layers are left out of the name list but can still be given by number. The string form
// must stay first in anyOf, because SceneSchema takes it from there for layer masks.
OrderedJson LayerSchema() {
    OrderedJson names = OrderedJson::array();
    for (int i = 0; i < kLayerCount; ++i)
        if (!Layers::Name(i).empty()) names.push_back(Layers::Name(i));
    return {{"anyOf",
             {{{"type", "string"}, {"enum", names}},
              {{"type", "integer"}, {"minimum", 0}, {"maximum", kLayerCount - 1}}}},
            {"description", "a layer name of project.json or a number 0..31"}};
}

OrderedJson TagSchema() {
    OrderedJson tag = {{"type", "string"}, {"description", "a tag of project.json; \"\" is untagged"}};
    // With no tags declared, any string passes. Once there are some, the value must be one of them
    // or the empty string, which is added first so that untagged stays valid.
    if (!Tags::All().empty()) {
        OrderedJson names = OrderedJson::array({""});
        for (const std::string& t : Tags::All()) names.push_back(t);
        tag["enum"] = std::move(names);
    }
    return tag;
}

}  // namespace

OrderedJson SceneSchema() {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->base) types.push_back(t);  // every type but the root Component
    // Sorted by name, so the output does not depend on the order in which types were registered.
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    Collected seen;
    OrderedJson defs = OrderedJson::object();

    // Per type: its fields, and the rule that ties a "type" name to them.
    OrderedJson placeable = OrderedJson::array();
    // Two lists of type names: overrides may name any type gathered above, while a component entry
    // may name only a placeable one.
    OrderedJson anyType = OrderedJson::array();
    OrderedJson fieldRules = OrderedJson::array();
    // Starts with an operation that is added by hand and grows with those of each type. The set
    // drops names that several types share, as the values of an enum should be unique.
    std::set<std::string> operations{"SetActive"};
    for (const TypeInfo* t : types) {
        // Defaults are read from a freshly constructed instance that is never attached.
        std::unique_ptr<Component> instance(t->create ? t->create() : nullptr);
        defs["fields." + t->name] = FieldsSchema(t->AllFields(), instance.get(), seen);
        anyType.push_back(t->name);
        // A type that cannot be created is not placeable. Transform is left out too, since objects
        // carry position, rotation and scale themselves, but overrides can still name it through
        // anyType.
        if (t->create && t->name != "Transform") placeable.push_back(t->name);
        // The "required" inside "if" matters: "properties" alone also holds when "type" is absent,
        // so an entry without a type would trigger the rule of every type at once.
        fieldRules.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}, {"required", {"type"}}}},
                              {"then", {{"properties", {{"fields", DefRef("fields." + t->name)}}}}}});
        for (const OperationInfo& op : t->operations) operations.insert(op.name);
        // The returned schema is dropped on purpose; the call is made for its side effect of
        // noting the enumerations and records that statics use.
        for (const StaticInfo& st : t->statics)
            if (st.type) ValueSchema(*st.type, seen);
    }
    // Records may name further enumerations and records; describe until nothing new appears.
    std::set<std::string> recordsDone;
    // Suppose only record A is known and it holds a record B. The first pass describes A and notes
    // B, leaving 1 done of 2; the second describes B, and 2 of 2 ends the loop.
    while (recordsDone.size() < seen.records.size()) {
        // Walks a copy, because FieldsSchema may add records to seen while the pass runs; those
        // get their turn in the next pass.
        for (const auto& [name, info] : std::map<std::string, const RecordInfo*>(seen.records)) {
            if (!recordsDone.insert(name).second) continue;
            // Held until the end of the iteration, as FieldsSchema reads the defaults straight
            // from this object.
            std::shared_ptr<void> def = info->makeDefault();
            std::vector<const FieldInfo*> fields;
            for (const FieldInfo& f : info->fields) fields.push_back(&f);
            defs["record." + name] = FieldsSchema(fields, def.get(), seen);
        }
    }
    for (const auto& [name, info] : seen.enums) {
        // An enumeration value is written by its name, or read by its number.
        OrderedJson values = OrderedJson::array();
        // Names first, then numbers: an enumeration with Single = 0 and Additive = 1 gives
        // ["Single", "Additive", 0, 1].
        for (const auto& [n, v] : info->values) values.push_back(n);
        for (const auto& [n, v] : info->values) values.push_back(v);
        defs["enum." + name] = {{"enum", std::move(values)}, {"description", "a " + name + " by name or number"}};
    }

    // The value kinds shared by every field.
    // The reader refuses a quaternion of (nearly) zero length, which is no rotation; the schema
    // refuses those whose four components are all within 5e-7 of zero (a length of at most 1e-6).
    OrderedJson quaternion = NumberArray(4, "a quaternion [x, y, z, w], not zero");
    // [0, 0, 0, 1] passes because its 1 lies outside the range, so "items" fails and "not" holds.
    // At the limit, four components of 5e-7 have the length 2 * 5e-7 = 1e-6.
    quaternion["not"] = {{"items", {{"minimum", -5e-7}, {"maximum", 5e-7}}}};
    defs["rotation"] = {{"anyOf",
                         {std::move(quaternion),
                          {{"type", "object"},
                           {"properties", {{"euler", NumberArray(3, "[x, y, z] in degrees")}}},
                           {"required", {"euler"}},
                           {"additionalProperties", false}}}}};
    // The string form takes six or eight hex digits after the sign: "#FF8800" and "#FF880080"
    // match, the short "#F80" does not.
    defs["color"] = {{"anyOf",
                      {NumberArray(4, "[r, g, b, a] in 0..1"), NumberArray(3, "[r, g, b] in 0..1"),
                       {{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}}}}};
    // Takes the string branch of LayerSchema, so a mask list holds layer names and not numbers.
    OrderedJson layerNames = LayerSchema()["anyOf"][0];
    // The number range spans signed and unsigned 32-bit values, so a mask with all bits set can be
    // written as -1 or as 4294967295.
    defs["layerMask"] = {{"anyOf",
                          {{{"type", "array"}, {"items", layerNames}},
                           {{"type", "integer"},
                            {"minimum", std::numeric_limits<int32_t>::min()},
                            {"maximum", std::numeric_limits<uint32_t>::max()}}}},
                         {"description", "layer names, or the bits (-1 is every layer)"}};
    OrderedJson keys = OrderedJson::array();
    // Starts at 1 because value 0 is no real key, so a file cannot name it.
    for (int k = 1; k < kKeyCount; ++k) keys.push_back(std::string(KeyName(static_cast<Key>(k))));
    defs["key"] = {{"type", "string"}, {"enum", std::move(keys)}};
    defs["curve"] = {{"anyOf",
                      {{{"type", "string"}, {"enum", {"linear", "easeInOut"}}},
                       {{"type", "array"},
                        {"items",
                         {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 4}}},
                        {"description", "keys [time, value] or [time, value, inTangent, outTangent]"}}}}};
    // The operation names are one union over all types. A name that passes here may still not
    // exist on the target, which the schema cannot tell.
    defs["event"] = {
        {"type", "array"},
        {"items",
         {{"type", "object"},
          {"properties",
           {{"target", StringOrNull("the id of an object or component of this file")},
            {"operation", {{"type", "string"}, {"enum", OrderedJson(operations)}}},
            {"argument", {{"description", "the operation's one argument, left out when it takes none"}}}}},
          {"required", {"operation"}},
          {"additionalProperties", false}}}};

    // Components and the fields that their type has.
    defs["componentFields"] = {{"allOf", std::move(fieldRules)}};
    // "fields" is only an object here; its content is checked through componentFields. It must
    // still be listed, because additionalProperties looks only at the properties beside it and not
    // at those inside allOf.
    defs["component"] = {
        {"type", "object"},
        {"properties",
         {{"type", {{"type", "string"}, {"enum", std::move(placeable)}}},
          {"id", {{"type", "string"}, {"description", "unique in the file; references name it"}}},
          {"enabled", {{"type", "boolean"}, {"default", true}}},
          {"fields", {{"type", "object"}}}}},
        {"required", {"type"}},
        {"additionalProperties", false},
        {"allOf", {DefRef("componentFields")}}};
    // Only "type" is required; "object" may be left out.
    defs["override"] = {
        {"type", "object"},
        {"properties",
         {{"object", {{"type", "string"}, {"description", "path of names below the template's root; \"\" is the root"}}},
          {"type", {{"type", "string"}, {"enum", std::move(anyType)}}},
          {"fields", {{"type", "object"}}}}},
        {"required", {"type"}},
        {"additionalProperties", false},
        {"allOf", {DefRef("componentFields")}}};

    // Objects and template instances: the members both have, then each one's own.
    auto placement = [&]() {
        return OrderedJson{{"name", {{"type", "string"}}},
                           {"id", {{"type", "string"}, {"description", "unique in the file; references name it"}}},
                           {"tag", TagSchema()},
                           {"layer", LayerSchema()},
                           {"active", {{"type", "boolean"}, {"default", true}}},
                           {"position", NumberArray(3, "local position [x, y, z]")},
                           {"rotation", DefRef("rotation")},
                           {"scale", NumberArray(3, "local scale [x, y, z]")}};
    };
    OrderedJson objectProps = placement();
    objectProps["components"] = {{"type", "array"}, {"items", DefRef("component")}};
    // The reference back to "object" lets children nest to any depth and also lets template
    // instances appear among them.
    objectProps["children"] = {{"type", "array"}, {"items", DefRef("object")}};
    OrderedJson instanceProps = placement();
    instanceProps["template"] = {{"type", "string"}, {"description", "content path of a template, \"templates/Player.json\""}};
    instanceProps["overrides"] = {{"type", "array"}, {"items", DefRef("override")}};
    // An entry with "template" is an instance; any other entry is an object of its own.
    defs["object"] = {{"type", "object"},
                      {"if", {{"required", {"template"}}}},
                      {"then", {{"properties", std::move(instanceProps)}, {"additionalProperties", false}}},
                      {"else",
                       {{"properties", std::move(objectProps)}, {"required", {"name"}}, {"additionalProperties", false}}}};

    OrderedJson out = OrderedJson::object();
    out["$schema"] = "http://json-schema.org/draft-07/schema#";
    out["title"] = "Paperstitch scene or template";
    out["description"] = "A scene file, or a template (a document with exactly one root object).";
    out["type"] = "object";
    // "format" may be left out, but when present it must be 1; "objects" is required.
    out["properties"] = {{"format", {{"const", 1}}}, {"objects", {{"type", "array"}, {"items", DefRef("object")}}}};
    out["required"] = {"objects"};
    out["additionalProperties"] = false;
    out["definitions"] = std::move(defs);
    return out;
}

std::string SceneSchemaJson() { return DumpJson(SceneSchema(), 2) + "\n"; }

}  // namespace host
