/*
 * Checks reading a file whole under a size limit and writing one so that it is replaced in a
 * single step. Each test works in a new folder that is removed afterwards, and several count its
 * entries to show that no temporary file stays behind. Ordinary files, links, folders, devices and
 * pipes are all tried, since each needs its own treatment.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/FileIO.h"
#include "tests/TestFiles.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;

class FileIO : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "paperstitch-fileio-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer. dir is set only after it has succeeded.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    fs::path dir;
};

TEST_F(FileIO, ReadsOnlyWholeRegularFilesWithinTheLimit) {
    WriteFile(dir / "small.json", "{}");
    // Eleven bytes, one more than the limit of 10 passed below.
    WriteFile(dir / "big.json", std::string(11, 'x'));
    fs::create_directory(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);  // no writer: a blocking open would wait forever
    const std::pair<std::string, const char*> refused[] = {
        {(dir / "missing.json").string(), "no such file"},
        {(dir / "big.json").string(), "it is larger than the limit of 10 bytes"},
        {(dir / "folder.json").string(), "it is a folder"},
        {(dir / "pipe.json").string(), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
    };
    // Both functions must refuse each path for the same reason. The preset text in out shows that
    // a refused read leaves the caller's string as it was.
    for (const auto& [path, reason] : refused) {
        SCOPED_TRACE(path);
        std::string out = "untouched", error;
        EXPECT_FALSE(ReadWholeFile(path, out, error, 10));
        EXPECT_EQ(error, reason);
        EXPECT_EQ(out, "untouched");
        error.clear();
        EXPECT_FALSE(CheckInputFile(path, 10, error));
        EXPECT_EQ(error, reason);
    }
    std::string out, error;
    ASSERT_TRUE(ReadWholeFile((dir / "small.json").string(), out, error, 10)) << error;
    EXPECT_EQ(out, "{}");
    EXPECT_TRUE(CheckInputFile((dir / "small.json").string(), 10, error));
}

// Regular files are replaced whole (keeping their permissions, leaving nothing beside them);
// through a link, the file it points to is replaced and the link stays.
TEST_F(FileIO, WritesReplaceRegularFilesAndTheTargetsOfLinks) {
    const fs::path file = dir / "out.json";
    WriteFile(file, "old");
    ::chmod(file.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "new", error)) << error;
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));

    // A relative target is looked up from the link's folder, not from the working directory, so
    // this leads to the out.json above.
    fs::create_symlink("out.json", dir / "link.json");
    ASSERT_TRUE(WriteFileAtomically((dir / "link.json").string(), "through the link", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(ReadFile(file), "through the link");

    fs::create_symlink("later.json", dir / "dangling.json");  // its file does not exist yet
    ASSERT_TRUE(WriteFileAtomically((dir / "dangling.json").string(), "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));
    EXPECT_EQ(ReadFile(dir / "later.json"), "made");
    // The four are out.json, link.json, dangling.json and later.json.
    EXPECT_EQ(Entries(), 4u);  // no temporary file is left behind

    fs::create_directory(dir / "folder.json");
    EXPECT_FALSE(WriteFileAtomically((dir / "folder.json").string(), "x", error));
    EXPECT_EQ(error, "it is a folder");
}

// Another writer's temporary file beside the target (a second game saving at the same moment)
// is neither used nor disturbed.
TEST_F(FileIO, EachWriteHasATemporaryFileOfItsOwn) {
    const fs::path file = dir / "prefs.json";
    // A folder takes one likely temporary name and a file takes another, so a writer that used
    // either fixed name would fail or destroy the other's data.
    fs::create_directory(file.string() + ".part");
    WriteFile(file.string() + ".tmp", "another game's save in progress");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "mine", error)) << error;
    EXPECT_EQ(ReadFile(file), "mine");
    EXPECT_TRUE(fs::is_directory(file.string() + ".part"));
    EXPECT_EQ(ReadFile(file.string() + ".tmp"), "another game's save in progress");
    // prefs.json and the two entries that were there before it.
    EXPECT_EQ(Entries(), 3u);
}

// Devices and pipes are written through and never replaced by a regular file.
TEST_F(FileIO, DevicesAndPipesAreWrittenThrough) {
    std::string error;
    EXPECT_TRUE(WriteFileAtomically("/dev/null", "gone", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full accepts an open but fails writes for lack of space, so this shows that an error
    // during the write itself reaches the caller with the system's text.
    EXPECT_FALSE(WriteFileAtomically("/dev/full", "no room", error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // so that the writer's open does not wait
    ASSERT_GE(reader, 0);
    // The short text fits into the pipe's buffer, so the write ends before anything has been read
    // and one thread can play both sides.
    ASSERT_TRUE(WriteFileAtomically(pipe.string(), "through the pipe", error)) << error;
    char buffer[64] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // A failed read returns -1, which would become a huge length if it were converted unchecked.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
