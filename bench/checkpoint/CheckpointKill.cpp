// Kills a saving game at random moments and checks the saved checkpoint after every kill.
//
//   build/test/bench/checkpoint/checkpoint_kill [kills (default 300)] [seed (default 1)]
//
// Each round starts a child process that opens the preferences store in a data folder of this
// run, makes the checkpoint service with a player carrying its three items, and saves a new
// checkpoint as fast as it can (every save changes the record, so every save writes the file).
// After a random 1 to 40 ms the parent kills the child with SIGKILL and reads the file the way
// the game does. The record on disk must be one the game wrote, whole: the child's newest or an
// older one, never a torn, empty or missing one once a save has completed, and the store must
// read without being set aside as corrupt. Exit code 0 when every round passed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "game/checkpoints/CheckpointService.h"
#include "game/checkpoints/SaveRecord.h"
#include "host/core/Engine.h"
#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/data/DataFolder.h"
#include "host/data/JsonValue.h"
#include "host/data/Prefs.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

// The child: saves checkpoint after checkpoint until it is killed. `round` goes into the
// record's z, the save's number into its x, so the parent can tell which save it sees.
[[noreturn]] void SaveForever(const std::string& folder, int round) {
    Log::SetConsole(false);
    DataFolder::Set(folder);
    Engine engine;
    engine.CreateScene("Level1");
    SceneObject* player = SceneObject::Create("Player");
    player->SetTag("Player");
    for (const std::string& name : game::CheckpointService::kNames) {
        SceneObject* item = SceneObject::Create(name);
        item->transform().SetParent(&player->transform(), false);
    }
    game::CheckpointService& service = game::CheckpointService::Instance();
    service.verbose = false;
    for (int n = 1;; ++n) {
        game::CheckpointInfo info{"Level1", {static_cast<float>(n), 0.82f, static_cast<float>(round)},
                                  Quaternion::Identity(), 0.0f};
        service.SetLastCheckpoint(info);
        if (n % 64 == 0) Log::ClearCapture();
    }
}

struct Seen {
    bool any = false;
    float round = -1, save = 0;
};

// Reads the record as the game would; false with `why` when it is not a whole record.
bool ReadRecord(const fs::path& file, Seen& out, std::string& why) {
    std::string text, problem;
    if (!ReadWholeFile(file.string(), text, problem, kMaxDataFileBytes)) {
        why = "unreadable: " + problem;
        return false;
    }
    Prefs store((fs::path("/nonexistent") / "prefs.json").string());
    if (!store.LoadText(text, &problem)) {
        why = "not a preferences file: " + problem;
        return false;
    }
    game::SaveDTO dto;
    if (!game::ReadSaveRecord(store.GetString(game::CheckpointService::SAVE_KEY), dto)) {
        why = "no whole record under the key";
        return false;
    }
    out.any = true;
    out.round = dto.pz;
    out.save = dto.px;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u;
    const fs::path folder = fs::temp_directory_path() / ("paperstitch_kill_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / Prefs::kFileName;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(1, 40);

    Seen last;
    int failures = 0, roundsWithNewSaves = 0;
    double savesSeen = 0;
    for (int round = 0; round < kills; ++round) {
        std::fflush(nullptr);
        pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) SaveForever(folder.string(), round);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // The record: absent only while no save has ever completed; else whole, and this round's
        // or, when this round completed none, exactly the one seen before.
        std::string why;
        Seen now;
        bool ok = true;
        if (!fs::exists(file)) {
            ok = !last.any;
            why = "the record is gone";
        } else if (!ReadRecord(file, now, why)) {
            ok = false;
        } else if (now.round == static_cast<float>(round)) {
            ++roundsWithNewSaves;
            savesSeen += now.save;
        } else if (now.round != last.round || now.save != last.save) {
            ok = false;
            why = "an older record than the last one seen";
        }
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
                ok = false;
                why = "the store set the file aside as corrupt";
            }
        if (!ok) {
            ++failures;
            std::printf("round %d: FAILED (%s)\n", round, why.c_str());
        }
        if (now.any) last = now;
    }
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".part") ++leftovers;
    std::printf("kills: %d, rounds whose saves reached the disk: %d, saves completed in them: %.0f, "
                "bad records: %d, temporary files left by killed writes: %d\n",
                kills, roundsWithNewSaves, savesSeen, failures, leftovers);
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
