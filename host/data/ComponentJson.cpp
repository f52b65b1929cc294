/*
 * Turns a component's registered fields into a JSON object and back by walking the field
 * descriptors and leaving each value to WriteJsonValue or ReadJsonValue. Writing covers all fields
 * of the type, while reading goes by the keys present, so a field missing from the JSON keeps its
 * value.
 */
#include "host/data/ComponentJson.h"

namespace host {

OrderedJson ComponentFieldsToJson(const Component& c, const JsonWriteOptions& options) {
    OrderedJson out = OrderedJson::object();
    void* owner = const_cast<Component*>(&c);
    for (const FieldInfo* f : c.Type().AllFields()) out[f->name] = WriteJsonValue(*f->type, f->Address(owner), options);
    return out;
}

OrderedJson ComponentToJson(const Component& c, const JsonWriteOptions& options) {
    OrderedJson out = OrderedJson::object();
    out["type"] = c.Type().name;
    out["enabled"] = c.enabled();
    out["fields"] = ComponentFieldsToJson(c, options);
    return out;
}

bool ReadComponentFields(const TypeInfo& type, const Json& fields, Component* target, const JsonReadOptions& options,
                         FieldReadError& error) {
    if (!fields.is_object()) {
        // The fault lies with the whole object, so no field is named.
        error.field.clear();
        error.message = std::string("\"fields\" expects an object, got ") + JsonKindName(fields);
        return false;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            error.field = it.key();
            error.message = "unknown field of " + type.name;
            return false;
        }
        JsonReadError e;
        // Each value is stored as it is read, so fields ahead of a failing one are already
        // changed.
        if (!ReadJsonValue(*f->type, it.value(), target ? f->Address(target) : nullptr, options, e)) {
            // The key "steps" and an inner place "[2].seconds" join to "steps[2].seconds".
            error.field = it.key() + e.where;
            error.message = e.what;
            return false;
        }
    }
    return true;
}

}  // namespace host
