// The older cursor manager: instead of drawing its own pointer it sets the system cursor's
// image. The regular look is drawn by the system; the scissor and thread looks are drawn by the
// game (software), except over a disable zone, where the regular look comes back. Outside the
// screen the system's own arrow shows. The hotspot is always the image's top-left corner.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Component.h"
#include "host/render/Camera.h"
#include "host/render/Sprite.h"
#include "host/ui/UiRect.h"

namespace game {

class Mouse : public host::Component {
    HOST_COMPONENT(Mouse, host::Component)

    enum class Mode : int32_t { Regular = 0, Scissor = 1, Thread = 2 };

    // Cursor images, shown at their pixel size (authored for a 1920 x 1080 screen).
    std::shared_ptr<host::Texture> MouseCursorTexture;
    std::shared_ptr<host::Texture> ScissorTexture;
    std::shared_ptr<host::Texture> ThreadTexture;
    std::vector<host::Ref<host::UiRect>> disableZones;
    host::Ref<host::Camera> uiCamera;  // for canvases drawn by a camera or in world space
    Mode mode = Mode::Regular;

    void SetRegularCursor() { mode = Mode::Regular; }
    void SetScissorCursor() { mode = Mode::Scissor; }
    void SetThreadCursor() { mode = Mode::Thread; }
    // True when an existing zone contains the pointer (tested with uiCamera).
    bool IsInsideAny(const std::vector<host::Ref<host::UiRect>>& zones) const;

    void OnBeforeFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game

HOST_ENUM(game::Mouse::Mode, "Mouse.Mode", {"Regular", 0}, {"Scissor", 1}, {"Thread", 2})
