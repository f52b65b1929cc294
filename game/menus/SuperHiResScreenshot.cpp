/*
 * Turns a key press into a PNG: a routine waits for the end of the frame, gets a texture of the
 * whole screen or of one camera, and writes it below the data folder. The camera path works out
 * its sizes first, borrows the camera for its own render target, draws, scales down if asked and
 * reads the pixels back. File names come from a replaceable clock and from a prefix and folder
 * that are checked before use. A step that fails ends the routine, so the last saved path changes
 * only after a successful write.
 */
#include "game/menus/SuperHiResScreenshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/platform/Platform.h"
#include "host/input/Input.h"
#include "host/render/Drawer.h"

namespace game {

using namespace host;

namespace {

constexpr const char* kDefaultPrefix = "shot";
constexpr const char* kDefaultFolder = "Screenshots";
// Smaller camera sizes are raised to this, so a zero or negative field never asks for an empty
// render target.
constexpr int kMinBaseSize = 16;

// The function-local static is built on first use, so the clock can be set or read at any point of
// start-up. All instances share it.
std::function<SuperHiResScreenshot::ClockTime()>& ClockRef() {
    static std::function<SuperHiResScreenshot::ClockTime()> clock;
    return clock;
}

SuperHiResScreenshot::ClockTime SystemNow() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    // localtime_r fills the caller's struct, where localtime would return a buffer shared by the
    // whole process.
    localtime_r(&secs, &local);
    SuperHiResScreenshot::ClockTime t;
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // Taken from the same instant as the other fields. The remainder drops the whole seconds:
    // 1700000000123 ms gives 123.
    t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

bool HasControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass as
        // below 0x20. The cast makes 0xE4 count as 228, so such names are accepted.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace

HOST_REGISTER_COMPONENT(SuperHiResScreenshot, 0) {
    HOST_FIELD(t, hotkey);
    HOST_FIELD(t, source);
    HOST_FIELD(t, superSize);
    HOST_FIELD(t, targetCamera);
    HOST_FIELD(t, camWidth);
    HOST_FIELD(t, camHeight);
    HOST_FIELD(t, camSuperSize);
    HOST_FIELD(t, camMsaa);
    HOST_FIELD(t, transparentBackground);
    HOST_FIELD(t, downscaleToBaseSize);
    HOST_FIELD(t, filePrefix);
    HOST_FIELD(t, subFolder);
}

// ---- the clock and the file name ----------------------------------------------------------------

void SuperHiResScreenshot::SetClock(std::function<ClockTime()> clock) { ClockRef() = std::move(clock); }

// An empty std::function tests false and must not be called, since that would throw.
SuperHiResScreenshot::ClockTime SuperHiResScreenshot::Now() { return ClockRef() ? ClockRef()() : SystemNow(); }

std::string SuperHiResScreenshot::FileName(const std::string& prefix, const ClockTime& w) {
    // With a four-digit year the stamp takes 24 characters plus the terminator. snprintf would cut
    // a longer one short, not overrun the buffer.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d_%03d.png", w.year, w.month, w.day, w.hour,
                  w.minute, w.second, w.millisecond);
    return prefix + stamp;
}

// Stricter than the folder check: no separators at all, and ".." is refused even inside a word, so
// "a..b" fails here but passes as a folder name.
bool SuperHiResScreenshot::IsSafePrefix(const std::string& prefix) {
    if (HasControlCharacter(prefix)) return false;
    if (prefix.find('/') != std::string::npos || prefix.find('\\') != std::string::npos) return false;
    return prefix.find("..") == std::string::npos;
}

bool SuperHiResScreenshot::IsSafeSubFolder(const std::string& folder) {
    if (HasControlCharacter(folder) || folder.find('\\') != std::string::npos) return false;
    const std::filesystem::path p(folder);
    // On Windows a path such as "/shots" has a root but is not absolute, so both tests are needed
    // there.
    if (p.is_absolute() || p.has_root_path()) return false;
    // Iterating a path yields whole parts: "a/../b" gives "a", ".." and "b" and is refused, while
    // "a..b/c" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string SuperHiResScreenshot::UsedPrefix() {
    if (filePrefix.empty()) return kDefaultPrefix;
    if (IsSafePrefix(filePrefix)) return filePrefix;
    // The flag is never reset, so after the first warning this component falls back silently, even
    // for a different bad value.
    if (!_warnedPrefix) {
        _warnedPrefix = true;
        Log::Warning("[Screenshot] " + Log::Quote(object().name()) + ": filePrefix would leave the screenshots folder; using \"" +
                     kDefaultPrefix + "\".");
    }
    return kDefaultPrefix;
}

std::string SuperHiResScreenshot::UsedSubFolder() {
    if (subFolder.empty()) return kDefaultFolder;
    if (IsSafeSubFolder(subFolder)) return subFolder;
    if (!_warnedFolder) {
        _warnedFolder = true;
        Log::Warning("[Screenshot] " + Log::Quote(object().name()) +
                     ": subFolder would leave the data folder; using " + Log::Quote(kDefaultFolder) + ".");
    }
    return kDefaultFolder;
}

// ---- capturing ----------------------------------------------------------------------------------

void SuperHiResScreenshot::OnFrame() {
    if (Input::Get().GetKeyDown(hotkey)) StartRoutine(Capture());
}

Routine SuperHiResScreenshot::Capture() {
    // 1. After everything of this frame has been drawn.
    co_await EndOfFrame();
    std::shared_ptr<Texture> image;
    if (source == CaptureSource::TargetCameraOnly) {
        // 2. One camera, off screen.
        Camera* cam = targetCamera.Get();
        // The reference is resolved after the wait, so the camera set at the end of the frame is
        // the one that counts.
        if (!cam) {
            Log::Error("[Screenshot] TargetCameraOnly 模式需要指定 targetCamera.");
            co_return;
        }
        // Field values are brought into range here because the planning step multiplies them
        // unchecked: a width of 10 becomes 16, a factor of 0 becomes 1, 16 samples become 8.
        image = CaptureCameraToTexture(*cam, std::max(camWidth, kMinBaseSize), std::max(camHeight, kMinBaseSize),
                                       std::max(camSuperSize, 1), std::clamp(camMsaa, 1, 8), transparentBackground,
                                       downscaleToBaseSize);
    } else {
        // 3. The whole picture.
        image = host::Capture::Screen(std::max(superSize, 1));
    }
    if (!image) co_return;
    // 4. The folder.
    const std::filesystem::path folder = std::filesystem::path(DataFolder::Path()) / UsedSubFolder();
    // With an error_code, failure is reported instead of thrown. A folder that already exists is
    // not an error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("[Screenshot] Could not make the folder " + folder.string() + ": " + ec.message());
        co_return;
    }
    // 5. The file.
    const std::string path = (folder / FileName(UsedPrefix(), Now())).string();
    if (!host::Capture::WritePng(*image, path)) co_return;  // the writer has said why
    // 6. Done.
    _lastSavedPath = path;
    Log::Info("[Screenshot] Saved: " + path);
    host::platform::OfferFile(path);
}

// Pure arithmetic that expects positive sizes. For 1920x1080, factor 4 and downscale on, it
// renders 7680x4320 and outputs 1920x1080; with downscale off the output stays 7680x4320.
SuperHiResScreenshot::CameraPlan SuperHiResScreenshot::PlanCameraCapture(int baseW, int baseH, int superSize, int msaa,
                                                                         bool downscale) {
    CameraPlan p;
    p.renderWidth = baseW * superSize;
    p.renderHeight = baseH * superSize;
    // Only 2, 4 and 8 are kept; a value such as 3, which the caller's clamp lets through, turns
    // multisampling off.
    p.msaa = (msaa == 2 || msaa == 4 || msaa == 8) ? msaa : 1;
    // At factor 1 the render already has the base size, so a second target would gain nothing.
    p.downscale = superSize > 1 && downscale;
    p.outWidth = p.downscale ? baseW : p.renderWidth;
    p.outHeight = p.downscale ? baseH : p.renderHeight;
    return p;
}

std::shared_ptr<Texture> SuperHiResScreenshot::CaptureCameraToTexture(Camera& cam, int baseW, int baseH, int superSize,
                                                                      int msaa, bool transparentBG, bool downscale) {
    const CameraPlan plan = PlanCameraCapture(baseW, baseH, superSize, msaa, downscale);
    // 1. What the camera has now, given back whatever happens (7).
    struct Restore {
        Camera& cam;
        bool transparentBG;
        // Holding the shared pointer keeps the camera's former target alive while the camera draws
        // elsewhere.
        std::shared_ptr<RenderTarget> target;
        ClearMode clearMode;
        Color background;
        // Both start null and are filled in as the targets are created, so an early return
        // releases just those that exist.
        std::shared_ptr<RenderTarget> main, small;
        ~Restore() {
            // The camera gets its old target back before the temporary ones are released, so it is
            // never left pointing at a released target.
            cam.SetTarget(target);
            if (transparentBG) {
                cam.clearMode = clearMode;
                cam.backgroundColor = background;
            }
            if (main) main->Release();
            if (small) small->Release();
        }
    } restore{cam, transparentBG, cam.target(), cam.clearMode, cam.backgroundColor, nullptr, nullptr};
    // 2. A transparent background keeps its colour.
    if (transparentBG) {
        cam.clearMode = ClearMode::Color;
        cam.backgroundColor.a = 0.0f;
    }
    // 3.-4. The main target, super-sampled.
    RenderTargetDesc mainDesc;
    mainDesc.width = plan.renderWidth;
    mainDesc.height = plan.renderHeight;
    mainDesc.depthBits = 24;
    mainDesc.antiAliasing = plan.msaa;
    mainDesc.mipMaps = false;
    restore.main = RenderTarget::Create(mainDesc);
    // 5. The base-size target to scale down into.
    if (plan.downscale) {
        RenderTargetDesc smallDesc;
        smallDesc.width = baseW;
        smallDesc.height = baseH;
        // This target only receives a copy of the finished picture, so it needs no depth buffer
        // and no multisampling.
        smallDesc.depthBits = 0;
        smallDesc.antiAliasing = 1;
        smallDesc.mipMaps = false;
        smallDesc.filter = TextureFilter::Bilinear;
        restore.small = RenderTarget::Create(smallDesc);
    }
    // 6. Draw once, scale, read.
    cam.SetTarget(restore.main);
    if (!host::Capture::RenderCamera(cam, *restore.main)) {
        Log::Error("[Screenshot] The camera " + Log::Quote(cam.object().name()) + " could not be drawn; no file written.");
        return nullptr;
    }
    if (restore.small) {
        if (!host::Capture::Copy(*restore.main, *restore.small)) {
            Log::Error("[Screenshot] The capture could not be scaled down; no file written.");
            return nullptr;
        }
        // When downscaling, the plan's output size equals the base size this target was created
        // with.
        return ReadRTToTexture2D(*restore.small, plan.outWidth, plan.outHeight);
    }
    return ReadRTToTexture2D(*restore.main, plan.outWidth, plan.outHeight);
}

std::shared_ptr<Texture> SuperHiResScreenshot::ReadRTToTexture2D(RenderTarget& rt, int w, int h) {
    RenderTarget* previous = RenderTarget::Active();
    RenderTarget::SetActive(&rt);
    std::shared_ptr<Texture> image = host::Capture::ReadActive(w, h);
    // Put back before the result is checked, so a failed read also leaves the previously active
    // target in place.
    RenderTarget::SetActive(previous);
    if (!image) Log::Error("[Screenshot] The capture could not be read; no file written.");
    return image;
}

}  // namespace game
