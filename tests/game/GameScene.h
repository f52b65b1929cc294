// The scene of a game test: its engine, frames of the length every game test runs at, and the
// set-ups most of them need (a quiet console and the content with silent sound, a camera on the
// 1920 x 1080 screen, named layers, clicks through the pointer). A test's own scene derives from
// it and builds its objects; what the scene changed of the process (console, layers) is put back
// when it ends.
#pragma once

#include <initializer_list>
#include <utility>

#include "host/audio/AudioSystem.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/input/Input.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"

namespace gametest {

// One frame of the game tests: 60 frames a second.
constexpr float kFrame = 1.0f / 60.0f;

class GameScene {
public:
    GameScene() = default;
    ~GameScene() {
        if (quiet_) host::Log::SetConsole(true);
        if (layersNamed_) host::Layers::Reset();
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    void Frame(int n = 1) { engine.RunFrames(n, kFrame); }
    void Frames(int n) { engine.RunFrames(n, kFrame); }

    // No console output while the scene lives.
    void Quiet() {
        host::Log::SetConsole(false);
        quiet_ = true;
    }
    // Quiet, assets from the content folders, sound to the silent loopback output.
    void UseContent() {
        Quiet();
        host::Assets::UseDefaultRoots();
        host::AudioSystem::SetPreferredOutput(host::AudioOutput::Loopback);
    }
    // The layers back at their defaults, then the given ones named; the defaults come back when
    // the scene ends.
    void NameLayers(std::initializer_list<std::pair<int, const char*>> names = {}) {
        host::Layers::Reset();
        for (const auto& [layer, name] : names) host::Layers::SetName(layer, name);
        layersNamed_ = true;
    }
    // A screen of 1920 x 1080 and a camera object "Camera" at `at` (looking along +z, at the x-y
    // plane from the default place).
    host::Camera* AddCamera(bool main, host::Vector3 at = {0, 0, -10}) {
        host::Screen::SetSize(1920, 1080);
        host::SceneObject* o = host::SceneObject::Create("Camera");
        o->transform().SetPosition(at);
        camera = o->AddComponent<host::Camera>();
        if (main) camera->main = true;
        return camera;
    }
    // Where a world point shows on the screen through the scene's camera.
    host::Vector2 ScreenOf(host::Vector3 world) const {
        const host::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The pointer moves to a screen point, presses and releases there: two frames.
    void ClickAt(host::Vector2 screen) {
        host::Input& in = host::Input::Get();
        in.PointerMove(screen);
        in.PointerDown(0);
        Frame();
        in.PointerUp(0);
        Frame();
    }

    host::Engine engine;
    host::Camera* camera = nullptr;  // the one AddCamera made

private:
    bool quiet_ = false;
    bool layersNamed_ = false;
};

}  // namespace gametest
