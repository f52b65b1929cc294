// A JSON Schema (draft-07) of scene and template files, made from the type registry and the
// project settings, for editors that complete and check what an author writes: the document, its
// objects and template instances, every placeable component type with its fields (kind, default,
// enumeration values, record members) and the operations an event call may name. The project's
// tags and layer names, when it declares any, are listed as the values "tag" and "layer" take.
//
// The schema checks the form of a file; what only the loader can know (whether an id names an
// object of the file, whether the target of a call has the operation, whether an asset exists) is
// still the loader's to refuse. docs/scene-format.md says how to use it.
#pragma once

#include <string>

#include "host/data/JsonValue.h"

namespace host {

OrderedJson SceneSchema();
// SceneSchema() as indented JSON text.
std::string SceneSchemaJson();

}  // namespace host
