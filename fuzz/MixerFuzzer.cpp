// Mixer files: any text is either refused with a reason or a mixer whose every group has a
// unique name and an effective volume that is a finite number, 0 or more.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "host/audio/MixerGroup.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzinput::QuietInitialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mixer = fuzzinput::ReadOrRefuse(
        [&](std::string& e) { return AudioMixer::Parse(fuzzinput::Text(data, size), e); });
    if (!mixer) return 0;
    for (const auto& g : mixer->groups) {
        if (!g || mixer->Find(g->name()) != g) __builtin_trap();
        const float v = g->EffectiveVolume();
        if (!std::isfinite(v) || v < 0.0f) __builtin_trap();
    }
    return 0;
}
