// The registry described for people who author scenes: every registered component type with its
// fields (name, kind, default value as a scene file writes it) and its operations invocable by
// name, plus the enumerations and records those fields use. The format is documented in
// docs/scene-format.md.
#pragma once

#include <string>

#include "host/data/JsonValue.h"

namespace host {

OrderedJson DescribeTypes();
// DescribeTypes() as indented JSON text.
std::string DescribeTypesJson();

}  // namespace host
