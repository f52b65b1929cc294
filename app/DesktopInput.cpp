#include "app/DesktopInput.h"

namespace host {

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

}  // namespace host
