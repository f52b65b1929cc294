// The browser's sound: OpenAL on the page's audio context. There is no loopback device; a run
// without sound output (headless) is silent.
#include "host/platform/Platform.h"

namespace host::platform {

void QuietSoundDevice() {}

std::optional<LoopbackDevice> OpenLoopbackDevice(int) { return std::nullopt; }

}  // namespace host::platform
