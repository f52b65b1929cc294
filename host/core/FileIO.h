// Whole-file reads, and writes that replace a file atomically (write, flush, rename), so that a
// crash or a full disk never leaves a torn file behind.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes `bytes` beside `path` and renames it over `path`. On failure the old file stays, the
// partial one is removed and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace host
