// Scene files with the game's own component types: any text is either refused with a message or
// built into a scene of the real components (with the real content folder and project settings
// behind it, so templates, sprites and sounds resolve), which then runs a few frames and is
// unloaded. A document that passed the checks never fails while it is built.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Project.h"
#include "host/data/SceneDocument.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Load();
    // Saves and preferences a fuzzed scene makes go nowhere that matters.
    DataFolder::Set("/nonexistent/paperstitch-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Log::ClearCapture();
    std::string error;
    auto doc = SceneDocument::Parse(text, "fuzz.json", error);
    if (!doc) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    Log::ClearCapture();
    {
        // A new engine for every input: the game's services start from nothing each time.
        Engine engine;
        Scene& scene = engine.CreateScene("Fuzz");
        engine.BeginStaging();
        doc->Build(scene);
        engine.EndStaging();
        for (const LogLine& l : Log::Captured())
            if (l.text.rfind("[SceneDocument]", 0) == 0) __builtin_trap();  // checked, yet failed to build
        engine.RunFrames(3, 1.0f / 60);
        engine.UnloadScene(scene);
        engine.Tick(1.0f / 60);
    }
    Assets::ClearCache();
    return 0;
}
