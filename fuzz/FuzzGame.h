#pragma once
// The set-up of the fuzz targets that build fuzzed content with the whole game linked in: the
// real content folder and project settings behind them (so templates, sprites and sounds
// resolve), and a data folder where nothing that matters lives.
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Project.h"

namespace fuzzgame {

inline int Initialize() {
    host::Log::SetConsole(false);
    host::Assets::UseDefaultRoots();
    host::Project::Load();
    // Saves and preferences a fuzzed scene makes go nowhere that matters.
    host::DataFolder::Set("/nonexistent/paperstitch-fuzz");
    return 0;
}

// Runs the built scene a few frames, unloads it and ticks once more, so that teardown runs too.
inline void RunAndUnload(host::Engine& engine, host::Scene& scene) {
    engine.RunFrames(3, 1.0f / 60);
    engine.UnloadScene(scene);
    engine.Tick(1.0f / 60);
}

}  // namespace fuzzgame
