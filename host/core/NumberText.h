// Floating-point numbers to and from text, with the standard library's character conversions
// where the C++ library has them for floating point, else a portable path that gives the same
// results (the WebAssembly toolchain's C++ library has them for whole numbers only). Every
// floating-point conversion of the host and the game goes through here.
#pragma once

#include <charconv>
#include <string>

namespace host {

// Reads a floating-point number at the start of [first, last) in the general format of
// `std::from_chars` (an optional minus sign, digits with an optional point and exponent, or
// "inf", "infinity", "nan"; no leading spaces or plus sign). `ptr` is where the number ends;
// `ec` is invalid_argument when there is none (ptr = first) and result_out_of_range when it
// does not fit (the value is then left as it was).
std::from_chars_result ReadDouble(const char* first, const char* last, double& value);
std::from_chars_result ReadFloat(const char* first, const char* last, float& value);

// The shortest text that reads back as exactly `f` (as `std::to_chars(first, last, f)`).
std::string ShortestText(float f);

namespace detail {
// The portable paths, also on toolchains that have the standard ones (so both are tested).
std::from_chars_result PortableReadDouble(const char* first, const char* last, double& value);
std::from_chars_result PortableReadFloat(const char* first, const char* last, float& value);
std::string PortableShortestText(float f);
}  // namespace detail

}  // namespace host
