#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "host/core/Log.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

struct LevelCase {
    LogLevel level;
    const char* name;
    // Error lines have no flag, since they reach the file at every setting.
    bool debugInFile, infoInFile, warningInFile;
};

}  // namespace

// The log level chooses what reaches the console and the file; the capture keeps information
// and above whatever the level, and debug lines only while they are asked for.
TEST(LogLevel, ChoosesWhatIsWrittenAndDebugLinesAreCapturedOnlyWhenAskedFor) {
    const LevelCase cases[] = {
        {LogLevel::Debug, "debug", true, true, true},
        {LogLevel::Info, "info", false, true, true},
        {LogLevel::Warning, "warning", false, false, true},
        {LogLevel::Error, "error", false, false, false},
    };
    const fs::path file = fs::path(::testing::TempDir()) / ("paperstitch_log_" + std::to_string(::getpid()) + ".txt");
    const LogLevel before = Log::Level();
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a fixed value, so the rows other than "info" show that the parse really stores
        // its result.
        LogLevel parsed = LogLevel::Info;
        ASSERT_TRUE(LogLevelFromName(c.name, parsed));
        EXPECT_EQ(parsed, c.level);
        EXPECT_STREQ(LogLevelName(c.level), c.name);

        // Removes the previous pass's file, whose lines could otherwise be taken for this pass's.
        fs::remove(file);
        ASSERT_TRUE(Log::SetFile(file.string()));
        Log::SetConsole(false);
        Log::SetLevel(c.level);
        Log::ClearCapture();
        Log::Debug("[Test] a debug line");
        Log::Info("[Test] an information line");
        Log::Warning("[Test] a warning line");
        Log::Error("[Test] an error line");
        // Restored before the checks, so that a failed assertion below cannot leave later tests
        // with a changed level or a silent console.
        Log::SetLevel(before);
        Log::SetConsole(true);
        // The file is closed before it is read, so that no line is still waiting in a buffer.
        ASSERT_TRUE(Log::CloseFile());

        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string written = text.str();
        EXPECT_EQ(written.find("debug: [Test] a debug line") != std::string::npos, c.debugInFile) << written;
        EXPECT_EQ(written.find("info: [Test] an information line") != std::string::npos, c.infoInFile) << written;
        EXPECT_EQ(written.find("warning: [Test] a warning line") != std::string::npos, c.warningInFile) << written;
        EXPECT_NE(written.find("error: [Test] an error line"), std::string::npos) << written;

        // The file's flag serves for the capture too, because debug lines are captured only at the
        // debug setting.
        EXPECT_EQ(Log::Contains("a debug line", LogLevel::Debug), c.debugInFile);
        EXPECT_TRUE(Log::Contains("an information line", LogLevel::Info));
        EXPECT_TRUE(Log::Contains("a warning line", LogLevel::Warning));
    }
    fs::remove(file);
    LogLevel unused;
    EXPECT_FALSE(LogLevelFromName("verbose", unused));
    EXPECT_FALSE(LogLevelFromName("", unused));
}

// Text from outside is quoted on one line of readable length: escaped, and cut at a character
// boundary with its full length said.
TEST(LogQuote, CutsAndEscapesOutsideText) {
    const std::pair<std::string, std::string> cases[] = {
        {"Level1", "\"Level1\""},
        {"", "\"\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"two\nlines\tand\r\x01", "\"two\\nlines\\tand\\r\\x01\""},
        {"\xff\xfe bad", "\"\\xff\\xfe bad\""},
        {"\xe7\xba\xb8 paper", "\"\xe7\xba\xb8 paper\""},  // UTF-8 stays as it is
        {std::string(Log::kQuoteLimit, 'a'), "\"" + std::string(Log::kQuoteLimit, 'a') + "\""},
        {std::string(10 << 20, 'L'), "\"" + std::string(Log::kQuoteLimit, 'L') + "...\" (10485760 bytes)"},
        // A three-byte character that would straddle the limit is left out whole.
        {std::string(Log::kQuoteLimit - 1, 'a') + "\xe7\xba\xb8",
         "\"" + std::string(Log::kQuoteLimit - 1, 'a') + "...\" (" + std::to_string(Log::kQuoteLimit + 2) + " bytes)"},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(Log::Quote(text), quoted) << text.substr(0, 40);
}
