// Material files: any text is either a material with a shader or refused with a log line that
// names the file and says why.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/core/Asset.h"
#include "host/core/Log.h"
#include "host/render/Material.h"

using namespace host;

namespace {
std::filesystem::path g_root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    std::string dir = (std::filesystem::temp_directory_path() / "paperstitch-fuzz-material-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 0;
    g_root = dir;
    std::filesystem::create_directories(g_root / "materials");
    Assets::SetRoot(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(g_root / "materials/fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Assets::ClearCache();
    Log::ClearCapture();
    auto material = Assets::Load<Material>("materials/fuzz.json");
    if (!material) {
        // The last line names the file and says why (a texture it names may have said its own
        // line before).
        if (Log::Captured().empty() || Log::Captured().back().text.find("materials/fuzz.json") == std::string::npos)
            __builtin_trap();
        return 0;
    }
    if (!material->shader()) __builtin_trap();
    return 0;
}
