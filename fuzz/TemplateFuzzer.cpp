// Template files: any text is either refused with a message, or a template of one root object
// that is instantiated twice (the copies' references point into each copy) into a scene of the
// game's own component types, which then runs a few frames.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Project.h"
#include "host/data/Template.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Load();
    DataFolder::Set("/nonexistent/paperstitch-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Log::ClearCapture();
    std::string error;
    auto doc = SceneDocument::Parse(text, "templates/Fuzz.json", error);
    if (!doc) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    auto tmpl = Template::FromDocument(doc, error);
    if (!tmpl) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    {
        Engine engine;
        Scene& scene = engine.CreateScene("Fuzz");
        SceneObject* a = Instantiate(*tmpl);
        SceneObject* b = Instantiate(*tmpl, Vector3{1, 2, 0}, Quaternion::Identity(), a ? &a->transform() : nullptr);
        if (!a || !b) __builtin_trap();  // a checked template always instantiates
        engine.RunFrames(3, 1.0f / 60);
        engine.UnloadScene(scene);
        engine.Tick(1.0f / 60);
    }
    Assets::ClearCache();
    return 0;
}
