#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/checkpoints/Checkpoint.h"
#include "host/core/Log.h"
#include "tests/game/checkpoints/CheckpointFixture.h"

using namespace host;
using namespace checkpointtest;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// While it lives, no file of this process may grow past a few bytes, as on a full disk (the
// write fails; the signal that would end the process is ignored, as the game's writers expect
// an error, not a signal).
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old_;
        tiny.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

// The player stands in a checkpoint, which saves on every physics step, when the disk fills: the
// failure is one error line for the whole stay, not one a step; nothing says the save worked;
// the file keeps the previous record whole, with no temporary file left beside it. Once the disk
// has room again the next step saves, and says so once.
TEST_F(CheckpointTest, AFullDiskUnderACheckpointIsOneLineAndKeepsThePreviousSave) {
    MakeBox("Ground", {0, -0.5f, 0}, {20, 1, 2});
    SceneObject* player = MakePlayer({0, 0.82f, 0});
    MakeBox("Checkpoint", {0, 1, 0}, {2, 3, 2}, true)->AddComponent<game::Checkpoint>();
    Frames(10);
    const std::string saved = ReadAll(PrefsFile());
    ASSERT_NE(saved.find(game::CheckpointService::SAVE_KEY), std::string::npos);

    // The carried feather moves, so every step has a new record to write.
    player->transform().Find("Feather")->SetLocalPosition({0, 0.7f, 0});
    Log::ClearCapture();
    {
        FullDisk full;
        Frames(60);  // about fifty physics steps
    }
    EXPECT_EQ(Log::Count("[Prefs] Could not save"), 1u);
    EXPECT_EQ(Log::Count("[Checkpoint] 存档成功"), 0u);
    EXPECT_EQ(Log::Count("Saved last checkpoint"), 0u);
    EXPECT_EQ(ReadAll(PrefsFile()), saved);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        if (entry.path().filename() != ".lock") ++files;
    EXPECT_EQ(files, 1u);

    Log::ClearCapture();
    Frames(3);
    EXPECT_EQ(Log::Count("again."), 1u);
    EXPECT_GE(Log::Count("[Checkpoint] 存档成功"), 1u);
    EXPECT_NE(ReadAll(PrefsFile()), saved);
}

}  // namespace

namespace {

// A data folder that cannot be made (its path runs through a regular file): the checkpoint's
// saves on every step are one error line in all, the checkpoint is still known for the run, and
// reading the missing save finds none.
TEST_F(CheckpointTest, AnUnwritableDataFolderIsOneLineAndTheRunGoesOn) {
    const std::filesystem::path blocker = std::filesystem::path(dataDir) / "file";
    std::ofstream(blocker) << "not a folder";
    DataFolder::Set((blocker / "data").string());
    Prefs::Shared().DeleteAll();
    MakeBox("Ground", {0, -0.5f, 0}, {20, 1, 2});
    MakePlayer({0, 0.82f, 0});
    MakeBox("Checkpoint", {0, 1, 0}, {2, 3, 2}, true)->AddComponent<game::Checkpoint>();
    Log::ClearCapture();
    Frames(60);
    EXPECT_EQ(Log::Count("[Prefs] Could not save"), 1u);
    EXPECT_EQ(Log::Count("[Checkpoint] 存档成功"), 0u);
    game::CheckpointService* service = game::CheckpointService::Existing();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->hasLast());
    EXPECT_EQ(service->last().sceneName, "Lvl");
    EXPECT_FALSE(std::filesystem::exists(blocker / "data"));
}

}  // namespace
