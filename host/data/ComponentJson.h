// One component's registered fields as JSON, and the reverse: field values from a JSON object
// into a component. The state dump writes components this way; scene files and templates read
// them this way.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/data/JsonValue.h"

namespace host {

// {"field": value, ...}: every registered field, inherited ones first, in registration order.
OrderedJson ComponentFieldsToJson(const Component& c, const JsonWriteOptions& options = {});
// {"type": "Camera", "enabled": true, "fields": {...}}
OrderedJson ComponentToJson(const Component& c, const JsonWriteOptions& options = {});

// A failed field read: the field's name and what was wrong ("steps[2].seconds: expects ...").
struct FieldReadError {
    std::string field;
    std::string message;
};

// Reads {"field": value, ...} into `target` (a component of `type`; nullptr only checks the
// values). Unknown fields are refused. On failure `target` may be partly written.
bool ReadComponentFields(const TypeInfo& type, const Json& fields, Component* target, const JsonReadOptions& options,
                         FieldReadError& error);

}  // namespace host
