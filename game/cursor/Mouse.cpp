/*
 * Chooses the system cursor's image anew each frame from the pointer position, the mode and the
 * disable zones. The Set operations only store the mode, so a new look appears with the next
 * OnFrame. The checks run in order: off the screen first, then the special looks, and the regular
 * image for whatever is left.
 */
#include "game/cursor/Mouse.h"

#include "host/input/Input.h"
#include "host/render/Screen.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(Mouse, 0) {
    HOST_FIELD(t, MouseCursorTexture);
    HOST_FIELD(t, ScissorTexture);
    HOST_FIELD(t, ThreadTexture);
    HOST_FIELD(t, disableZones);
    HOST_FIELD(t, uiCamera);
    HOST_FIELD(t, mode);
    t.Operation("SetRegularCursor", &Mouse::SetRegularCursor);
    t.Operation("SetScissorCursor", &Mouse::SetScissorCursor);
    t.Operation("SetThreadCursor", &Mouse::SetThreadCursor);
}

void Mouse::OnBeforeFirstFrame() { Input::Get().SetCursorImage(MouseCursorTexture, {0.0f, 0.0f}, false); }

void Mouse::OnFrame() {
    Input& in = Input::Get();
    const Vector2 p = in.pointerPosition();
    // 1. Off the screen: the system's own arrow.
    if (p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(Screen::Width()) ||
        p.y > static_cast<float>(Screen::Height())) {
        in.SetCursorImage(nullptr);
        return;
    }
    // 2. The scissor and thread looks are drawn by the game, except over a disable zone.
    if (mode != Mode::Regular && !IsInsideAny(disableZones)) {
        in.SetCursorImage(mode == Mode::Scissor ? ScissorTexture : ThreadTexture, {0.0f, 0.0f}, true);
        return;
    }
    in.SetCursorImage(MouseCursorTexture, {0.0f, 0.0f}, false);
}

// Every zone is tested with the one uiCamera; empty references are skipped.
bool Mouse::IsInsideAny(const std::vector<Ref<UiRect>>& zones) const {
    const Vector2 pointer = Input::Get().pointerPosition();
    for (const Ref<UiRect>& ref : zones)
        if (UiRect* zone = ref.Get(); zone && zone->Contains(pointer, uiCamera.Get())) return true;
    return false;
}

}  // namespace game
