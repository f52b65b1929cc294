/*
 * Ties a breakable body's demolition event to a one-shot played through SfxHub. OnCreate looks the
 * body up, OnEnable subscribes to its event and OnDisable unsubscribes, so a demolition is heard
 * only while this component is enabled. OnDemolished decides whether to play, and FireSfx does the
 * playing.
 */
#include "game/audio/DemolitionSfx.h"

#include "game/audio/SfxHub.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(DemolitionSfx, 0) {
    HOST_FIELD(t, clip);
    HOST_FIELD(t, volume);
    HOST_FIELD(t, sfx3D);
    HOST_FIELD(t, maxDistance);
    HOST_FIELD(t, outputGroup);
    HOST_FIELD(t, playOnce);
    HOST_FIELD(t, alsoOnDisable);
    t.Field("body", &DemolitionSfx::_body);
    t.Field("fired", &DemolitionSfx::_fired);
}

void DemolitionSfx::OnCreate() {
    _body = GetComponent<BreakableBody>();
    if (!_body) Log::Error("[DemolitionSfx] 缺少 FractureBody");
}

void DemolitionSfx::OnEnable() {
    if (BreakableBody* b = _body.Get())
        _listener = b->onDemolished.Add([this](BreakableBody& body) { OnDemolished(body); }, this);
}

void DemolitionSfx::OnDisable() {
    if (BreakableBody* b = _body.Get()) b->onDemolished.Remove(_listener);
    _listener = 0;
    // Fired on the way out, without counting as the demolition's sound.
    if (alsoOnDisable && !_fired) FireSfx("disable");
}

void DemolitionSfx::OnDemolished(BreakableBody&) {
    if (playOnce && _fired) return;
    FireSfx("demolished");
    // Set even when FireSfx returned early for want of a clip, so with playOnce that demolition
    // still uses up the one sound.
    _fired = true;
}

void DemolitionSfx::FireSfx(const std::string&) {
    if (!clip || !Engine::Exists()) return;
    SfxHub::PlayAt(clip, transform().position(), volume, sfx3D, maxDistance, outputGroup, 1.0f);
}

}  // namespace game
