/*
 * Sends each log line to standard error, to an optional file and to a bounded capture in memory,
 * all driven by one process-wide state. Write applies the filters for each sink in turn, and the
 * query methods read only the capture.
 */
#include "host/core/Log.h"


namespace host {
namespace {

struct LogState {
    bool console = true;
    LogLevel consoleMin = LogLevel::Debug;  // below the log level, so the level decides
    LogLevel level = LogLevel::Info;
    std::FILE* file = nullptr;
    bool fileFailed = false;  // a line did not reach the file
    std::vector<LogLine> captured;
};

// Bounds the memory the capture can take in a long run.
constexpr size_t kCaptureLimit = 20000;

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

// Compares with LogLevelName's own spelling, so the two cannot drift apart. `out` is left alone
// when nothing matches.
bool LogLevelFromName(std::string_view name, LogLevel& out) {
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
    // Only debug lines are dropped entirely here. With the level at Error, an information line
    // skips both outputs below but is still captured.
    if (level < LogLevel::Info && level < s.level) return;  // debug lines while not asked for
    if (s.console && level >= s.consoleMin && level >= s.level) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    if (s.file && level >= s.level) {
        // Flushed after each line, so that lines already written survive a crash of the game. A
        // failure is only remembered here and is reported by CloseFile.
        if (std::fprintf(s.file, "%s: %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data()) < 0 ||
            std::fflush(s.file) != 0)
            s.fileFailed = true;
    }
    // At the limit the oldest line makes room for the new one, which shifts all the others down.
    if (s.captured.size() >= kCaptureLimit) s.captured.erase(s.captured.begin());
    s.captured.push_back({level, std::string(text)});
}

void Log::SetConsole(bool enabled, LogLevel minLevel) {
    State().console = enabled;
    State().consoleMin = minLevel;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    // Any earlier file is closed first, even if opening the new one then fails; in that case no
    // file is in use.
    CloseFile();
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

bool Log::CloseFile() {
    LogState& s = State();
    // Read before the flag is cleared below, so each file's failures are reported once and do not
    // carry over to the next. With no file open the result is true.
    bool ok = !s.fileFailed;
    if (s.file && std::fclose(s.file) != 0) ok = false;
    s.file = nullptr;
    s.fileFailed = false;
    return ok;
}

// Refers to the live list, so a later Write or ClearCapture can invalidate iterators and line
// references taken from it.
const std::vector<LogLine>& Log::Captured() { return State().captured; }

void Log::ClearCapture() { State().captured.clear(); }

bool Log::Contains(std::string_view fragment, LogLevel level) {
    // The level must match exactly: an error line does not count when a warning is asked for.
    for (const LogLine& l : State().captured)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts matching lines at every level; a line that holds the fragment twice counts once.
size_t Log::Count(std::string_view fragment) {
    size_t n = 0;
    for (const LogLine& l : State().captured)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace host
