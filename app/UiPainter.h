// Draws the UI layer: every canvas from the UI system's draw lists (camera and world canvases
// in the views of the cameras that see them, overlays on top of everything by sort order),
// with canvas-group alpha and masks, images and texts; and the world texts in every camera's
// view.
#pragma once

#include "host/core/Engine.h"
#include "host/render/Drawer.h"

namespace host {

class UiPainter final : public Subsystem, public ScreenLayer {
public:
    explicit UiPainter(Engine& engine);
    ~UiPainter() override;
    // Joins the current engine's drawer (made on first use).
    static UiPainter& Install() { return Engine::Current().Service<UiPainter>(); }

    void PaintScreen(ScreenPainter& painter) override;
    void PaintWorld(const Camera& camera, ScreenPainter& painter) override;

private:
    Engine& engine_;
};

}  // namespace host
