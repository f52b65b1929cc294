#include "game/audio/SfxHub.h"

#include <algorithm>

#include "game/settings/StartupOrder.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/data/SceneLoader.h"

namespace game {

using namespace host;

namespace {

Ref<SfxHub>& InstanceRef() {
    static Ref<SfxHub> inst;
    return inst;
}

constexpr float kMinDistance = 0.5f;
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 3.0f;

}  // namespace

HOST_REGISTER_COMPONENT(SfxHub, 0) {
    HOST_FIELD(t, _pool);
    HOST_FIELD(t, _defaultGroup);
    t.Static("_inst", &InstanceRef());
}

// The hub exists before the first scene is loaded.
HOST_STARTUP_HOOK(SfxHubInstall, startup_order::kSoundHub) { SfxHub::Install(); }

SfxHub* SfxHub::Instance() { return InstanceRef().Get(); }

void SfxHub::Install() {
    if (InstanceRef()) return;
    SceneObject* o = SceneObject::Create("SFX_Hub");
    Engine::Current().MarkPersistent(*o);
    InstanceRef() = o->AddComponent<SfxHub>();
}

void SfxHub::SetDefaultGroup(std::shared_ptr<MixerGroup> grp) {
    Install();
    if (SfxHub* hub = Instance()) hub->_defaultGroup = std::move(grp);
}

void SfxHub::PlayAt(std::shared_ptr<AudioClip> clip, Vector3 pos, float volume01, bool spatial3D, float maxDistance,
                    std::shared_ptr<MixerGroup> group, float pitch) {
    Install();
    if (SfxHub* hub = Instance())
        hub->PlayInternal(std::move(clip), pos, volume01, spatial3D, maxDistance, std::move(group), pitch);
}

AudioSource* SfxHub::TakeSource() {
    // The oldest idle source that still exists.
    while (!_pool.empty()) {
        AudioSource* s = _pool.front().Get();
        _pool.erase(_pool.begin());
        if (s) return s;
    }
    SceneObject* holder = SceneObject::Create("SFX_Source");
    holder->transform().SetParent(&transform(), false);
    auto* s = holder->AddComponent<AudioSource>();
    s->SetPlayOnCreation(false);
    ++_made;
    return s;
}

void SfxHub::PlayInternal(std::shared_ptr<AudioClip> clip, Vector3 pos, float volume01, bool spatial3D,
                          float maxDistance, std::shared_ptr<MixerGroup> group, float pitch) {
    // 1. No clip, no sound.
    if (!clip) return;
    // 2. An idle source, or a new one.
    AudioSource* src = TakeSource();
    // 3. At the point asked for.
    src->transform().SetPosition(pos);
    // 4. The group asked for, else the default one.
    src->SetOutputGroup(group ? std::move(group) : _defaultGroup);
    // 5. Positioned or flat.
    src->SetSpatialBlend(spatial3D ? 1.0f : 0.0f);
    if (spatial3D) {
        src->SetRollOff(RollOff::Linear);
        src->SetMinDistance(kMinDistance);
        src->SetMaxDistance(maxDistance);
    }
    // 6. Level and pitch within their ranges.
    src->SetVolume(Clamp01(volume01));
    src->SetPitch(Clamp(pitch, kMinPitch, kMaxPitch));
    // 7. A fresh start: the one-shot's scale is the source's volume, so it is heard at the
    //    volume squared.
    src->Stop();
    src->SetClip(nullptr);
    src->PlayOneShot(clip, src->volume());
    // 8. Back to the pool once the clip has had time to end.
    StartRoutine(ReturnToPool(src, clip->length() / std::max(src->pitch(), 0.01f)));
}

Routine SfxHub::ReturnToPool(Ref<AudioSource> src, float t) {
    co_await WaitSeconds(t);
    if (src) _pool.push_back(src);
}

}  // namespace game
