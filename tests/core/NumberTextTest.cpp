// The portable floating-point conversions (the WebAssembly build's) read and write what the
// standard library's do, so a scene or a replay means the same number on every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/core/NumberText.h"

namespace {

using host::detail::PortableReadDouble;
using host::detail::PortableReadFloat;
using host::detail::PortableShortestText;

// Both readers get the same text, and error code, stopping pointer and value must agree. In
// "2.5e+" the exponent has no digits, so the number ends after "2.5" and the pointer rests on the
// 'e'.
TEST(NumberText, PortableReadingMatchesTheStandardLibrary) {
    const char* texts[] = {"0",     "-0",        "1.5",     "3.14159abc", "1e10",    "1E-5",   "2.5e",
                           "2.5e+", "7.e3",      ".25",     "-.5x",       "12345678901234567890",
                           "1e400", "-1e400",    "1e-400",  "4.9e-324",   "inf",     "-Infinity",
                           "nan",   "nan(123)x", "+1",      " 1",         "-",       ".",
                           "e5",    "0x1p3",     "",        "1.0000000000000002", "0.1f"};
    for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        // No text in the list spells -7, so an output still at -7 was not written.
        double want = -7.0, got = -7.0;
        const auto a = std::from_chars(text, end, want);
        const auto b = PortableReadDouble(text, end, got);
        EXPECT_EQ(a.ec, b.ec) << text;
        EXPECT_EQ(a.ptr, b.ptr) << text;
        // A NaN is unequal even to itself, so the "nan" texts are checked by code and pointer
        // alone.
        if (a.ec == std::errc() && !std::isnan(want)) {
            EXPECT_EQ(want, got) << text;
        }
        if (a.ec == std::errc::result_out_of_range) {
            EXPECT_EQ(got, -7.0) << text << ": left as it was";
        }

        // Float needs its own pass because its range is narrower: 4.9e-324 is a double denormal
        // but far below the smallest float.
        float wantF = -7.0f, gotF = -7.0f;
        const auto c = std::from_chars(text, end, wantF);
        const auto d = PortableReadFloat(text, end, gotF);
        EXPECT_EQ(c.ec, d.ec) << text;
        EXPECT_EQ(c.ptr, d.ptr) << text;
        if (c.ec == std::errc() && !std::isnan(wantF)) {
            EXPECT_EQ(wantF, gotF) << text;
        }
    }
}

TEST(NumberText, PortableShortestTextReadsBackAsTheSameFloat) {
    const float values[] = {0.0f,   -0.0f,    1.0f,      0.1f,     1.0f / 3.0f, 123456.789f, 1e-30f, 3.4028235e38f,
                            1e-45f, -2.5f,    0.3f,      16777216.0f, 0.2f + 0.1f, 7.0e-3f,   100.0f};
    for (float f : values) {
        const std::string text = PortableShortestText(f);
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        float back = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, f) << text;
        // -0.0f equals 0.0f, so the sign has to be compared apart from the value.
        EXPECT_EQ(std::signbit(back), std::signbit(f)) << text;
        // As short as the standard's shortest form: the same count of significant digits.
        auto digits = [](std::string s) {
            // The exponent's digits say nothing about precision: 1e-30 counts as "1".
            const size_t e = s.find_first_of("eE");
            if (e != std::string::npos) s.resize(e);
            std::string d;
            for (char c : s)
                if (c >= '0' && c <= '9') d += c;
            // Zeros at both ends are dropped, so plain and exponent forms compare alike: 0.007
            // gives "0007" and then "7", and 100 gives "1". A text of zeros alone becomes "0".
            const size_t first = d.find_first_not_of('0');
            d = first == std::string::npos ? "0" : d.substr(first);
            while (d.size() > 1 && d.back() == '0') d.pop_back();
            return d;
        };
        // std::to_chars writes no terminator, so the string is bounded by r.ptr.
        EXPECT_EQ(digits(text), digits(std::string(buf, r.ptr))) << text;
    }
    // An infinity has no digits to compare, so its exact text is checked.
    EXPECT_EQ(PortableShortestText(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(PortableShortestText(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
