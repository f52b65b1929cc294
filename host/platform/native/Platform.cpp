// The desktop's side of the platform interface: the program's own frame loop, a display when
// the environment names one, files on the local disk.
#include "host/platform/Platform.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host::platform {
namespace {

// Opens every library the process has loaded once more (without loading anything), so that
// none of them is unmapped when its last user lets go.
int HoldLibrary(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
    return 0;
}

}  // namespace

const char* Name() { return "native"; }
bool InBrowser() { return false; }
bool TouchFirst() { return false; }

void RunFrameLoop(FramePace, std::function<bool()> frame, std::function<void()> ended) {
    while (frame()) {
    }
    if (ended) ended();
}

bool MayBlock() { return true; }
bool TakeResumedAfterPause() { return false; }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

const char* HeadlessVideoDriver() { return "offscreen"; }
const char* AcceleratedRenderer() { return "opengl"; }

void BeforeVideoStops() { dl_iterate_phdr(HoldLibrary, nullptr); }

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.string();
}

std::string DefaultDataFolder() { return {}; }
bool DataFolderNeedsLock() { return true; }
void FileSaved(const std::string&) {}
void OfferFile(const std::string&) {}
void SetStateReader(std::function<std::string()>) {}
void ProgramEnded(int) {}

}  // namespace host::platform
