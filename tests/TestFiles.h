#pragma once
// Whole files read and written by the tests, as bytes.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file's bytes with `text`.
inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Text joined from its pieces through a stream. Tests join names this way rather than with
// std::string's operator+, inside which GCC 12 at -O3 reports buffer overflows that cannot happen
// (-Wstringop-overflow, -Warray-bounds), which would stop the Release build.
template <typename... Parts>
std::string Cat(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

}  // namespace testfiles
