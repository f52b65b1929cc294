// Scene files: any text is either refused with a message or built, and a document that passed
// the checks never fails while it is built. Every built component is then written back as JSON.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzTypes.h"
#include "host/core/Log.h"
#include "host/data/ComponentJson.h"
#include "host/data/Project.h"
#include "host/data/SceneDocument.h"

using namespace host;

namespace {

Engine* g_engine = nullptr;

void Write(const std::filesystem::path& p, const char* text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    std::string dir = (std::filesystem::temp_directory_path() / "paperstitch-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 0;
    Write(std::filesystem::path(dir) / "templates/T.json", R"({"objects": [{"name": "T", "id": "t",
        "components": [{"type": "Hit", "id": "h"}, {"type": "AllKinds", "fields": {"hit": "h", "other": "t",
        "onEvent": [{"target": "h", "operation": "By", "argument": 2}]}}],
        "children": [{"name": "C", "components": [{"type": "Hit"}]}]}]})");
    Assets::SetRoot(dir);
    std::string error;
    Project::LoadText(R"({"tags": ["Player", "Spring"], "layers": {"0": "Default", "3": "Ground", "4": "Pinhole"},
        "buildList": ["A"]})", "project", error);
    g_engine = new Engine();  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Assets::ClearCache();
    Log::ClearCapture();
    std::string error;
    auto doc = SceneDocument::Parse(text, "fuzz.json", error);
    if (!doc) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    Log::ClearCapture();
    Scene& scene = g_engine->CreateScene("Fuzz");
    g_engine->BeginStaging();
    doc->Build(scene);
    g_engine->EndStaging();
    for (const LogLine& l : Log::Captured())
        if (l.text.rfind("[SceneDocument]", 0) == 0) __builtin_trap();  // checked, yet failed to build
    size_t bytes = 0;
    g_engine->ForEachObject([&](SceneObject& o) {
        for (const auto& c : o.components()) bytes += DumpJson(ComponentToJson(*c)).size();
    });
    if (bytes == 0 && doc->objectCount() > 0) __builtin_trap();
    for (const auto& c : FindAll<fuzztypes::AllKinds>(true)) c->onEvent.Invoke();
    g_engine->UnloadScene(scene);
    g_engine->Tick(1.0f / 60);  // the end of a frame, where the engine tidies its indexes
    return 0;
}
