#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "host/core/Release.h"

using namespace app;
using namespace host;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Parsed {
    bool run = false;
    int code = -1;
    std::string out;
    GameOptions options;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "paperstitch");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    p.run = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, p.code);
    p.out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    return p;
}

// True when `text` holds `prefix` + `name` followed by one of `ends` (so that "--log" is not
// found inside "--log-level").
bool Mentions(const std::string& text, const std::string& prefix, const std::string& name, const char* ends) {
    for (size_t at = text.find(prefix + name); at != std::string::npos; at = text.find(prefix + name, at + 1)) {
        const size_t after = at + prefix.size() + name.size();
        if (after < text.size() && std::string(ends).find(text[after]) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// The README's options table and the manual page name every option that the parser has.
TEST(CommandLine, EveryOptionIsDocumentedInTheReadmeAndTheManualPage) {
    const std::string readme = ReadFile("README.md");
    const std::string man = ReadFile("packaging/paperstitch.6.in");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(man.empty());
    const std::vector<std::string> names = CommandLineOptionNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A table row of the README starts with the option: "| `--scene NAME` |".
        // A row of the README's table names it in code quotes: "| `--scene NAME` |".
        bool inTable = false;
        std::istringstream lines(readme);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("| `", 0) == 0 && Mentions(line, "`", name, "` ")) inTable = true;
        EXPECT_TRUE(inTable) << "the README's options table lacks " << name;
        std::string roff;
        for (char ch : name) roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_TRUE(Mentions(man, "\n.B ", roff, "\n") || Mentions(man, "\n.BI ", roff, " "))
            << "the manual page lacks " << roff;
    }
}

// What the parser itself ends with: help and version print and stop with 0, a refused line
// stops with 1.
TEST(CommandLine, HelpAndVersionStopWithZeroAndARefusedLineWithOne) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* printed;
    };
    const std::string version = std::string("paperstitch ") + kVersion;
    const Case cases[] = {
        {{"--help"}, 0, "--scene-schema"},
        {{"--version"}, 0, version.c_str()},
        {{"--no-such-option"}, 1, ""},
        {{"--log-level", "loud"}, 1, ""},
        {{"--log-level", "-1"}, 1, ""},
        {{"--log-level"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Parsed p = Parse(c.args);
        EXPECT_FALSE(p.run);
        EXPECT_EQ(p.code, c.code);
        EXPECT_NE(p.out.find(c.printed), std::string::npos) << p.out;
    }
}

TEST(CommandLine, LogLevelNamesTheLowestLevelWritten) {
    const std::pair<const char*, LogLevel> cases[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
    for (const auto& [name, level] : cases) {
        SCOPED_TRACE(name);
        Parsed p = Parse({"--log-level", name, "--scene-schema"});
        ASSERT_TRUE(p.run);
        EXPECT_EQ(p.options.logLevel, level);
        EXPECT_TRUE(p.options.sceneSchema);
    }
    EXPECT_EQ(Parse({}).options.logLevel, LogLevel::Info);
}
