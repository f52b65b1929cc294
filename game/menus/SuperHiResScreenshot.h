// High-resolution screenshots as PNG files when `hotkey` (the back-quote key) goes down: the
// whole picture with the UI scaled up by a whole factor, or one camera drawn off screen at a base
// size times a super-sampling factor, optionally scaled back to the base size and optionally on
// a transparent background. The capture happens at the end of the frame of the press.
//
// Files go to <data folder>/<subFolder>/<filePrefix>_yyyyMMdd_HHmmss_fff.png (local time). The
// folder and the prefix come from scenes, so a value that would leave the screenshots folder (an
// absolute folder, a ".." part, a path separator in the prefix, a control character) is refused
// with one warning and the default ("Screenshots", "shot") is used instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/core/Component.h"
#include "host/core/Key.h"
#include "host/core/Routine.h"
#include "host/render/Camera.h"
#include "host/render/RenderTarget.h"
#include "host/render/Sprite.h"

namespace game {

enum class CaptureSource { FullscreenIncludeUI = 0, TargetCameraOnly = 1 };

class SuperHiResScreenshot : public host::Component {
    HOST_COMPONENT(SuperHiResScreenshot, host::Component)

    host::Key hotkey = host::Key::BackQuote;
    CaptureSource source = CaptureSource::FullscreenIncludeUI;
    int superSize = 4;
    host::Ref<host::Camera> targetCamera;
    int camWidth = 1920;
    int camHeight = 1080;
    int camSuperSize = 4;
    int camMsaa = 4;
    bool transparentBackground = false;
    bool downscaleToBaseSize = true;
    std::string filePrefix = "shot";
    std::string subFolder = "Screenshots";

    // The local date and time of a capture.
    struct ClockTime {
        int year = 1970, month = 1, day = 1;
        int hour = 0, minute = 0, second = 0, millisecond = 0;
    };
    // The clock captures are named by; the system's local time unless replaced (tests). An empty
    // function restores the system clock.
    static void SetClock(std::function<ClockTime()> clock);
    static ClockTime Now();
    // "<prefix>_yyyyMMdd_HHmmss_fff.png".
    static std::string FileName(const std::string& prefix, const ClockTime& when);

    // The prefix and folder a capture uses: the fields, or their defaults when empty or refused.
    std::string UsedPrefix();
    std::string UsedSubFolder();
    // Whether a scene-set value stays inside the screenshots folder.
    static bool IsSafePrefix(const std::string& prefix);
    static bool IsSafeSubFolder(const std::string& folder);

    // What a camera capture draws and reads, from its settings.
    struct CameraPlan {
        int renderWidth = 0, renderHeight = 0;  // the main target
        int msaa = 1;                           // samples of the main target
        bool downscale = false;                 // through a second target of the base size
        int outWidth = 0, outHeight = 0;        // the image
    };
    static CameraPlan PlanCameraCapture(int baseW, int baseH, int superSize, int msaa, bool downscale);

    host::Routine Capture();
    // nullptr (one error line) when drawing or reading fails; the camera is restored either way.
    std::shared_ptr<host::Texture> CaptureCameraToTexture(host::Camera& cam, int baseW, int baseH, int superSize,
                                                          int msaa, bool transparentBG, bool downscale);
    static std::shared_ptr<host::Texture> ReadRTToTexture2D(host::RenderTarget& rt, int w, int h);

    // The path of the last file written (empty before any).
    const std::string& lastSavedPath() const { return _lastSavedPath; }

    void OnFrame() override;

private:
    std::string _lastSavedPath;
    bool _warnedPrefix = false;
    bool _warnedFolder = false;
};

}  // namespace game

#include "host/core/Reflection.h"
HOST_ENUM(game::CaptureSource, "CaptureSource", {"FullscreenIncludeUI", 0}, {"TargetCameraOnly", 1})
