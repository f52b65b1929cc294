/*
 * Holds one process-wide log state and passes each line through Write, which decides separately
 * for standard error, the file and the in-memory capture. The setters change that state for later
 * lines only. Contains and Count search the captured lines, and Quote prepares outside text before
 * it is put into a message. A failed file write is remembered in the state and reported by
 * CloseFile, since Write itself returns nothing.
 */
#include "host/core/Log.h"


namespace host {
namespace {

struct LogState {
    bool console = true;
    LogLevel consoleMin = LogLevel::Debug;  // below the log level, so the level decides
    LogLevel level = LogLevel::Info;
    // Null when no file is in use; opened by SetFile and closed by CloseFile.
    std::FILE* file = nullptr;
    bool fileFailed = false;  // a line did not reach the file
    std::vector<LogLine> captured;
};

constexpr size_t kCaptureLimit = 20000;

// Built on the first call, so logging works even from the initialisers of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not a whole, shortest
// encoding of a character.
static size_t Utf8SequenceLength(std::string_view s) {
    // `s` must not be empty, because the first byte is read at once.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    // The leading bits give the length: 0xE2 >> 4 is 0xE, so 3 bytes; a stray continuation byte
    // such as 0x80 fits no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;                                    // overlong
    if (n == 3 && c == 0xE0 && b(1) < 0xA0) return 0;                    // overlong
    if (n == 3 && c == 0xED && b(1) >= 0xA0) return 0;                   // surrogate
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

std::string Log::Quote(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    size_t i = 0;
    // The limit counts bytes of input, so escapes can make the result longer than kQuoteLimit.
    while (i < text.size() && i < kQuoteLimit) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8SequenceLength(text.substr(i));
        if (n > 1) {
            if (i + n > kQuoteLimit) break;  // a character is never cut in two
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            // A malformed byte is escaped by itself and the scan resumes at the next one: 0xFF
            // becomes \xff.
            out += "\\r";
        } else if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    if (i < text.size()) {
        // Goes in front of the closing quote already added.
        out.insert(out.size() - 1, "...");
        out += " (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

bool LogLevelFromName(std::string_view name, LogLevel& out) {
    // The match is exact and case-sensitive; `out` is untouched when nothing matches.
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == LogLevelName(l)) {
            out = l;
            return true;
        }
    return false;
}

bool Log::DebugEnabled() { return State().level <= LogLevel::Debug; }

void Log::SetLevel(LogLevel level) { State().level = level; }

LogLevel Log::Level() { return State().level; }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Only debug lines can be dropped here. An information line still reaches the capture when the
    // level is Error.
    if (level < LogLevel::Info && level < s.level) return;  // debug lines while not asked for
    if (s.console && level >= s.consoleMin && level >= s.level) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    if (s.file && level >= s.level) {
        // Flushed after every line, so that lines already written survive a crash of the program
        // and a full disk shows up here.
        if (std::fprintf(s.file, "%s: %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data()) < 0 ||
            std::fflush(s.file) != 0)
            s.fileFailed = true;
    }
    // Makes room before adding, which holds the capture at 20000 lines.
    if (s.captured.size() >= kCaptureLimit) s.captured.erase(s.captured.begin());
    s.captured.push_back({level, std::string(text)});
}

void Log::SetConsole(bool enabled, LogLevel minLevel) {
    State().console = enabled;
    State().consoleMin = minLevel;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    // The old file is closed before the new one is tried, so a failed open leaves no file in use.
    CloseFile();
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

bool Log::CloseFile() {
    LogState& s = State();
    // Read before the flag is reset below. With no file open the result is true.
    bool ok = !s.fileFailed;
    if (s.file && std::fclose(s.file) != 0) ok = false;
    s.file = nullptr;
    s.fileFailed = false;
    return ok;
}

// Refers to the live list: a later Write or ClearCapture can invalidate references to its lines.
const std::vector<LogLine>& Log::Captured() { return State().captured; }

void Log::ClearCapture() { State().captured.clear(); }

bool Log::Contains(std::string_view fragment, LogLevel level) {
    for (const LogLine& l : State().captured)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts matching lines of any level, each once however often the fragment occurs in it.
size_t Log::Count(std::string_view fragment) {
    size_t n = 0;
    for (const LogLine& l : State().captured)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace host
