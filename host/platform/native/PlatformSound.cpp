// The desktop's sound: OpenAL Soft on the sound card, or on its loopback device without one.
#include <al.h>
#include <alc.h>
#include <alext.h>
#include <dlfcn.h>

#include "host/platform/Platform.h"

namespace host::platform {
namespace {

// ALSA prints its own lines to standard error when no sound card is there. Its messages go
// through a process-wide handler, reached through the loaded library so that the game does not
// link ALSA itself; the device attempt then fails quietly.
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundDevice() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_LAZY);
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(DropAlsaMessage);
        return true;  // the library stays loaded: OpenAL uses it
    }();
    (void)done;
}

std::optional<LoopbackDevice> OpenLoopbackDevice(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return std::nullopt;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    static LPALCRENDERSAMPLESSOFT s_render = nullptr;
    s_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !s_render) return std::nullopt;
    ALCdevice* dev = open(nullptr);
    if (!dev) return std::nullopt;
    if (!supported(dev, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(dev);
        return std::nullopt;
    }
    // No limiter and no head-related filtering: the mix is the plain sum of the voices, so it
    // can be measured and compared.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return std::nullopt;
    }
    LoopbackDevice out;
    out.device = dev;
    out.context = ctx;
    out.render = [](void* device, float* samples, int frames) {
        s_render(static_cast<ALCdevice*>(device), samples, frames);
    };
    return out;
}

}  // namespace host::platform
