// Plain-text log with three levels. Every line goes to the enabled sinks: standard error, an
// optional file, and an in-memory capture that tests and state dumps read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Standard error is on by default; lines below `minLevel` are not printed there.
    static void SetConsole(bool enabled, LogLevel minLevel = LogLevel::Info);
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
};

}  // namespace host
