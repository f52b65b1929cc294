/*
 * Plays a clip at this object's position when the BreakableBody beside it reports its demolition,
 * and optionally when the component is disabled. The listener is held only between OnEnable and
 * OnDisable, and _fired links the two triggers.
 */
#include "game/audio/DemolitionSfx.h"

#include "game/audio/SfxHub.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(DemolitionSfx, 0) {
    t.Field("clip", &DemolitionSfx::clip);
    t.Field("volume", &DemolitionSfx::volume);
    t.Field("sfx3D", &DemolitionSfx::sfx3D);
    t.Field("maxDistance", &DemolitionSfx::maxDistance);
    t.Field("outputGroup", &DemolitionSfx::outputGroup);
    t.Field("playOnce", &DemolitionSfx::playOnce);
    t.Field("alsoOnDisable", &DemolitionSfx::alsoOnDisable);
    t.Field("body", &DemolitionSfx::_body);
    t.Field("fired", &DemolitionSfx::_fired);
}

void DemolitionSfx::OnCreate() {
    _body = GetComponent<BreakableBody>();
    // Without a body no listener is added, and only the disable sound can still play.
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
    // Set even when playOnce is off: repeated demolitions still sound then, but a later disable
    // stays silent.
    _fired = true;
}

// The reason passed in is ignored, so both triggers sound alike.
void DemolitionSfx::FireSfx(const std::string&) {
    if (!clip || !Engine::Exists()) return;
    SfxHub::PlayAt(clip, transform().position(), volume, sfx3D, maxDistance, outputGroup, 1.0f);
}

}  // namespace game
