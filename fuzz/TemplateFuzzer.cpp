// Template files: any text is either refused with a message, or a template of one root object
// that is instantiated twice (the copies' references point into each copy) into a scene of the
// game's own component types, which then runs a few frames.
#include <cstdint>
#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzInput.h"
#include "host/data/Template.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzgame::Initialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::ClearCapture();
    auto doc = fuzzinput::ReadOrRefuse([&](std::string& error) {
        return SceneDocument::Parse(fuzzinput::Text(data, size), "templates/Fuzz.json", error);
    });
    if (!doc) return 0;
    auto tmpl =
        fuzzinput::ReadOrRefuse([&](std::string& error) { return Template::FromDocument(doc, error); });
    if (!tmpl) return 0;
    {
        Engine engine;
        Scene& scene = engine.CreateScene("Fuzz");
        SceneObject* a = Instantiate(*tmpl);
        SceneObject* b =
            Instantiate(*tmpl, Vector3{1, 2, 0}, Quaternion::Identity(), a ? &a->transform() : nullptr);
        if (!a || !b) __builtin_trap();  // a checked template always instantiates
        fuzzgame::RunAndUnload(engine, scene);
    }
    Assets::ClearCache();
    return 0;
}
