#include "tests/window/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace windowtest {

namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// The test's own connections ask about a window that may be gone by the time the server answers
// (the game closing it): such an error is no fault of the test's. Errors on other connections
// (the game's) go to the handler that was there before.
std::mutex g_clientsMutex;
std::vector<Display*> g_clients;
XErrorHandler g_previousHandler = nullptr;

int IgnoreErrorsOfTestClients(Display* d, XErrorEvent* e) {
    {
        std::lock_guard<std::mutex> lock(g_clientsMutex);
        for (Display* c : g_clients)
            if (c == d) return 0;
    }
    return g_previousHandler ? g_previousHandler(d, e) : 0;
}

void AddClient(Display* d) {
    std::lock_guard<std::mutex> lock(g_clientsMutex);
    static bool installed = false;
    if (!installed) {
        installed = true;
        g_previousHandler = XSetErrorHandler(IgnoreErrorsOfTestClients);
    }
    g_clients.push_back(d);
}

void RemoveClient(Display* d) {
    std::lock_guard<std::mutex> lock(g_clientsMutex);
    for (auto it = g_clients.begin(); it != g_clients.end(); ++it)
        if (*it == d) {
            g_clients.erase(it);
            return;
        }
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for the display number";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        // The server ends with the test process, even one that a fault stopped.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1) _exit(1);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // -displayfd: the server takes the first free display number and writes it to the pipe.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "could not start a process for Xvfb";
        return;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            error_ = "Xvfb said no display number within 20 s";
            break;
        }
        char c = 0;
        if (read(fds[0], &c, 1) != 1) {
            error_ = "Xvfb ended before it said its display number (is the xvfb package installed?)";
            break;
        }
        if (c == '\n') {
            name_ = ":" + number;
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (name_.empty()) return;
    setenv("DISPLAY", name_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // Mesa's llvmpipe, as on a machine without a GPU
    setenv("SDL_RENDER_VSYNC", "0", 1);       // no waiting for a refresh that is not there
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

const VirtualDisplay& TheDisplay(int width, int height) {
    // Made before the first window, so it is destroyed after video ends at exit.
    static VirtualDisplay display(width, height);
    static const int w = width, h = height;
    if (w != width || h != height) std::abort();  // one display size a process
    return display;
}

std::string ToString(const Geometry& g) {
    return std::to_string(g.width) + " x " + std::to_string(g.height) + " at " + std::to_string(g.x) + ", " +
           std::to_string(g.y);
}

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_) AddClient(AsDisplay(display_));
}

XClient::~XClient() {
    if (!display_) return;
    XCloseDisplay(AsDisplay(display_));
    RemoveClient(AsDisplay(display_));
}

unsigned long XClient::FindWindow(const std::string& title) {
    if (!display_) return 0;
    Display* d = AsDisplay(display_);
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

std::optional<Geometry> XClient::GeometryOf(unsigned long window) {
    if (!display_ || !window) return std::nullopt;
    Display* d = AsDisplay(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
    return Geometry{x, y, a.width, a.height};
}

void XClient::MovePointer(int x, int y) {
    if (!display_) return;
    XTestFakeMotionEvent(AsDisplay(display_), 0, x, y, CurrentTime);
    XSync(AsDisplay(display_), False);
}

void XClient::Click(int x, int y) {
    if (!display_) return;
    MovePointer(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(AsDisplay(display_), 1, True, CurrentTime);
    XSync(AsDisplay(display_), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    XTestFakeButtonEvent(AsDisplay(display_), 1, False, CurrentTime);
    XSync(AsDisplay(display_), False);
}

void XClient::PressKey(const char* keyName) {
    if (!display_) return;
    Display* d = AsDisplay(display_);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keyName));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

void XClient::Resize(unsigned long window, int width, int height) {
    if (!display_ || !window) return;
    XResizeWindow(AsDisplay(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(AsDisplay(display_), False);
}

void XClient::Close(unsigned long window) {
    if (!display_ || !window) return;
    Display* d = AsDisplay(display_);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

uint32_t XClient::PixelAt(int x, int y) {
    if (!display_) return 0;
    Display* d = AsDisplay(display_);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

WindowWatch::WindowWatch(const std::string& display, std::string title)
    : display_(display), title_(std::move(title)) {
    thread_ = std::thread([this] {
        XClient x(display_);
        while (!stop_) {
            if (unsigned long w = x.FindWindow(title_)) {
                if (auto g = x.GeometryOf(w)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (seen_.empty() || !(seen_.back() == *g)) seen_.push_back(*g);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

WindowWatch::~WindowWatch() { Stop(); }

std::vector<Geometry> WindowWatch::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

}  // namespace windowtest

// Leaks the sanitizer builds do not count in this program, besides those of tests/lsan.supp: now
// and then SDL's X11 video driver leaves a few small blocks of its own behind at exit (seen once
// in some twenty windowed runs under load: 88 bytes with two blocks it points to, allocated
// inside SDL, whose frames carry no frame pointers to say where), and libdbus, which SDL's X11
// driver loads, keeps a buffer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n"; }
