// Plain-text log with three levels, and debug lines below them for finding faults. Every line
// goes to the enabled sinks: standard error, an optional file, and an in-memory capture that
// tests and state dumps read. The log level (`SetLevel`) chooses what reaches standard error and
// the file; the capture keeps every line from information up, and debug lines only while the
// level admits them, so that a run's state dump does not depend on how verbose its console was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };

// "debug", "info", "warning", "error".
const char* LogLevelName(LogLevel level);
// The level of its name (as LogLevelName spells it); false for any other text.
bool LogLevelFromName(std::string_view name, LogLevel& out);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // Debug lines cost nothing while the level is above them; callers that build an expensive
    // text ask DebugEnabled() first.
    static void Debug(std::string_view text) {
        if (DebugEnabled()) Write(LogLevel::Debug, text);
    }
    static bool DebugEnabled();
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // The lowest level written to standard error and the log file (information by default).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Standard error is on by default; lines below `minLevel` (or below the log level) are not
    // printed there.
    static void SetConsole(bool enabled, LogLevel minLevel = LogLevel::Debug);
    // Appends every line to the file (opened for append); an empty path closes it. Returns false
    // when the file cannot be opened.
    static bool SetFile(const std::string& path);
    // Closes the log file; false when a line could not be written to it (a full disk) or the
    // file could not be closed cleanly.
    static bool CloseFile();
    // The capture keeps every line since the last ClearCapture, up to a bound (oldest dropped).
    static const std::vector<LogLine>& Captured();
    static void ClearCapture();
    // True when a captured line at `level` contains `fragment`.
    static bool Contains(std::string_view fragment, LogLevel level);
    static size_t Count(std::string_view fragment);

    // Text from outside the program (a scene file's names and values, the preferences, a
    // replay, a saved record) as a log line quotes it: in double quotes, with quotes,
    // backslashes, control characters and bytes that are not UTF-8 escaped (so a line stays one
    // line of readable text), and cut after kQuoteLimit bytes at a character boundary, with the
    // full length said: "abc..." (10485760 bytes). Every line that quotes such text uses this.
    static std::string Quote(std::string_view text);
    static constexpr size_t kQuoteLimit = 100;
};

}  // namespace host
