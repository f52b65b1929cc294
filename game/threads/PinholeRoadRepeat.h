// The road-rebuild pinhole: the pinhole of levels in which one thread is carried from pair to
// pair. In the thread state the player arms one pinhole, then clicks its partner, and a fresh copy
// of the pair's thread is built from the "_backup" copy made on creation. Only one such thread
// exists in the whole game: threading another pair removes the previous one. A watcher on every
// rebuilt thread (PinholeThreadSentinel) resets its pair when the thread is cut (deactivated or
// destroyed), so that the pair can be threaded again.
//
// Modes. Reconnect mode (the default): arm, connect, cut and reconnect, again and again. One-shot
// mode (`allowReconnect` off, or a PinholeWithUI on the same object) behaves like the plain
// pinhole: toggle, and complete once when both of the pair are connected.
//
// Published state, polled like the plain pinhole's: `isConnected` on both of a connected pair and
// an active thread object carrying the authored thread's name; in addition the static
// CurrentThread with the events OnThreadSpawned and OnThreadCleared.
//
// Clicks arrive only through the router host (the first road pinhole to initialise): on a release
// of pointer button 0 it routes the click under the pointer (UI ray cast, 3D ray with triggers,
// 2D point query) and then drops routed clicks for CLICK_DEBOUNCE seconds of unscaled time.
//
// The statics are plain process-wide values (references read empty once their target is gone).
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/SceneObject.h"
#include "host/render/LineRenderer.h"
#include "host/render/Material.h"

namespace game {

class PinholeRoadRepeat : public host::Component {
    HOST_COMPONENT(PinholeRoadRepeat, host::Component)

    host::Ref<PinholeRoadRepeat> pair;
    host::Ref<host::SceneObject> thread;
    host::Ref<host::SceneObject> lightObject;
    bool shouldDrawLine = true;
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
    bool allowReconnect = true;
    bool inheritFromPinhole = true;

    static host::Ref<PinholeRoadRepeat> s_RouterHost;
    static int s_PinholeMask;
    static host::Ref<PinholeRoadRepeat> s_Armed;
    static host::Ref<host::SceneObject> s_ActiveThread;
    static host::Ref<PinholeRoadRepeat> s_ActiveOwner;
    static constexpr float CLICK_DEBOUNCE = 0.12f;
    static float s_BlockClickUntil;
    static host::Event<host::SceneObject*> OnThreadSpawned;
    static host::Event<> OnThreadCleared;

    bool isConnected = false;
    bool canClick = true;

    // The one rebuilt thread that exists (s_ActiveThread), or null.
    static host::SceneObject* CurrentThread();
    // A fresh process: every static back to the value it starts with (tests run many engines in
    // one process; the unscaled time of each starts again at 0).
    static void ResetStatics();

    bool OneShotMode() const;
    // This pinhole and its pair are connected and this pinhole's thread is active.
    bool RouteCompleted() const;
    void ClearGlobalRoute();
    static void NotifyThreadCut(host::SceneObject* maybeThread);
    void ResetAfterCut();
    void HandleClick();
    void DestroyLine();
    void SetGroupLightImmediate(bool on);
    // Routes a click at a screen position to the road pinhole under it; true when one took it.
    static bool TryRouteClick(host::Vector2 screenPosition);

    void OnCreate() override;
    void OnEnable() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void InheritFromPinhole();
    void InitOnceForRuntime();
    void Arm();
    void Disarm();
    void MarkBothConnected();
    void BuildOrRecreateThread_Reconnect();
    void ShowGuideLine();
    void HideGuideLine();
    void BothGroupLights(bool on);
    void RemoveWalls();
    void OneShotToggle();
    void OneShotFinalize();
    host::Routine CoClickSfx();

    host::Ref<host::LineRenderer> lr;  // the guide line
    host::Ref<host::SceneObject> _threadBackup;
    host::Ref<host::Transform> _threadParent;
    host::Vector3 _threadLocalPos{};
    host::Quaternion _threadLocalRot{};
    host::Vector3 _threadLocalScale{1, 1, 1};
    bool _inited = false;
    bool _didInheritOnce = false;
};

// Put on every rebuilt thread: when the thread is disabled or destroyed (cut), it makes its
// owner's pair clickable again and, while the thread is still the active one, resets the pair.
// It reports once.
class PinholeThreadSentinel : public host::Component {
    HOST_COMPONENT(PinholeThreadSentinel, host::Component)

    PinholeRoadRepeat* Owner() const { return _owner.Get(); }
    void BindOwner(PinholeRoadRepeat* owner) { _owner = owner; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    void Report();
    host::Ref<PinholeRoadRepeat> _owner;
    bool _notified = false;
};

}  // namespace game
