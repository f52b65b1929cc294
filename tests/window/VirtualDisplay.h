// The window tests' display: a virtual X server (Xvfb) of the test's own, with no window manager,
// and a client of it that does what a player and a desktop do to the game's window (find it,
// read its real place and size, move the pointer, click, press keys, resize it, close it, read
// the pixels shown).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace windowtest {

// Starts Xvfb with one screen of `width` x `height` on a display number that is free (the
// server picks it), points DISPLAY at it and draws with Mesa's software OpenGL without vertical
// sync, so frames come as fast as they are drawn. `error` says why when it could not start.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return pid_ > 0 && !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

// The display of this test process, started on first use with that screen size and stopped at
// the very end of the process: after the game's video has ended (at exit), so that nothing
// talks to a display that is gone. One size a process (each test runs in a process of its own).
const VirtualDisplay& TheDisplay(int width, int height);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // on the screen, top left, y down
    bool operator==(const Geometry& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
std::string ToString(const Geometry& g);

// One connection to the display (each thread opens its own).
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    // The shown top-level window titled `title`, 0 when there is none.
    unsigned long FindWindow(const std::string& title);
    // Its real place and size on the screen as the server has it.
    std::optional<Geometry> GeometryOf(unsigned long window);
    // Waits up to `timeout` for the window titled `title` to show with a geometry that `ok`
    // accepts; its geometry then.
    template <typename Ok>
    std::optional<Geometry> WaitFor(const std::string& title, Ok ok, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (unsigned long w = FindWindow(title))
                if (auto g = GeometryOf(w); g && ok(*g)) return g;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // The player's hands, through the server's test extension: the pointer to a point of the
    // screen, a primary click there, a key (an X key name: "Escape") pressed and let go.
    void MovePointer(int x, int y);
    void Click(int x, int y);
    void PressKey(const char* keyName);
    // What a desktop does: a new size for the window (as `xdotool windowsize`), the window's
    // close button (the window manager's delete request).
    void Resize(unsigned long window, int width, int height);
    void Close(unsigned long window);
    // The colour shown at a point of the screen, 0xRRGGBB.
    uint32_t PixelAt(int x, int y);

private:
    void* display_ = nullptr;  // Display*
};

// Notes every place and size the window titled `title` takes while it lives, from a thread of
// its own, until stopped.
class WindowWatch {
public:
    WindowWatch(const std::string& display, std::string title);
    ~WindowWatch();
    std::vector<Geometry> Stop();

private:
    std::string display_, title_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Geometry> seen_;
    std::thread thread_;
};

}  // namespace windowtest
