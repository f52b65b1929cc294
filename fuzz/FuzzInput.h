#pragma once
// What every reader's fuzz target checks first: fuzzed bytes are read as text, and the reader
// either returns what it read or refuses with a reason. A refusal without a reason is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Log.h"

namespace fuzzinput {

// The fuzzer's bytes as the text a reader takes.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Calls `read(error)`; traps when it returns nothing and leaves `error` empty.
template <class Read>
auto ReadOrRefuse(Read&& read) {
    std::string error;
    auto result = read(error);
    if (!result && error.empty()) __builtin_trap();
    return result;
}

// The start of a target that reads only text: no console output.
inline int QuietInitialize() {
    host::Log::SetConsole(false);
    return 0;
}

}  // namespace fuzzinput
