// Mixer files: any text is either refused with a reason or a mixer whose every group has a
// unique name and an effective volume that is a finite number, 0 or more.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto mixer = AudioMixer::Parse(text, error);
    if (!mixer) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& g : mixer->groups) {
        if (!g || mixer->Find(g->name()) != g) __builtin_trap();
        const float v = g->EffectiveVolume();
        if (!std::isfinite(v) || v < 0.0f) __builtin_trap();
    }
    return 0;
}
