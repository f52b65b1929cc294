/*
 * Exercises the key-value store on real files: values are set in memory, written by Save, and
 * checked by opening a second store on the same path. Tests take their paths from a fresh
 * temporary folder and read warnings back from the captured log, so both start out clean for each
 * fixture test. The later tests move the process-wide data folder, check the shared store and the
 * folder lock against it, and work out the default path from environment variables. Settings that
 * outlive a test, the data folder and the environment, have to be put back before the next one
 * runs.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "tests/TestFiles.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "paperstitch-prefs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable string and dir
        // may be taken from it only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        file = dir / "prefs.json";
        Log::ClearCapture();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        // An empty path brings back the default folder, so a test that called Set does not steer
        // later ones. The error code overload above keeps a failed clean-up from throwing.
        DataFolder::Set("");
    }
    fs::path dir;
    fs::path file;
};

TEST_F(PrefsTest, ValuesSurviveASaveAndAReopen) {
    {
        // The inner scope ends this store before the file is reopened, so the checks below can
        // only see what Save wrote.
        Prefs p(file.string());
        EXPECT_FALSE(p.HasKey("TQ_LastCheckpoint_v1"));
        EXPECT_EQ(p.GetInt("MENU_ALTBG_GLOBAL_ON", 0), 0);
        p.SetString("TQ_LastCheckpoint_v1", R"({"scene":"Level1"})");
        p.SetInt("TQ_WindowMode_IsFullscreen", 1);
        p.SetInt("gone", 5);
        p.DeleteKey("gone");
        p.DeleteKey("never-there");
        ASSERT_TRUE(p.Save());
    }
    Prefs p(file.string());
    EXPECT_TRUE(p.HasKey("TQ_LastCheckpoint_v1"));
    EXPECT_EQ(p.GetString("TQ_LastCheckpoint_v1"), R"({"scene":"Level1"})");
    EXPECT_EQ(p.GetInt("TQ_WindowMode_IsFullscreen", 0), 1);
    EXPECT_FALSE(p.HasKey("gone"));
    // A value of the other kind reads as the fallback, but the key exists.
    EXPECT_EQ(p.GetInt("TQ_LastCheckpoint_v1", -1), -1);
    // The mismatch is tested in both directions: the integer 1 is not turned into the string "1"
    // but gives the caller's fallback.
    EXPECT_EQ(p.GetString("TQ_WindowMode_IsFullscreen", "fb"), "fb");
    EXPECT_TRUE(Log::Captured().empty());
    // Nothing but the store itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PrefsTest, UnsavedChangesStayInMemoryOnly) {
    Prefs p(file.string());
    p.SetInt("a", 1);
    EXPECT_FALSE(fs::exists(file));
    // A second store on the same path stands in for a restart: it finds no file, so it has no "a",
    // and the first store has written nothing.
    Prefs other(file.string());
    EXPECT_FALSE(other.HasKey("a"));
}

TEST_F(PrefsTest, CorruptFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // Each text fails at a different stage: parsing, the top-level type, the value's type, its
    // range (4294967296 is 2^32), and the encoding. An empty file counts as corrupt, not as an
    // empty store.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"a\": 1,", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"a\": 1.5}", "neither a string nor an integer"},
        {"{\"a\": 4294967296}", "outside the 32-bit integer range"},
        {"{\"a\": \"\xff\xfe\"}", "not valid JSON"},
    };
    // Counts the bad files kept so far and gives the expected suffix: round 0 is
    // prefs.json.corrupt, round 1 prefs.json.corrupt.1, round 5 prefs.json.corrupt.5.
    int round = 0;
    for (auto [text, reason] : cases) {
        WriteFile(file, text);
        Log::ClearCapture();
        Prefs p(file.string());
        EXPECT_EQ(p.size(), 0u) << text;
        ASSERT_EQ(Log::Captured().size(), 1u) << text;
        const LogLine& line = Log::Captured()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(reason), std::string::npos) << line.text;
        // Every bad file is kept under its own name, none overwritten.
        fs::path aside = round == 0 ? testfiles::Cat(file.string(), ".corrupt") : testfiles::Cat(file.string(), ".corrupt.", round);
        EXPECT_NE(line.text.find(aside.string()), std::string::npos) << line.text;
        // The copy kept aside must match the bad text exactly, and the original name must be free
        // again: the file is moved, not copied.
        EXPECT_EQ(ReadFile(aside), text);
        EXPECT_FALSE(fs::exists(file));
        // The store works normally afterwards.
        p.SetInt("fresh", 1);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(Prefs(file.string()).GetInt("fresh"), 1);
        fs::remove(file);
        ++round;
    }
}

TEST_F(PrefsTest, AFailedSaveLeavesThePreviousFileWhole) {
    // The temporary file cannot be created: with its suffix, its name is longer than the file
    // system allows, though the store's own name is not.
    const fs::path store = dir / testfiles::Cat(std::string(249, 'p'), ".json");  // 254 of the 255 allowed
    const std::string before = "{\"k\": \"old\"}\n";
    WriteFile(store, before);
    Prefs p(store.string());
    EXPECT_EQ(p.GetString("k"), "old");
    p.SetString("k", "new");
    Log::ClearCapture();
    // Even the shortest suffix of the form ".1-0.part" adds 9 characters, and 254 + 9 = 263 is
    // over the limit. Save must report the failure by its result and one error line, without
    // having touched the store.
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(Log::Contains("[Prefs] Could not save", LogLevel::Error));
    EXPECT_EQ(ReadFile(store), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A second game saving at the same moment has its own temporary file: neither save tears or
// uses the other's.
TEST_F(PrefsTest, ASaveLeavesAnotherGamesTemporaryFileAlone) {
    WriteFile(file.string() + ".tmp", "another game's save in progress");
    Prefs p(file.string());
    p.SetInt("mine", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadFile(file.string() + ".tmp"), "another game's save in progress");
    EXPECT_EQ(Prefs(file.string()).GetInt("mine"), 1);
}

// A game killed between making its temporary file and the rename leaves that file behind; the
// next start clears such files of processes that have ended and keeps those of live ones.
TEST_F(PrefsTest, OpeningClearsTemporaryFilesOfEndedGamesOnly) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without running the test program's exit handlers or flushing
    // its copied buffers a second time.
    if (child == 0) _exit(0);
    // Waiting reaps the child. Without it the child would stay a zombie whose process id still
    // exists, and could pass for a live game.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = file.string() + "." + std::to_string(child) + "-3.part";
    const std::string live = file.string() + "." + std::to_string(getpid()) + "-0.part";
    // This name has the ending but no process id, so it cannot be tied to an ended game and has to
    // stay.
    const std::string other = file.string() + ".notes.part";
    {
        Prefs before(file.string());
        before.SetInt("kept", 4);
        ASSERT_TRUE(before.Save());
    }
    for (const std::string& f : {ended, live, other}) WriteFile(f, "half a save");

    Prefs p(file.string());
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(p.GetInt("kept"), 4);
}

TEST_F(PrefsTest, KeysAndValuesWithAnyBytesReadBack) {
    Prefs p(file.string());
    p.SetString("quote\"and\\slash\n", "line\nbreak \t tab \x01");
    p.SetString("unicode ключ", "値");
    p.SetInt("min", std::numeric_limits<int>::min());
    ASSERT_TRUE(p.Save());
    Prefs back(file.string());
    EXPECT_EQ(back.GetString("quote\"and\\slash\n"), "line\nbreak \t tab \x01");
    EXPECT_EQ(back.GetString("unicode ключ"), "値");
    EXPECT_EQ(back.GetInt("min"), std::numeric_limits<int>::min());
    // Invalid UTF-8 is written replaced, never as a file the store cannot read again.
    p.SetString("bad", "\xff");
    ASSERT_TRUE(p.Save());
    Log::ClearCapture();
    Prefs again(file.string());
    EXPECT_TRUE(again.HasKey("bad"));
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(PrefsTest, SharedStoreLivesInTheDataFolder) {
    DataFolder::Set((dir / "nested" / "data").string());
    Prefs& p = Prefs::Shared();
    EXPECT_EQ(p.file(), (dir / "nested" / "data" / "prefs.json").string());
    p.SetInt("x", 3);
    ASSERT_TRUE(p.Save());  // creates the folder
    EXPECT_TRUE(fs::exists(dir / "nested" / "data" / "prefs.json"));
    // Shared must look at the current data folder when it is called: after the move it gives a
    // store without "x", though the same process set it a moment ago.
    DataFolder::Set((dir / "elsewhere").string());
    EXPECT_FALSE(Prefs::Shared().HasKey("x"));
}

TEST_F(PrefsTest, ASecondGameOnTheSameDataFolderSaysSoOnce) {
    DataFolder::Set((dir / "data").string());
    // Two lock objects in one process play the two games. The first stays held to the end of the
    // test, so the second fails while the third, on another folder, succeeds.
    DataFolderLock first;
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(Log::Captured().empty());
    {
        DataFolderLock second;
        EXPECT_FALSE(second.held());
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_TRUE(Log::Contains("Another game is running on the data folder " + (dir / "data").string(),
                                  LogLevel::Warning));
    }
    DataFolder::Set((dir / "other").string());
    DataFolderLock elsewhere;
    EXPECT_TRUE(elsewhere.held());
    EXPECT_EQ(Log::Captured().size(), 1u);
}

TEST(DataFolderTest, DefaultFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied before setenv, which may invalidate what getenv returned. From here on
    // the old pointers serve only to tell an unset variable from an empty one.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataFolder::Default(), "/xdg/data/paperstitch");
    // A relative XDG_DATA_HOME does not count, so the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DataFolder::Default(), "/home/someone/.local/share/paperstitch");
    DataFolder::Set("/chosen");
    EXPECT_EQ(DataFolder::Path(), "/chosen");
    DataFolder::Set("");
    EXPECT_EQ(DataFolder::Path(), "/home/someone/.local/share/paperstitch");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
