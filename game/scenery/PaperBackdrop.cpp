#include "game/scenery/PaperBackdrop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/render/Camera.h"
#include "host/render/Sprite.h"
#include "host/render/SpriteRenderer.h"

HOST_DEFINE_RECORD(game::BackdropLayer, "BackdropLayer") {
    using game::BackdropLayer;
    HOST_FIELD(r, sprite);
    HOST_FIELD(r, depth);
    HOST_FIELD(r, scale);
    HOST_FIELD(r, y);
    HOST_FIELD(r, color);
    HOST_FIELD(r, sortingOrder);
}

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PaperBackdrop, 0) {
    HOST_FIELD(t, fromX);
    HOST_FIELD(t, toX);
    HOST_FIELD(t, widestAspect);
    HOST_FIELD(t, layers);
}

namespace {

// A tile count far beyond any level: a broken scale or span is reported instead of building it.
constexpr int kMostTilesPerLayer = 400;
// Camera placement assumed when a scene has no main camera (the levels' own values).
constexpr float kDefaultDistance = 7.0f;
constexpr float kDefaultFieldOfView = 60.0f;

}  // namespace

float PaperBackdrop::HalfWidthSeen(float depth, float distance, float fovDegrees, float aspect) {
    const float halfHeight = (depth + distance) * std::tan(fovDegrees * 0.5f * kDeg2Rad);
    return halfHeight * aspect;
}

void PaperBackdrop::OnBeforeFirstFrame() {
    if (built_) return;
    built_ = true;
    if (!(toX > fromX)) {
        if (!layers.empty()) Log::Warning("[PaperBackdrop] " + object().name() + ": toX must lie right of fromX");
        return;
    }
    // 1. Where the camera stands: its distance in front of the plane and its lens.
    float distance = kDefaultDistance, fov = kDefaultFieldOfView;
    if (const Camera* camera = Camera::Main(); camera && !camera->orthographic) {
        distance = std::max(0.0f, -camera->transform().position().z);
        fov = camera->fieldOfView;
    }
    // 2. One strip of tiles per layer.
    for (size_t i = 0; i < layers.size(); ++i) BuildLayer(layers[i], static_cast<int>(i), distance, fov);
}

void PaperBackdrop::BuildLayer(const BackdropLayer& layer, int index, float distance, float fovDegrees) {
    const std::string where = "[PaperBackdrop] " + object().name() + " layer " + std::to_string(index);
    if (!layer.sprite) {
        Log::Warning(where + ": no sprite");
        return;
    }
    const float tileWidth = layer.sprite->worldSize().x * layer.scale;
    if (!(tileWidth > 0.0f) || !(layer.depth > -distance)) {
        Log::Warning(where + ": needs a positive scale and a depth behind the camera");
        return;
    }
    // The strip covers the walkable span plus what the camera sees beyond it at this depth.
    const float margin = HalfWidthSeen(layer.depth, distance, fovDegrees, widestAspect);
    const float left = fromX - margin, right = toX + margin;
    const int tiles = static_cast<int>(std::ceil((right - left) / tileWidth));
    if (tiles > kMostTilesPerLayer) {
        Log::Warning(where + ": would need " + std::to_string(tiles) + " tiles; scale it up");
        return;
    }
    SceneObject* strip = SceneObject::Create("Layer" + std::to_string(index), object().scene());
    strip->transform().SetParent(&transform(), false);
    strip->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    for (int t = 0; t < tiles; ++t) {
        SceneObject* tile = SceneObject::Create("Tile" + std::to_string(t), object().scene());
        tile->transform().SetParent(&strip->transform(), false);
        tile->transform().SetPosition({left + (t + 0.5f) * tileWidth, layer.y, layer.depth});
        tile->transform().SetLocalScale({layer.scale, layer.scale, 1.0f});
        auto* renderer = tile->AddComponent<SpriteRenderer>();
        renderer->sprite = layer.sprite;
        renderer->color = layer.color;
        renderer->flipX = (t % 2) == 1;  // mirrored neighbours: edges of equal height meet
        renderer->sortingOrder = layer.sortingOrder;
    }
}

}  // namespace game
