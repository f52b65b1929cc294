// A long run of the whole game under random input, to find what only time finds: memory that
// grows from one scene load to the next, and faults the sanitizers see after thousands of frames.
// Not a test (CTest never runs it) and not timed: run it by hand on the sanitizer build with
// bench/soak/run-soak.sh, which also counts the sanitizer reports.
//
//   paperstitch_soak [--minutes M] [--seed S] [--frames F] [--data-dir DIR]
//
// Round after round, every scene of the build list is played headless for F frames (3600 by
// default: one minute of game time) through the executable's own run, with a replay of random
// input made from the seed: keys pressed and released, the pointer moved, clicks, touches and
// the on-screen joystick. Every run shares one data folder, so preferences and saved games are
// written and read back as in play. After each round the program prints the process's resident
// memory; at the end the growth from the first round to the last.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/Game.h"
#include "host/core/Asset.h"
#include "host/core/Log.h"
#include "host/data/Project.h"

namespace {

// The keys the game listens to, and a few it does not.
const char* const kKeys[] = {"A",     "D",    "W",      "S",     "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
                             "Space", "E",    "Escape", "Return", "Tab",      "BackQuote",  "F",       "Q",
                             "R",     "LeftShift", "Alpha1", "F5"};
constexpr int kWidth = 640, kHeight = 360;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A replay of `frames` frames of random input in `scene`.
std::string RandomReplay(std::mt19937_64& rng, const std::string& scene, uint64_t seed, int frames) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto chance = [&](double p) { return unit(rng) < p; };
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::string out = "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"" + scene +
                      "\", \"seed\": " + std::to_string(seed) + ", \"width\": " + std::to_string(kWidth) +
                      ", \"height\": " + std::to_string(kHeight) + ", \"frames\": " + std::to_string(frames) + "}\n";
    std::vector<bool> down(std::size(kKeys), false);
    bool pointerDown = false, touching = false;
    char line[200];
    auto x = [&] { return static_cast<int>(pick(kWidth)); };
    auto y = [&] { return static_cast<int>(pick(kHeight)); };
    for (int f = 1; f <= frames; ++f) {
        if (chance(0.10)) {
            // Escape pauses: pressed less often than the keys that move the player.
            size_t k = pick(std::size(kKeys));
            if (std::strcmp(kKeys[k], "Escape") == 0 && !down[k] && !chance(0.2)) k = 0;
            down[k] = !down[k];
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"%s\", \"key\": \"%s\"}\n", f,
                          down[k] ? "keyDown" : "keyUp", kKeys[k]);
            out += line;
        }
        if (chance(0.05)) {
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"pointerMove\", \"x\": %d, \"y\": %d}\n", f, x(), y());
            out += line;
        }
        if (chance(pointerDown ? 0.2 : 0.02)) {
            pointerDown = !pointerDown;
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"%s\", \"button\": %d, \"x\": %d, \"y\": %d}\n", f,
                          pointerDown ? "pointerDown" : "pointerUp", 0, x(), y());
            out += line;
        }
        if (chance(touching ? 0.3 : 0.01)) {
            const char* kind = !touching ? "touchBegin" : chance(0.3) ? "touchEnd" : "touchMove";
            touching = std::strcmp(kind, "touchEnd") != 0;
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"%s\", \"id\": 3, \"x\": %d, \"y\": %d}\n", f, kind,
                          x(), y());
            out += line;
        }
        if (chance(0.005)) {
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"joystick\", \"value\": %.2f}\n", f,
                          unit(rng) * 2.0 - 1.0);
            out += line;
        }
        if (chance(0.001)) {
            std::snprintf(line, sizeof line, "{\"frame\": %d, \"event\": \"releaseAll\"}\n", f);
            out += line;
            std::fill(down.begin(), down.end(), false);
            pointerDown = touching = false;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    uint64_t seed = 1;
    int frames = 3600;
    std::string dataDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--minutes") minutes = std::strtod(argv[i + 1], nullptr);
        else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--frames") frames = std::atoi(argv[i + 1]);
        else if (a == "--data-dir") dataDir = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: paperstitch_soak [--minutes M] [--seed S] [--frames F] [--data-dir DIR]\n");
            return 1;
        }
    }
    if (frames < 1) frames = 1;
    const auto work = std::filesystem::temp_directory_path() / ("paperstitch-soak-" + std::to_string(seed));
    std::filesystem::create_directories(work);
    if (dataDir.empty()) dataDir = (work / "data").string();

    // Only warnings and errors reach the console; each run's are also counted by their text.
    host::Log::SetConsole(true, host::LogLevel::Warning);
    host::Assets::UseDefaultRoots();
    if (!host::Project::Load() || host::Project::BuildList().empty()) {
        std::fprintf(stderr, "soak: the project settings could not be read\n");
        return 1;
    }
    const std::vector<std::string> scenes = host::Project::BuildList();

    std::mt19937_64 rng(seed);
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMinutes = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
    };
    std::map<int, int> exitCodes;
    std::map<std::string, uint64_t> messages;  // warnings and errors by their first 100 characters
    long firstRound = -1, lastRound = -1, peak = 0;
    int rounds = 0;
    uint64_t runs = 0, played = 0;
    std::printf("soak: %zu scenes, %d frames a run, seed %llu, %.1f minutes\n", scenes.size(), frames,
                static_cast<unsigned long long>(seed), minutes);
    while (elapsedMinutes() < minutes) {
        for (size_t s = 0; s < scenes.size() && elapsedMinutes() < minutes; ++s) {
            const uint64_t runSeed = rng();
            const std::string replay = (work / "input.jsonl").string();
            std::ofstream(replay, std::ios::trunc) << RandomReplay(rng, scenes[s], runSeed % 1000000, frames);
            app::GameOptions options;
            options.headless = true;
            options.replay = replay;
            options.dataDir = dataDir;
            const int code = app::RunGame(options);
            ++exitCodes[code];
            for (const host::LogLine& l : host::Log::Captured())
                if (l.level != host::LogLevel::Info) ++messages[l.text.substr(0, 100)];
            ++runs;
            played += static_cast<uint64_t>(frames);
            if (code != 0)
                std::printf("soak: %s (run %llu) ended with exit code %d\n", scenes[s].c_str(),
                            static_cast<unsigned long long>(runs), code);
        }
        ++rounds;
        // The screenshot key is among the random keys: the pictures are not kept.
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(dataDir) / "Screenshots", ec);
        const long rss = ResidentKiB();
        if (firstRound < 0) firstRound = rss;
        lastRound = rss;
        if (rss > peak) peak = rss;
        std::printf("soak: round %d at %.1f min: %llu runs, %llu frames, resident %.1f MiB\n", rounds, elapsedMinutes(),
                    static_cast<unsigned long long>(runs), static_cast<unsigned long long>(played), rss / 1024.0);
        std::fflush(stdout);
    }
    std::printf("soak: done after %.1f min: %d rounds, %llu runs, %llu frames; resident after the first round %.1f MiB, "
                "after the last %.1f MiB (growth %+.1f MiB), peak %.1f MiB; exit codes:",
                elapsedMinutes(), rounds, static_cast<unsigned long long>(runs), static_cast<unsigned long long>(played),
                firstRound / 1024.0, lastRound / 1024.0, (lastRound - firstRound) / 1024.0, peak / 1024.0);
    for (const auto& [code, n] : exitCodes) std::printf(" %d x%d", code, n);
    std::printf("\n");
    std::printf("soak: %zu different warning or error lines:\n", messages.size());
    for (const auto& [text, n] : messages) std::printf("  %6llu x %s\n", static_cast<unsigned long long>(n), text.c_str());
    return 0;
}
