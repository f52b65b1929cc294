// The state dump: one JSON document describing the running game (schema in
// docs/state-dump.md): scenes, frame and times, every scene object with its components and
// their registered fields, the preferences, the log and the playing audio sources.
#pragma once

#include <string>

#include "host/data/JsonValue.h"

namespace app {

host::OrderedJson StateDump();
// Writes the dump as indented JSON through the core's atomic writer (a regular file is replaced
// whole; a device or a pipe is written through); false with one error line.
bool WriteStateDump(const std::string& path);

}  // namespace app
