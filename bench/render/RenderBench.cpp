// One 1280 x 720 frame with 300 scaled sprites (four textures, three orders in layer, spread in
// depth, so they batch poorly) and 50 UI elements (40 images, 10 texts) through
// the whole frame (engine tick with drawing, the UI layout, showing the picture), on the
// offscreen OpenGL renderer and on the software renderer. Each measured frame ends by reading
// one pixel back, so the device has really finished drawing it ("Time" is that wall time; "CPU"
// is the game thread's share, the rest is the GL driver's rasteriser threads). Goal: under 3 ms
// on OpenGL.
#include <benchmark/benchmark.h>

#include <string>

#include "app/UiPainter.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Camera.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"
#include "host/render/Window.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"

using namespace host;
using app::UiPainter;

namespace {

std::shared_ptr<Texture> Pattern(int seed) {
    auto t = Texture::Make(128, 128, Color::Clear());
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float dx = static_cast<float>(x) - 64, dy = static_cast<float>(y) - 64;
            bool inside = dx * dx + dy * dy < 60 * 60;
            float stripe = ((x / 8 + y / 8 + seed) % 2) ? 0.9f : 0.6f;
            t->SetPixel(x, y, inside ? Color{stripe, 0.3f + 0.15f * static_cast<float>(seed), 0.5f, 1} : Color::Clear());
        }
    return t;
}

void Frame(benchmark::State& state, bool software) {
    Log::SetConsole(false);
    Engine engine;
    Screen::SetSize(1280, 720);
    WindowOptions o;
    o.headless = true;
    o.software = software;
    o.width = 1280;
    o.height = 720;
    Window& window = engine.Service<Window>();
    if (!window.Open(o)) {
        state.SkipWithError("no drawing device");
        return;
    }
    Drawer& drawer = engine.Service<Drawer>();
    drawer.drawEveryFrame = true;
    UiPainter::Install();

    SceneObject* cam = SceneObject::Create("Camera");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;

    Random::Seed(3);
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 4; ++i) sprites.push_back(Sprite::Make(Pattern(i), 100));
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = SceneObject::Create("sprite" + std::to_string(i));
        o->transform().SetPosition({Random::Range(-8.5f, 8.5f), Random::Range(-4.5f, 4.5f), Random::Range(-1.0f, 1.0f)});
        float s = Random::Range(0.4f, 1.4f);
        o->transform().SetLocalScale({s, s, 1});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = sprites[static_cast<size_t>(i % 4)];
        r->sortingOrder = Random::Range(0, 3);
    }

    SceneObject* canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = SceneObject::Create("ui" + std::to_string(i));
        o->transform().SetParent(&canvasObject->transform(), false);
        auto* rect = o->AddComponent<UiRect>();
        rect->anchoredPosition = {Random::Range(-860.0f, 860.0f), Random::Range(-480.0f, 480.0f)};
        if (i % 5 == 4) {
            rect->sizeDelta = {360, 60};
            auto* t = o->AddComponent<UiText>();
            t->text = "Label " + std::to_string(i);
            t->fontSize = 40;
        } else {
            rect->sizeDelta = {120, 120};
            auto* img = o->AddComponent<UiImage>();
            img->sprite = sprites[static_cast<size_t>(i % 4)];
            img->color = Color{1, 1, 1, 0.85f};
        }
    }
    RenderTarget* none = nullptr;
    for (int i = 0; i < 10; ++i) engine.Tick(1.0f / 60.0f);  // device copies and text pictures made

    for (auto _ : state) {
        engine.Tick(1.0f / 60.0f);
        window.Present();
        auto pixel = drawer.ReadPixels(none, 0, 0, 1, 1);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["draw_calls"] = drawer.lastDrawCalls();
    state.counters["triangles"] = drawer.lastTriangles();
    state.counters["filled_pixels"] = drawer.lastFilledPixels();
    state.SetLabel(window.rendererName());
}

void BM_Frame1280x720_300Sprites_50Ui_OpenGL(benchmark::State& state) { Frame(state, false); }
void BM_Frame1280x720_300Sprites_50Ui_Software(benchmark::State& state) { Frame(state, true); }

BENCHMARK(BM_Frame1280x720_300Sprites_50Ui_OpenGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Frame1280x720_300Sprites_50Ui_Software)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
