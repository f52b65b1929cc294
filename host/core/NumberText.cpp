#include "host/core/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

// The standard library's floating-point conversions where it declares them.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define HOST_STD_FLOAT_CHARCONV 1
#else
#define HOST_STD_FLOAT_CHARCONV 0
#endif

namespace host {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(last - p) < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The end of the number that `std::from_chars` would read at `first` (general format), or
// `first` when there is none.
const char* NumberEnd(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (StartsWithNoCase(p, last, "infinity")) return p + 8;
    if (StartsWithNoCase(p, last, "inf")) return p + 3;
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        // "nan(chars)": letters, digits and underscores in parentheses.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_')) ++q;
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    const char* digits = p;
    while (p != last && IsDigit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p)) ++p;
        any = any || p != fraction;
    }
    if (!any) return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q)) ++q;
        if (q != exponent) p = q;  // an exponent without digits is not part of the number
    }
    return p;
}

template <typename T, typename Convert>
std::from_chars_result PortableRead(const char* first, const char* last, T& value, Convert convert) {
    const char* end = NumberEnd(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    // The C library reads the copied text; the game never changes the C locale, so the point
    // is always '.'.
    std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    const T v = convert(text.c_str(), &stop);
    if (errno == ERANGE && (std::isinf(v) || v == T(0))) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

}  // namespace

namespace detail {

std::from_chars_result PortableReadDouble(const char* first, const char* last, double& value) {
    return PortableRead(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result PortableReadFloat(const char* first, const char* last, float& value) {
    return PortableRead(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

std::string PortableShortestText(float f) {
    if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    // The fewest significant digits that read back as the same float; printf rounds correctly,
    // so that text is the nearest of its length, as the shortest form is.
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

}  // namespace detail

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
#if HOST_STD_FLOAT_CHARCONV
    return std::from_chars(first, last, value);
#else
    return detail::PortableReadDouble(first, last, value);
#endif
}

std::from_chars_result ReadFloat(const char* first, const char* last, float& value) {
#if HOST_STD_FLOAT_CHARCONV
    return std::from_chars(first, last, value);
#else
    return detail::PortableReadFloat(first, last, value);
#endif
}

std::string ShortestText(float f) {
#if HOST_STD_FLOAT_CHARCONV
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
#else
    return detail::PortableShortestText(f);
#endif
}

}  // namespace host
