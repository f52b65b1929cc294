// Draws the UI layer: every canvas from the UI system's draw lists (camera and world canvases
// in the views of the cameras that see them, overlays on top of everything by sort order),
// with canvas-group alpha and masks, images and texts; and the world texts in every camera's
// view.
#pragma once

#include "host/core/Engine.h"
#include "host/render/Drawer.h"

namespace app {

class UiPainter final : public host::Subsystem, public host::ScreenLayer {
public:
    explicit UiPainter(host::Engine& engine);
    ~UiPainter() override;
    // Joins the current engine's drawer (made on first use).
    static UiPainter& Install() { return host::Engine::Current().Service<UiPainter>(); }

    void PaintScreen(host::ScreenPainter& painter) override;
    void PaintWorld(const host::Camera& camera, host::ScreenPainter& painter) override;

private:
    host::Engine& engine_;
};

}  // namespace app
