// Project settings: any text is either applied whole or refused with a reason and changes
// nothing (the build list, layer names and tags stay as they were).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/data/Project.h"

using namespace host;

namespace {

constexpr const char* kKnown = R"({"tags": ["Player"], "layers": {"0": "Default", "3": "Ground"}, "buildList": ["A", "B"]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    Project::Reset();
    if (!Project::LoadText(kKnown, "known", error)) __builtin_trap();
    const std::vector<std::string> before = Project::BuildList();
    error.clear();
    if (!Project::LoadText(text, "fuzz", error)) {
        if (error.empty()) __builtin_trap();
        if (Project::BuildList() != before || Layers::Name(3) != "Ground" || Layers::FromName("Ground") != 3)
            __builtin_trap();  // a refused file changed something
        return 0;
    }
    // Applied: every scene of the build list has its index and path.
    for (size_t i = 0; i < Project::BuildList().size(); ++i) {
        const std::string& name = Project::BuildList()[i];
        if (Project::BuildIndexOf(name) < 0 || Project::ScenePath(name).empty()) __builtin_trap();
    }
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            if (Layers::Collides(a, b) != Layers::Collides(b, a)) __builtin_trap();
    return 0;
}
