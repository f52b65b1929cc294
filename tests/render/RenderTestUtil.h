// A tiny scene helper for the drawing tests: an engine, a headless window of a small size and
// an orthographic camera looking down +z at the origin.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/core/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Drawer.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"
#include "host/render/Window.h"

namespace rendertest {

using namespace host;

struct Scene {
    explicit Scene(int width = 64, int height = 64, bool software = false) {
        Screen::SetSize(width, height);
        WindowOptions o;
        o.headless = true;
        o.software = software;
        o.width = width;
        o.height = height;
        opened = engine.Service<Window>().Open(o);
        SceneObject* c = SceneObject::Create("Camera");
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 1.0f;  // the view is 2 units high
        camera->backgroundColor = Color::Black();
    }

    // A sprite of `size` x `size` world units in a plain colour.
    SpriteRenderer* Square(const std::string& name, Vector3 position, float size, Color color) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Make(texture, 16.0f / size);
        r->color = color;
        return r;
    }

    // The picture as drawn into a target of the screen's size.
    std::shared_ptr<Texture> Picture() { return Capture::Screen(1); }

    Engine engine;
    bool opened = false;
    Camera* camera = nullptr;
    std::shared_ptr<Texture> texture = Texture::Make(16, 16, Color::White());
};

inline void ExpectColor(const Texture& image, int x, int y, Color expected, float tolerance = 0.02f) {
    Color c = image.GetPixel(x, y);
    EXPECT_NEAR(c.r, expected.r, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(c.g, expected.g, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(c.b, expected.b, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(c.a, expected.a, tolerance) << "at " << x << ", " << y;
}

}  // namespace rendertest
