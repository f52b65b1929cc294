// A strict JSON reader (RFC 8259) that builds the library's document type directly from a
// contiguous buffer. It reads scene files several times faster than the library's own
// character-by-character reader, which matters for loading large scenes within a frame budget.
// Beyond the standard it refuses duplicate object members (in a scene file they are always a
// mistake) and nesting deeper than kMaxJsonDepth.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/NumberText.h"

namespace host {
namespace {

// Parses JSON by recursive descent over a half-open byte range, with p_ as the cursor shared by
// the parsing methods. ParseJsonText builds a Reader, calls Document, and either moves the
// finished value out or turns the recorded failure position into a line and column. Value looks at
// one byte and hands over to the method for that kind of value; Object and Array call Value again
// for what they hold and fill the document in place. A failing method returns false and its
// callers return at once, so the first message and position reach the top. The text must outlive
// the Reader, which keeps pointers into it.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // The whole text has to be one value with optional space around it, so "1 2" fails at the 2
    // and an empty text fails as an unexpected end. Depth starts at 0, which makes the outermost
    // container level 1.
    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        if (p_ != end_) return Fail("unexpected text after the JSON value");
        return true;
    }

    // Null until Fail has run; afterwards a pointer into the caller's text, possibly its end.
    const char* errorAt() const { return errorAt_; }
    const std::string& error() const { return error_; }

private:
    // Returns false so that callers can write "return Fail(...)". Only the first call is recorded,
    // together with the cursor as it stands then; a caller that wants to blame an earlier byte
    // moves p_ back first.
    bool Fail(std::string what) {
        if (error_.empty()) {
            error_ = std::move(what);
            errorAt_ = p_;
        }
        return false;
    }
    bool Unexpected() {
        if (p_ == end_) return Fail("unexpected end of the text");
        // Where char is signed, a byte such as 0xC3 would be negative; the cast keeps the range
        // test and the hexadecimal output right.
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c >= 0x20 && c < 0x7f) return Fail(std::string("unexpected '") + static_cast<char>(c) + "'");
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", c);
        return Fail(std::string("unexpected byte ") + buf);
    }

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The length is compared first so that memcmp stays inside the buffer. On a mismatch p_ still
    // stands on the first letter, so "trux" reports 't'. What follows the word is left to the
    // caller: "truex" passes here and is refused at the 'x'.
    bool Literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return Unexpected();
        p_ += n;
        return true;
    }

    // Expects p_ on the first byte of the value, with space already skipped by the caller. `depth`
    // is the number of containers around this value.
    bool Value(Json& out, int depth) {
        if (p_ == end_) return Unexpected();
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                if (!Literal("true", 4)) return false;
                out = true;
                return true;
            case 'f':
                if (!Literal("false", 5)) return false;
                out = false;
                return true;
            case 'n':
                if (!Literal("null", 4)) return false;
                out = nullptr;
                return true;
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Number(out);
                return Unexpected();
        }
    }

    bool Object(Json& out, int depth) {
        // Tested before the brace is consumed, so the error points at the brace that goes too
        // deep: level 512 is accepted, 513 refused.
        if (depth > kMaxJsonDepth) return Fail("values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        ++p_;  // '{'
        out = Json::object();
        // Refers to the storage inside `out`, so `out` must not be assigned again while members
        // are being added.
        auto& members = out.get_ref<Json::object_t&>();
        SkipSpace();
        // The empty object is settled here because the loop demands a member on every pass. That
        // is also what refuses a trailing comma: after {"a":1, a '}' is not a member name.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return p_ == end_ ? Unexpected() : Fail("expected a member name in quotes");
            const char* keyAt = p_;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return p_ == end_ ? Unexpected() : Fail("expected ':' after a member name");
            ++p_;
            SkipSpace();
            auto [it, fresh] = members.emplace(std::move(key), Json());
            if (!fresh) {
                // By now the cursor is past the colon; stepping back makes the error point at the
                // repeated name. The message uses it->first because `key` may have been moved
                // from.
                p_ = keyAt;
                return Fail("duplicate member " + Log::Quote(it->first));
            }
            if (!Value(it->second, depth)) return false;
            SkipSpace();
            if (p_ == end_) return Unexpected();
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            return Fail("expected ',' or '}' in an object");
        }
    }

    bool Array(Json& out, int depth) {
        if (depth > kMaxJsonDepth) return Fail("values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        ++p_;  // '['
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        SkipSpace();
        // Handled ahead of the loop, which always reads a value first; hence "[1,]" fails in Value
        // with an unexpected ']'.
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            // The element is parsed in place. Nested calls append only to their own arrays, so the
            // reference from back() holds until the next pass, when growing the vector may move
            // the items.
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
            if (p_ == end_) return Unexpected();
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            return Fail("expected ',' or ']' in an array");
        }
    }

    // Checks the grammar by scanning first and converts afterwards, so the conversions see exactly
    // the bytes from start to p_ and must consume them all.
    bool Number(Json& out) {
        const char* start = p_;
        bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return Unexpected();
        // A leading zero stands alone: in "012" the number ends after the 0, and the caller
        // refuses the 1.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return Fail("invalid number");
        }
        // The spelling decides the stored type: 100 stays an integer, while 100.0 and 1e2 become
        // floating-point.
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return Fail("invalid number: expected a digit after '.'");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return Fail("invalid number: expected a digit in the exponent");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (integer) {
            // Signed and unsigned reads together keep the full range exact, from
            // -9223372036854775808 to 18446744073709551615.
            if (negative) {
                int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                uint64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
            // Too large for 64 bits: read as a floating-point number, as JSON readers do.
        }
        double d = 0.0;
        auto r = ReadDouble(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero or a denormal (what strtod gives); overflow is refused.
            std::string copy(start, p_);
            // strtod needs a terminating zero, which a piece of the buffer lacks, hence the copy.
            // It gives infinity for 1e400, which is refused, and 0 for 1e-400, which is kept.
            d = std::strtod(copy.c_str(), nullptr);
            if (!std::isfinite(d)) {
                // Puts the error on the number's first byte instead of the byte after it.
                p_ = start;
                return Fail("number out of range");
            }
        } else if (r.ec != std::errc() || r.ptr != p_) {
            p_ = start;
            return Fail("invalid number");
        }
        out = d;
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(uint32_t& out) {
        if (end_ - p_ < 4) return Fail("invalid string: \\u needs four hexadecimal digits");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(p_[i]);
            if (h < 0) return Fail("invalid string: \\u needs four hexadecimal digits");
            out = out * 16 + static_cast<uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    // `cp` must not be a surrogate or above U+10FFFF; String sees to that before calling. U+00E9
    // takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
    static void AppendUtf8(std::string& s, uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong forms, no
    // surrogates, nothing above U+10FFFF), or 0.
    size_t Utf8Length() const {
        // Reads s[0] unconditionally, so p_ must be before end_.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(p_);
        size_t left = static_cast<size_t>(end_ - p_);
        unsigned char c = s[0];
        // Tests the bound before reading, and the && chains below stop at the first failure, so a
        // sequence cut off by the end of the text yields 0. The limits narrow the second byte
        // where the lead byte alone would admit too much.
        auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return i < left && s[i] >= lo && s[i] <= hi;
        };
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        // ED A0 would begin U+D800, the first surrogate, so the second byte stops at 9F.
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    // Expects p_ on the opening quote and leaves it after the closing one. Decoded text is
    // appended, so callers pass an empty string.
    bool String(std::string& out) {
        ++p_;  // opening quote
        for (;;) {
            // Plain ASCII is copied as one run; the scan stops only at bytes that need a decision:
            // a quote, a backslash, a control character or a non-ASCII byte.
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out.append(run, p_);
            if (p_ == end_) return Fail("unexpected end of the text inside a string");
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04X", c);
                return Fail(std::string("invalid string: control character U+") + buf + " must be escaped");
            }
            if (c >= 0x80) {
                size_t n = Utf8Length();
                if (n == 0) return Fail("invalid string: not valid UTF-8");
                out.append(p_, n);
                p_ += n;
                continue;
            }
            // An escape.
            ++p_;
            if (p_ == end_) return Fail("unexpected end of the text inside a string");
            char e = *p_++;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    // Characters above U+FFFF are written as two escapes, ten bits in each. D83D
                    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                            return Fail("invalid string: a high surrogate must be followed by a low one");
                        p_ += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF)
                            return Fail("invalid string: a high surrogate must be followed by a low one");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return Fail("invalid string: a low surrogate without a high one");
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                // The character was already consumed, so step back to point the error at it.
                default: --p_; return Fail("invalid string: unknown escape");
            }
        }
    }

    const char* p_;
    const char* end_;
    // Empty means that nothing has failed yet; Fail relies on this, so its messages must not be
    // empty.
    std::string error_;
    const char* errorAt_ = nullptr;
};

}  // namespace

// Parses into a local value so that a failure halfway leaves `out` alone. `error` is written only
// on failure.
bool ParseJsonText(std::string_view text, Json& out, std::string& error) {
    Reader r(text);
    Json doc;
    if (r.Document(doc)) {
        out = std::move(doc);
        return true;
    }
    // Counted only after a failure, so good files pay nothing for it. Both numbers start at 1, and
    // columns count bytes: a tab is one column, a two-byte character is two.
    size_t line = 1, column = 1;
    for (const char* c = text.data(); c < r.errorAt(); ++c) {
        if (*c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error = "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + r.error();
    return false;
}

}  // namespace host
