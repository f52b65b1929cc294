// A pinhole of a pair that the player threads. While the player is in the thread state, a click
// on a pinhole picks it (its light group lights up, an optional guide line follows the pointer);
// a click on its partner completes the pair: the thread is shown, the invisible walls are
// removed and, by default, both pinholes fade away and the player icons fade in.
//
// Nothing is signalled: readers poll `isConnected` of a pinhole and its pair every frame.
//
// How clicks arrive. A pointer release reaches a pinhole through three routes: the release of a
// press that began on its own collider (the host's collider presses, also for touches), the
// router host's ray casts under the pointer (3D ray, 2D point query, UI ray cast), and
// ClickUIObject or HandleClick (a UI button bound to either, also by name). Several routes can
// carry the same release in one frame, so each pinhole takes at most one click per frame:
// HandleClick remembers the frame of the click it handled and ignores the others.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/SceneObject.h"
#include "host/render/LineRenderer.h"
#include "host/render/Material.h"

namespace game {

class FadeIn;

class Pinhole : public host::Component {
    HOST_COMPONENT(Pinhole, host::Component)

    host::Ref<Pinhole> pair;
    host::Ref<host::SceneObject> thread;
    host::Ref<host::SceneObject> lightObject;
    bool shouldDrawLine = false;
    std::shared_ptr<host::Material> lineMaterial;
    float threadWidth = 0.3f;
    host::Ref<host::Transform> pinholeCenter;
    host::Ref<host::SceneObject> playerIcon;
    host::Ref<host::SceneObject> invisibleWall;
    bool destroyAfterConnect = true;
    std::string lightGroup = "DefaultGroup";
    std::string pinholeLayerName = "Pinhole";
    std::shared_ptr<host::AudioClip> clickClip;
    float clickVolume = 1.0f;
    float clickDelay = 0.0f;
    host::Ref<host::AudioSource> audioSource;
    bool isConnected = false;
    bool canClick = true;

    // The one pinhole whose per-frame step routes pointer releases by ray casts.
    static Pinhole* s_RouterHost();
    static void SetRouterHost(Pinhole* p);

    // The click on this pinhole; the first one of a frame is handled, the rest ignored.
    void HandleClick();
    void ClickUIObject();
    void DestroyLine();
    void SetGroupLight(bool on);
    void SafeRemoveWalls();
    static void DisableBlocking(host::SceneObject* target);
    static void StopGlowsAndAnim(host::SceneObject* root);
    static bool IsAlive(const host::SceneObject* obj);

    host::Routine PlayClickSfx();
    host::Routine ShowPlayerIcon();
    host::Routine FadeOutOne(host::Ref<FadeIn> f, host::Ref<host::SceneObject> target);
    host::Routine FadeOutLine(host::Ref<host::LineRenderer> line, float duration);

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnColliderPointerUp() override;

private:
    void RouteRelease();
    void Click();
    void EnsureLine();
    uint64_t lastClickFrame_ = UINT64_MAX;
    int _pinholeMask = -1;  // the layer mask of pinholeLayerName, or every layer
    host::Ref<host::LineRenderer> lr;  // the guide line
    // The road-rebuild component on the same object, if any; such a pinhole hands all its
    // behaviour to it.
    host::Ref<host::Component> _repeat;
};

}  // namespace game
