// JSON text for plain records (HOST_RECORD types): members in declaration order, under their
// field names; floats written so that reading them back gives the same 32-bit float.
//
//   std::string text = host::RecordToJson(dto);
//   SaveDTO back;
//   if (host::RecordFromJson(text, back)) ...
#pragma once

#include <string>
#include <string_view>

#include "host/data/JsonValue.h"

namespace host {

template <typename R>
OrderedJson RecordToJsonValue(const R& record, const JsonWriteOptions& options = {}) {
    return WriteJsonValue(TypeDescOf<R>(), &record, options);
}

template <typename R>
std::string RecordToJson(const R& record, int indent = -1) {
    return DumpJson(RecordToJsonValue(record), indent);
}

// Reads a record from a JSON object; members that are missing keep their defaults, unknown ones
// are refused. On failure `out` is unchanged and `error` (when given) says why.
template <typename R>
bool RecordFromJsonValue(const Json& j, R& out, std::string* error = nullptr) {
    R value;
    JsonReadError e;
    if (!ReadJsonValue(TypeDescOf<R>(), j, &value, JsonReadOptions{}, e)) {
        if (error) *error = e.Describe("");
        return false;
    }
    out = std::move(value);
    return true;
}

template <typename R>
bool RecordFromJson(std::string_view text, R& out, std::string* error = nullptr) {
    Json j;
    std::string parseError;
    if (!ParseJsonText(text, j, parseError)) {
        if (error) *error = parseError;
        return false;
    }
    return RecordFromJsonValue(j, out, error);
}

}  // namespace host
