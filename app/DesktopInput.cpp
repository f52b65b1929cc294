#include "app/DesktopInput.h"

#include "host/render/Sprite.h"

namespace app {

using namespace host;

namespace {

const Texture* CursorPicture(const Input& input) {
    const auto& image = input.cursorImage().image;
    if (auto* t = dynamic_cast<const Texture*>(image.get())) return t;
    if (auto* s = dynamic_cast<const Sprite*>(image.get())) return s->texture.get();
    return nullptr;
}

}  // namespace

void DesktopInput::ApplyCursor(const Input& input) {
    const Texture* picture = CursorPicture(input);
    const bool software = input.cursorImage().software && picture;
    Window::SetCursorVisible(input.cursorVisible() && !software);
    Window::SetCursorLock(input.cursorLock() == CursorLock::Locked, input.cursorLock() == CursorLock::Confined);
    Window::SetCursorImage(software ? nullptr : picture, input.cursorImage().hotspot);
}

void SoftwareCursor::PaintScreen(ScreenPainter& p) {
    if (!input_.cursorImage().software || !input_.cursorVisible() || !input_.pointerPresent()) return;
    const Texture* picture = CursorPicture(input_);
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const Vector2 at = input_.pointerPosition();
    const Vector2 hot = input_.cursorImage().hotspot;  // from the picture's top-left corner
    const float w = static_cast<float>(picture->width), h = static_cast<float>(picture->height);
    p.Rect({at.x - hot.x, at.y + hot.y - h, w, h}, picture, {0, 0, 1, 1}, Color::White());
}

int DesktopInput::TouchId(int64_t fingerId, bool allocate) {
    auto it = touchIds_.find(fingerId);
    if (it != touchIds_.end()) return it->second;
    if (!allocate) return -2;
    // The lowest id not in use, as touch screens number their fingers.
    int id = 0;
    for (;;) {
        bool taken = false;
        for (const auto& [finger, used] : touchIds_) taken = taken || used == id;
        if (!taken) break;
        ++id;
    }
    touchIds_[fingerId] = id;
    return id;
}

void DesktopInput::Apply(const std::vector<WindowEvent>& events, Input& input) {
    using T = WindowEvent::Type;
    for (const WindowEvent& e : events) {
        switch (e.type) {
            case T::KeyDown:
                if (!e.repeat) input.KeyDown(e.key);
                break;
            case T::KeyUp: input.KeyUp(e.key); break;
            case T::PointerMove: input.PointerMove(e.position); break;
            case T::PointerDown: input.PointerDown(e.button, e.position); break;
            case T::PointerUp: input.PointerUp(e.button, e.position); break;
            case T::TouchDown: input.TouchBegin(TouchId(e.touchId, true), e.position); break;
            case T::TouchMove: {
                int id = TouchId(e.touchId, false);
                if (id >= 0) input.TouchMove(id, e.position);
                break;
            }
            case T::TouchUp: {
                int id = TouchId(e.touchId, false);
                if (id >= 0) input.TouchEnd(id, e.position);
                touchIds_.erase(e.touchId);
                break;
            }
            case T::FocusLost:
                input.ReleaseAll();
                touchIds_.clear();
                break;
            default: break;
        }
    }
}

bool WaitWhileHidden(host::Window& window, DesktopInput& desktop, host::Input& input,
                     const std::function<void()>& wait) {
    constexpr int kLongestWaitMs = 250;
    bool waited = false;
    while (window.hidden() && !host::Window::QuitRequested()) {
        if (wait) {
            wait();
        } else {
            window.WaitForEvents(kLongestWaitMs);
        }
        desktop.Apply(window.PumpEvents(), input);
        waited = true;
    }
    return waited;
}

FrameClock::FrameClock(std::function<TimePoint()> now) : now_(std::move(now)), last_(now_()) {}

float FrameClock::BeginFrame() {
    const TimePoint t = now_();
    const float dt = std::chrono::duration<float>(t - last_).count();
    last_ = t;
    ++frames_;
    return dt;
}

void FrameClock::EndFrame() {
    if (frames_ == 1) Restart();
}

void FrameClock::Restart() { last_ = now_(); }

}  // namespace app
