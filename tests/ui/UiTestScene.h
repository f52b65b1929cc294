// Small UI scenes for the tests: a 1920 x 1080 screen, canvases and images by name.
#pragma once

#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/input/Input.h"
#include "host/render/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"

namespace uitest {

struct UiScene {
    host::Engine engine;
    UiScene() { host::Screen::SetSize(1920, 1080); }

    host::Canvas* MakeCanvas(const std::string& name, int sortOrder, bool receiver = true,
                             host::CanvasRenderMode mode = host::CanvasRenderMode::ScreenOverlay);
    // A UI object under `parent` anchored at the parent's centre.
    host::UiRect* MakeRect(host::SceneObject* parent, const std::string& name, host::Vector2 pos = {},
                           host::Vector2 size = {100, 100});
    host::UiImage* MakeImage(host::SceneObject* parent, const std::string& name, host::Vector2 pos = {},
                             host::Vector2 size = {100, 100});
    // Names of the objects hit at a screen point, topmost first.
    std::vector<std::string> HitNames(host::Vector2 screen);
    host::Input& input() { return engine.Service<host::Input>(); }
    void Frame() { engine.Tick(1.0f / 60.0f); }
};

}  // namespace uitest
