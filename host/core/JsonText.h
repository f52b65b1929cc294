// The one reader of JSON text for everything the game reads from files: scenes, templates,
// preferences, saved records, replays, animations, mixers, materials and sprite descriptions.
// It follows RFC 8259 and refuses, beyond the standard, duplicate object members (always a
// mistake in a hand-written file, and a way to smuggle a second value past a checker) and nesting
// deeper than kMaxJsonDepth (so that no file can exhaust the stack of a reader or a writer).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

using Json = nlohmann::json;

constexpr int kMaxJsonDepth = 512;

// Parses JSON text; false with a message naming the line and column on a syntax error (`out` is
// left as it was).
bool ParseJsonText(std::string_view text, Json& out, std::string& error);

}  // namespace host
