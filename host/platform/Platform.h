// What differs between the program on a desktop (native) and in a web browser, behind one
// interface. The build picks one implementation (host/platform/native or host/platform/web);
// everything else in the host, the game and the executable is the same code on both.
//
// - The frame loop: natively the program's own loop; in the browser the page's animation
//   frames (one frame each, none while the tab is hidden), so RunFrameLoop returns at once.
// - The video driver: a window on the display or offscreen natively; the page's canvas in the
//   browser, which is the only display there is.
// - Sound: the browser has no loopback device to mix without a sound card.
// - The data folder: the browser's persistent storage, written through after every save; a
//   file the player keeps (a screenshot) is offered as a download.
// - The program's own path, and what ending the program means.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace host::platform {

// "native" or "web".
const char* Name();
// True in a web browser.
bool InBrowser();
// True where the device's main pointer is a finger: a phone or a tablet in the browser (the
// page's "pointer: coarse"). Natively false: the desktop program is played with the keyboard,
// the mouse or a gamepad first.
bool TouchFirst();

// ---- the frame loop ----------------------------------------------------------------------

enum class FramePace {
    Display,  // one frame per shown picture (the browser's animation frames; natively the caller paces)
    Fastest,  // back to back (headless runs: replays at full speed)
};
// Runs `frame` until it answers false, then `ended` once. Natively both run before this
// returns. In the browser this returns at once and the page calls `frame` from then on: once
// per animation frame, or with FramePace::Fastest as many times as fit in a share of each
// animation frame, so the page stays responsive.
void RunFrameLoop(FramePace pace, std::function<bool()> frame, std::function<void()> ended);
// Whether the program may block (sleep, wait for window events): natively yes; in the browser
// never, since the page's events only arrive between frames.
bool MayBlock();
// True once after frames stood still because the page was hidden (the browser); never natively,
// where the frame loop itself waits for a hidden window.
bool TakeResumedAfterPause();

// ---- video -------------------------------------------------------------------------------

// Whether there is a display to open a window on (natively DISPLAY or WAYLAND_DISPLAY; the
// browser's canvas always).
bool HasDisplay();
// SDL's video driver for headless runs: "offscreen" natively; the canvas in the browser.
const char* HeadlessVideoDriver();
// SDL's name of the accelerated renderer: "opengl" natively, "opengles2" (WebGL) in the browser.
const char* AcceleratedRenderer();
// Called before video stops at the end of the process (natively keeps the driver's libraries
// loaded, so what they hold stays named for the leak checker).
void BeforeVideoStops();

// ---- sound -------------------------------------------------------------------------------

// Quietens the sound system's own console messages when no sound card is there.
void QuietSoundDevice();
// A loopback device of the sound library: mixed on request into a buffer, no sound card.
struct LoopbackDevice {
    void* device = nullptr;
    void* context = nullptr;
    // Renders `frames` stereo float frames of the current mix into `out`.
    void (*render)(void* device, float* out, int frames) = nullptr;
};
// Opens one at `rate` Hz (stereo floats, no limiter or head-related filtering, so the mix is the
// plain sum of the voices); none in the browser, whose sound goes to the page's audio context.
std::optional<LoopbackDevice> OpenLoopbackDevice(int rate);

// ---- files ----------------------------------------------------------------------------------

// The program's own file, when it has one ("" when it cannot be told).
std::string ProgramPath();
// The data folder when the run names none: natively empty (the caller's desktop default);
// in the browser the folder kept in the page's persistent storage.
std::string DefaultDataFolder();
// Whether two copies of the game can share one data folder at once (natively a lock file
// tells them apart; one browser tab is one game).
bool DataFolderNeedsLock();
// A file was written whole (replaced atomically); in the browser a file in the persistent data
// folder is written through to the page's storage soon after.
void FileSaved(const std::string& path);
// A file the player keeps (a screenshot): in the browser the page offers it as a download.
void OfferFile(const std::string& path);

// ---- the page's view of the game -----------------------------------------------------------

// What the page reads when it asks for the game's state (the browser's tests read the state
// dump at any frame, as paperstitch_state_dump()); natively nothing asks, and it is dropped.
void SetStateReader(std::function<std::string()> reader);

// ---- ending ------------------------------------------------------------------------------

// The game ended with this exit code (natively the caller returns it from main; in the
// browser the page says that the game has ended and how to play again).
void ProgramEnded(int code);

}  // namespace host::platform
