// Scene files with the game's own component types: any text is either refused with a message or
// built into a scene of the real components (with the real content folder and project settings
// behind it, so templates, sprites and sounds resolve), which then runs a few frames and is
// unloaded. A document that passed the checks never fails while it is built.
#include <cstdint>
#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzInput.h"
#include "host/data/SceneDocument.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzgame::Initialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::ClearCapture();
    auto doc = fuzzinput::ReadOrRefuse([&](std::string& error) {
        return SceneDocument::Parse(fuzzinput::Text(data, size), "fuzz.json", error);
    });
    if (!doc) return 0;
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
        fuzzgame::RunAndUnload(engine, scene);
    }
    Assets::ClearCache();
    return 0;
}
