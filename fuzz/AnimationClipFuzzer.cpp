// Animation clip files: any text is either refused with a reason or a clip whose every curve
// samples to finite numbers at any time, before, inside and after its keys.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "host/anim/AnimationClip.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzinput::QuietInitialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = fuzzinput::ReadOrRefuse(
        [&](std::string& e) { return AnimationClip::Parse(fuzzinput::Text(data, size), "Fuzz", e); });
    if (!clip) return 0;
    if (!(clip->length() >= 0.0f) || !std::isfinite(clip->length())) __builtin_trap();
    for (const ClipCurve& c : clip->curves()) {
        if (c.dims < 1 || c.dims > 4) __builtin_trap();
        const float times[] = {-1.0f,       c.StartTime(),  0.5f * (c.StartTime() + c.EndTime()),
                               c.EndTime(), clip->length(), c.EndTime() + 10.0f};
        for (float t : times) {
            if (c.discrete) {
                const int k = c.KeyAt(t);
                if (k < 0 || static_cast<size_t>(k) >= c.texts.size()) __builtin_trap();
                continue;
            }
            float v[4];
            c.Sample(t, v);
            for (int i = 0; i < c.dims; ++i)
                if (!std::isfinite(v[i])) __builtin_trap();
        }
    }
    for (size_t i = 1; i < clip->events().size(); ++i)
        if (clip->events()[i].time < clip->events()[i - 1].time) __builtin_trap();
    return 0;
}
