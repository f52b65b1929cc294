#include "host/core/Contract.h"

#include <cstdlib>
#include <string_view>

#include "host/core/Log.h"

namespace host::contract {

namespace {
#ifdef NDEBUG
ContractMode g_mode = ContractMode::LogOnce;
#else
ContractMode g_mode = ContractMode::Abort;
#endif
// Counts mode settings, so that a site that reported under an earlier setting reports again.
unsigned g_setting = 1;

// The path from the source tree's top ("host/core/Transform.cpp"), or the whole path.
std::string_view SourcePath(std::string_view file) {
    for (std::string_view top : {"/host/", "/game/", "/app/"}) {
        const size_t at = file.rfind(top);
        if (at != std::string_view::npos) return file.substr(at + 1);
    }
    return file;
}
}  // namespace

ContractMode Mode() { return g_mode; }

ContractMode SetMode(ContractMode mode) {
    const ContractMode previous = g_mode;
    g_mode = mode;
    ++g_setting;
    return previous;
}

bool FirstReport(unsigned& reportedIn) {
    if (reportedIn == g_setting) return false;
    reportedIn = g_setting;
    return true;
}

bool Report(const char* condition, const char* function, const char* file, int line, const std::string& context,
            unsigned& reportedIn) {
    reportedIn = g_setting;
    const std::string_view path = SourcePath(file);
    Log::Error("[Contract] " + std::string(function) + ": " + context + " (wanted " + condition + "; " +
               std::string(path) + ":" + std::to_string(line) + ")");
    if (g_mode == ContractMode::Abort) std::abort();
    return false;
}

}  // namespace host::contract
