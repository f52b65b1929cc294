/*
 * Links pinhole pairs with a thread, in one of two modes. In reconnect mode a first click arms a
 * pinhole and a click on its partner builds a fresh thread from an inactive backup; the current
 * thread is shared through statics, and cutting it frees its pair for another go. In one-shot mode
 * clicks toggle each pinhole and the completed pair shows its own thread. One router host picks
 * for pointer releases and calls HandleClick. A sentinel on the built thread reports its disabling
 * or destruction, which leads to ResetAfterCut while that thread is current.
 */
#include "game/threads/PinholeRoadRepeat.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "game/player/PlayerController.h"
#include "game/threads/Pinhole.h"
#include "game/threads/PinholeWithUI.h"
#include "game/threads/PointerPick.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/data/Clone.h"
#include "host/input/Input.h"
#include "host/physics/RigidBody.h"
#include "host/physics/RigidBody2D.h"
#include "host/render/Camera.h"

namespace game {

using namespace host;

namespace {
constexpr int kLineSortingOrder = 6;
constexpr std::string_view kBackupSuffix = "_backup";

PlayerController* FindPlayer() {
    if (PlayerController* p = FindFirst<PlayerController>()) return p;
    if (SceneObject* tagged = FindWithTag("Player")) return tagged->GetComponent<PlayerController>();
    return nullptr;
}

bool IsAlive(const SceneObject* obj) { return obj != nullptr && !obj->destroyPending(); }

// An unknown layer name gives -1, all bits set, which widens the pick to every layer; layer 3
// gives 1 << 3 = 8.
int MaskOfLayer(const std::string& layerName) {
    const int layer = Layers::FromName(layerName);
    return layer >= 0 ? static_cast<int>(1u << layer) : -1;
}
}  // namespace

// State shared by all pinholes: whichever pair they belong to, at most one of them is armed and
// one built thread is current at a time.
Ref<PinholeRoadRepeat> PinholeRoadRepeat::s_RouterHost;
int PinholeRoadRepeat::s_PinholeMask = -1;
Ref<PinholeRoadRepeat> PinholeRoadRepeat::s_Armed;
Ref<SceneObject> PinholeRoadRepeat::s_ActiveThread;
Ref<PinholeRoadRepeat> PinholeRoadRepeat::s_ActiveOwner;
float PinholeRoadRepeat::s_BlockClickUntil = 0.0f;
Event<SceneObject*> PinholeRoadRepeat::OnThreadSpawned;
Event<> PinholeRoadRepeat::OnThreadCleared;

HOST_REGISTER_COMPONENT(PinholeRoadRepeat, 0) {
    HOST_FIELD(t, pair);
    HOST_FIELD(t, thread);
    HOST_FIELD(t, lightObject);
    HOST_FIELD(t, shouldDrawLine);
    HOST_FIELD(t, lineMaterial);
    HOST_FIELD(t, threadWidth);
    t.Field("pinholdeCenter", &PinholeRoadRepeat::pinholeCenter);
    HOST_FIELD(t, playerIcon);
    HOST_FIELD(t, invisibleWall);
    HOST_FIELD(t, destroyAfterConnect);
    HOST_FIELD(t, lightGroup);
    HOST_FIELD(t, pinholeLayerName);
    HOST_FIELD(t, clickClip);
    HOST_FIELD(t, clickVolume);
    HOST_FIELD(t, clickDelay);
    HOST_FIELD(t, audioSource);
    HOST_FIELD(t, allowReconnect);
    HOST_FIELD(t, inheritFromPinhole);
    HOST_FIELD(t, isConnected);
    HOST_FIELD(t, canClick);
    HOST_FIELD(t, lr);
    HOST_FIELD(t, _threadBackup);
    HOST_FIELD(t, _threadParent);
    HOST_FIELD(t, _threadLocalPos);
    HOST_FIELD(t, _threadLocalRot);
    HOST_FIELD(t, _threadLocalScale);
    HOST_FIELD(t, _inited);
    HOST_FIELD(t, _didInheritOnce);
    t.Static("s_RouterHost", &PinholeRoadRepeat::s_RouterHost);
    t.Static("s_PinholeMask", &PinholeRoadRepeat::s_PinholeMask);
    t.Static("s_Armed", &PinholeRoadRepeat::s_Armed);
    t.Static("s_ActiveThread", &PinholeRoadRepeat::s_ActiveThread);
    t.Static("s_ActiveOwner", &PinholeRoadRepeat::s_ActiveOwner);
    t.Static("CLICK_DEBOUNCE", &PinholeRoadRepeat::CLICK_DEBOUNCE);
    t.Static("s_BlockClickUntil", &PinholeRoadRepeat::s_BlockClickUntil);
    t.StaticEvent("OnThreadSpawned");
    t.StaticEvent("OnThreadCleared");
    t.Operation("ClearGlobalRoute", &PinholeRoadRepeat::ClearGlobalRoute);
    t.Operation("ResetAfterCut", &PinholeRoadRepeat::ResetAfterCut);
    t.Operation("HandleClick", &PinholeRoadRepeat::HandleClick);
    t.Operation("DestoryLine", &PinholeRoadRepeat::DestroyLine);
    t.Operation("SetGroupLightImmediate", &PinholeRoadRepeat::SetGroupLightImmediate);
}

HOST_REGISTER_COMPONENT(PinholeThreadSentinel, 0) {
    t.Field("Owner", &PinholeThreadSentinel::_owner);
    HOST_FIELD(t, _notified);
}

// Null while no built thread is current. The one-shot path does not set it, so its threads do not
// show up here.
SceneObject* PinholeRoadRepeat::CurrentThread() { return s_ActiveThread.Get(); }

// Clears the listeners along with the state, so whoever listens to the two events has to subscribe
// again afterwards.
void PinholeRoadRepeat::ResetStatics() {
    s_RouterHost = nullptr;
    s_PinholeMask = -1;
    s_Armed = nullptr;
    s_ActiveThread = nullptr;
    s_ActiveOwner = nullptr;
    s_BlockClickUntil = 0.0f;
    OnThreadSpawned.Clear();
    OnThreadCleared.Clear();
}

// Worked out on every call from the flag and from whether a PinholeWithUI sits on the object. The
// backup is made only in OnCreate, so a pinhole that starts in one-shot mode and is switched later
// has no thread to rebuild from.
bool PinholeRoadRepeat::OneShotMode() const { return !allowReconnect || GetComponent<PinholeWithUI>() != nullptr; }

// Two connected pinholes are not enough: the thread must exist, not be queued for destruction, and
// be active up through its parents.
bool PinholeRoadRepeat::RouteCompleted() const {
    const PinholeRoadRepeat* partner = pair.Get();
    const SceneObject* t = thread.Get();
    return isConnected && partner && partner->isConnected && IsAlive(t) && t->activeInHierarchy();
}

// ---- lifecycle -------------------------------------------------------------------------------------

void PinholeRoadRepeat::OnCreate() {
    // 1. Settings from a plain pinhole on the same object, once.
    if (inheritFromPinhole && !_didInheritOnce) {
        // Comes before the steps below because it may replace the layer name, the audio source and
        // the thread they work with.
        InheritFromPinhole();
        _didInheritOnce = true;
    }
    // 2. The pinhole's layer.
    const int layer = Layers::FromName(pinholeLayerName);
    if (layer >= 0 && layer != object().layer()) object().SetLayer(layer);
    // 3. The click sound's source.
    if (!audioSource) {
        AudioSource* src = GetComponent<AudioSource>();
        if (!src) {
            src = object().AddComponent<AudioSource>();
            src->SetPlayOnCreation(false);
        }
        audioSource = src;
    }
    // 4. Reconnect mode keeps an inactive copy of the thread as the template of rebuilt threads.
    //    The copy is made inside staging and deactivated before staging closes, so that its
    //    components never start.
    SceneObject* t = thread.Get();
    if (!OneShotMode() && IsAlive(t)) {
        // The pose relative to the parent is recorded now and put back on every rebuilt copy, so
        // each new thread hangs where the scene's thread hung.
        Transform& tt = t->transform();
        _threadParent = tt.parent();
        _threadLocalPos = tt.localPosition();
        _threadLocalRot = tt.localRotation();
        _threadLocalScale = tt.localScale();
        Engine& engine = Engine::Current();
        engine.BeginStaging();
        SceneObject* backup = Clone(*t, _threadParent.Get());
        backup->SetName(t->name() + std::string(kBackupSuffix));
        backup->transform().SetLocalPosition(_threadLocalPos);
        backup->transform().SetLocalRotation(_threadLocalRot);
        backup->transform().SetLocalScale(_threadLocalScale);
        backup->SetActive(false);
        engine.EndStaging();
        _threadBackup = backup;
    }
}

// Object, material and clip settings replace this component's only when the pinhole has them, and
// numbers only when above zero: a pinhole width of 0.2 wins over 0.3 here, while a width of 0
// leaves 0.3. The two flags are combined with or, so a true on either side stays true. pair,
// lightObject and lightGroup keep this component's own values.
void PinholeRoadRepeat::InheritFromPinhole() {
    Pinhole* pin = GetComponent<Pinhole>();
    if (!pin) return;
    // The pinhole's fields are its own; they are read by name, a missing one counting as empty.
    if (auto* o = pin->ReadField<SceneObject*>("thread")) thread = o;
    shouldDrawLine = pin->ReadField<bool>("shouldDrawLine") || shouldDrawLine;
    if (auto m = pin->ReadField<std::shared_ptr<Material>>("lineMaterial")) lineMaterial = m;
    if (const float w = pin->ReadField<float>("threadWidth"); w > 0.0f) threadWidth = w;
    if (auto* c = pin->ReadField<Transform*>("pinholdeCenter")) pinholeCenter = c;
    if (auto* o = pin->ReadField<SceneObject*>("playerIcon")) playerIcon = o;
    if (auto* o = pin->ReadField<SceneObject*>("invisibleWall")) invisibleWall = o;
    destroyAfterConnect = pin->ReadField<bool>("destroyAfterConnect") || destroyAfterConnect;
    if (auto name = pin->ReadField<std::string>("pinholeLayerName"); !name.empty()) pinholeLayerName = std::move(name);
    if (auto clip = pin->ReadField<std::shared_ptr<AudioClip>>("clickClip")) clickClip = clip;
    if (const float v = pin->ReadField<float>("clickVolume"); v > 0.0f) clickVolume = v;
    if (const float d = pin->ReadField<float>("clickDelay"); d > 0.0f) clickDelay = d;
    if (auto* src = pin->ReadField<AudioSource*>("audioSource")) audioSource = src;
}

void PinholeRoadRepeat::InitOnceForRuntime() {
    if (_inited) return;
    _inited = true;
    // The mask is one for the whole game and each pinhole writes it as it initialises, so it suits
    // them all as long as they name the same layer.
    s_PinholeMask = MaskOfLayer(pinholeLayerName);
    if (!s_RouterHost) s_RouterHost = this;
    if (Transform* child = transform().Find("DirectionLine")) {
        if (child->parent() == &transform()) {
            if (auto* line = child->object().GetComponent<LineRenderer>()) {
                lr = line;
                line->SetEnabled(false);
            }
        }
    }
}

// In reconnect mode the scene's thread is only a model, already copied in OnCreate, and stays
// hidden until a build replaces it. The host place is claimed here again because OnDisable gives
// it up and InitOnceForRuntime does its work just once.
void PinholeRoadRepeat::OnEnable() {
    InitOnceForRuntime();
    if (!OneShotMode()) {
        if (SceneObject* t = thread.Get(); t && t->activeSelf()) t->SetActive(false);
    }
    BothGroupLights(false);
    if (!s_RouterHost) s_RouterHost = this;
}

// Repeats the hiding from OnEnable, so a thread or light switched on in between is off again when
// the first frame starts.
void PinholeRoadRepeat::OnBeforeFirstFrame() {
    InitOnceForRuntime();
    if (!OneShotMode()) {
        if (SceneObject* t = thread.Get(); t && t->activeSelf()) t->SetActive(false);
    }
    BothGroupLights(false);
}

// A disabled pinhole must not stay armed, or the next click on its partner would connect to it. It
// also gives up routing, since a host that gets no frame steps would keep the place from others.
void PinholeRoadRepeat::OnDisable() {
    if (s_Armed.Get() == this) s_Armed = nullptr;
    HideGuideLine();
    SetGroupLightImmediate(false);
    if (s_RouterHost.Get() == this) s_RouterHost = nullptr;
}

void PinholeRoadRepeat::OnDestroy() {
    if (s_Armed.Get() == this) s_Armed = nullptr;
    if (s_RouterHost.Get() == this) s_RouterHost = nullptr;
    if (s_ActiveOwner.Get() == this) {
        s_ActiveOwner = nullptr;
        // The thread itself stays; only the reference to it is dropped.
        if (IsAlive(s_ActiveThread.Get())) {
            s_ActiveThread = nullptr;
            OnThreadCleared.Raise();
        }
    }
}

// ---- every frame ----------------------------------------------------------------------------------

void PinholeRoadRepeat::OnFrame() {
    // 1. The enabled guide line's far end follows the pointer at the pinhole's depth.
    if (LineRenderer* line = lr.Get(); line && line->enabled()) {
        if (Camera* cam = Camera::Main()) line->SetPosition(1, PointerAtDepth(*cam, transform().position().z));
    }
    // 2. The router host routes a release, then drops routed clicks for a moment (real time, so
    //    that the debounce holds while the game is paused too).
    if (s_RouterHost.Get() != this || !Input::Get().GetButtonUp(0)) return;
    const float now = static_cast<float>(Time::UnscaledTime());
    // A block further ahead than one debounce was set on a clock that has since started again
    // (another engine in the same process): it no longer means anything.
    if (s_BlockClickUntil > now + CLICK_DEBOUNCE) s_BlockClickUntil = 0.0f;
    if (now < s_BlockClickUntil) return;
    TryRouteClick(Input::Get().pointerPosition());
    // The block starts after every routed release, whether or not a pinhole was hit. It holds back
    // only this route, not direct calls to HandleClick.
    s_BlockClickUntil = now + CLICK_DEBOUNCE;
}

bool PinholeRoadRepeat::TryRouteClick(Vector2 screen) {
    // The UI first, then the camera's ray through the position (trigger volumes included), then
    // the 2D query.
    const PickRule rule{PickOrder::UiFirst, LayerMask(static_cast<uint32_t>(s_PinholeMask)), QueryTriggers::Collide};
    PinholeRoadRepeat* p = PickUnderPointer<PinholeRoadRepeat>(screen, rule);
    if (p) p->HandleClick();
    return p != nullptr;
}

// ---- the click --------------------------------------------------------------------------------------

void PinholeRoadRepeat::HandleClick() {
    // 1. Only in the thread state, and only while clicks are accepted.
    if (!canClick) return;
    PlayerController* player = FindPlayer();
    if (!player || player->GetPlayerState() != PlayerState::Thread) return;
    // 2. The click sound.
    if (clickClip) StartRoutine(CoClickSfx());
    // 3. Reconnect mode: arm, disarm, or connect to the armed partner.
    if (!OneShotMode()) {
        // With A and B a pair: a click on A arms it, a second click on A disarms it, a click on B
        // instead connects the two, and a click on C of another pair disarms A and arms C.
        PinholeRoadRepeat* armed = s_Armed.Get();
        if (armed == this) {
            Disarm();
            return;
        }
        if (armed && armed == pair.Get()) {
            MarkBothConnected();
            BuildOrRecreateThread_Reconnect();
            s_ActiveOwner = this;
            s_Armed = nullptr;
            return;
        }
        if (armed) armed->Disarm();
        Arm();
        return;
    }
    // 4. One-shot mode: toggle, and complete once both are connected.
    OneShotToggle();
    // Clicking A and then B completes the pair on B; clicking A twice only switches it on and off
    // again.
    PinholeRoadRepeat* partner = pair.Get();
    if (isConnected && partner && partner->isConnected) {
        if (SceneObject* t = thread.Get()) t->SetActive(true);
        OneShotFinalize();
    }
}

Routine PinholeRoadRepeat::CoClickSfx() {
    if (clickDelay > 0.0f) co_await WaitSeconds(clickDelay);
    AudioSource* src = audioSource.Get();
    if (src && clickClip) src->PlayOneShot(clickClip, clickVolume);
}

// Takes the single armed place; HandleClick has already disarmed any other pinhole. isConnected
// means picked at this point, as no thread is built yet.
void PinholeRoadRepeat::Arm() {
    if (PinholeRoadRepeat* partner = pair.Get()) partner->HideGuideLine();
    isConnected = true;
    canClick = true;
    BothGroupLights(true);
    ShowGuideLine();
    s_Armed = this;
}

void PinholeRoadRepeat::Disarm() {
    isConnected = false;
    canClick = true;
    BothGroupLights(false);
    HideGuideLine();
    if (s_Armed.Get() == this) s_Armed = nullptr;
}

void PinholeRoadRepeat::MarkBothConnected() {
    PinholeRoadRepeat* partner = pair.Get();
    isConnected = true;
    if (partner) partner->isConnected = true;
    BothGroupLights(false);
    HideGuideLine();
    if (partner) partner->HideGuideLine();
}

// Replaces whatever thread is current with a new one for this pair. Old threads go first, and the
// statics are set before OnThreadSpawned is raised, so a listener that asks CurrentThread gets the
// new thread.
void PinholeRoadRepeat::BuildOrRecreateThread_Reconnect() {
    // 1. The one thread of the game moves here: the previous one goes.
    if (SceneObject* active = s_ActiveThread.Get(); IsAlive(active) && active != thread.Get()) {
        Destroy(active);
        s_ActiveThread = nullptr;
        OnThreadCleared.Raise();
    }
    // 2. This pair's own previous thread goes too.
    if (SceneObject* old = thread.Get()) {
        Destroy(old);
        thread = nullptr;
    }
    // 3. A fresh copy of the backup, held still, watched by a sentinel.
    if (SceneObject* backup = _threadBackup.Get(); IsAlive(backup)) {
        SceneObject* fresh = Clone(*backup, _threadParent.Get());
        // The copy takes the backup's name with every occurrence of the suffix removed:
        // Rope_backup gives Rope, and so does Rope_backup_backup.
        std::string name = backup->name();
        for (size_t at = name.find(kBackupSuffix); at != std::string::npos; at = name.find(kBackupSuffix))
            name.erase(at, kBackupSuffix.size());
        fresh->SetName(std::move(name));
        fresh->transform().SetLocalPosition(_threadLocalPos);
        fresh->transform().SetLocalRotation(_threadLocalRot);
        fresh->transform().SetLocalScale(_threadLocalScale);
        fresh->SetActive(true);
        // Gravity and leftover motion are taken away and every axis is frozen, so the new thread
        // hangs still until something else changes its body.
        if (auto* rb = fresh->GetComponent<RigidBody>()) {
            rb->SetUseGravity(false);
            rb->SetVelocity({});
            rb->SetAngularVelocity({});
            rb->SetConstraints(RigidBody::kFreezeAll);
        }
        if (auto* rb2 = fresh->GetComponent<RigidBody2D>()) {
            rb2->SetGravityScale(0.0f);
            rb2->SetVelocity({});
            rb2->SetAngularVelocity(0.0f);
            rb2->SetConstraints(RigidBody2D::kFreezeAll);
        }
        auto* sentinel = fresh->GetComponent<PinholeThreadSentinel>();
        if (!sentinel) sentinel = fresh->AddComponent<PinholeThreadSentinel>();
        sentinel->BindOwner(this);
        thread = fresh;
    } else {
        Log::Warning("[PinholeRoadRepeat] 缺少 thread 备份，无法重建。");
    }
    // 4. Publish the new thread.
    s_ActiveThread = thread;
    s_ActiveOwner = this;
    OnThreadSpawned.Raise(s_ActiveThread.Get());
    // 5. Guide lines, glowing thread and walls.
    if (PinholeRoadRepeat* partner = pair.Get()) partner->DestroyLine();
    if (PinholeWithUI* ui = GetComponent<PinholeWithUI>()) ui->DestroyGlowingThread();
    RemoveWalls();
    // 6. The threaded pair refuses clicks until its thread is cut or moves on.
    canClick = false;
    if (PinholeRoadRepeat* partner = pair.Get()) partner->canClick = false;
}

void PinholeRoadRepeat::ShowGuideLine() {
    if (shouldDrawLine) {
        // With the partner already connected this click completes the pair, so no guide line is
        // shown; the callers have lit the lights before.
        if (PinholeRoadRepeat* partner = pair.Get(); partner && partner->isConnected) return;
        if (!lr) {
            if (Transform* child = transform().Find("DirectionLine"); child && child->parent() == &transform())
                lr = child->object().GetComponent<LineRenderer>();
        }
        if (!lr) {
            SceneObject* obj = Engine::Current().CreateObject("DirectionLine", object().scene());
            obj->transform().SetParent(&transform(), true);
            LineRenderer* line = obj->AddComponent<LineRenderer>();
            // The points are world positions, so the pinhole's own transform must not be applied
            // to them although the line is its child.
            line->useWorldSpace = true;
            line->SetPositionCount(2);
            line->SetWidth(threadWidth, threadWidth);
            if (lineMaterial) line->SetSharedMaterial(lineMaterial);
            line->sortingLayer = "Default";
            line->sortingOrder = kLineSortingOrder;
            lr = line;
        }
        if (LineRenderer* line = lr.Get()) {
            line->SetEnabled(true);
            Transform* center = pinholeCenter.Get();
            const Vector3 start = center ? center->position() : transform().position();
            // Both ends start on the pinhole, so the line has no length until OnFrame moves the
            // far end, and it does not flash at its old place.
            line->SetPosition(0, start);
            line->SetPosition(1, start);
        }
    }
    BothGroupLights(true);
}

void PinholeRoadRepeat::HideGuideLine() {
    if (LineRenderer* line = lr.Get()) line->SetEnabled(false);
}

void PinholeRoadRepeat::SetGroupLightImmediate(bool on) {
    if (lightGroup.empty()) {
        if (SceneObject* light = lightObject.Get()) light->SetActive(on);
        return;
    }
    // Collected first: activating a light may create components, which the type index must not
    // see while it is being walked.
    static std::vector<Ref<PinholeRoadRepeat>> members;  // reused: no allocation per click once grown
    members.clear();
    Engine::Current().ForEachOfType(PinholeRoadRepeat::StaticType(), true, [&](Component* c) {
        auto* p = static_cast<PinholeRoadRepeat*>(c);
        if (p->lightGroup == lightGroup) members.push_back(p);
    });
    for (const Ref<PinholeRoadRepeat>& ref : members) {
        PinholeRoadRepeat* p = ref.Get();
        if (!p) continue;
        if (SceneObject* light = p->lightObject.Get(); IsAlive(light)) {
            light->SetActive(on);
        } else {
            p->lightObject = nullptr;
        }
    }
}

void PinholeRoadRepeat::BothGroupLights(bool on) {
    // The partner may belong to another group, so its group is switched too; when both share one,
    // the second call repeats the first with the same result.
    SetGroupLightImmediate(on);
    if (PinholeRoadRepeat* partner = pair.Get()) partner->SetGroupLightImmediate(on);
}

void PinholeRoadRepeat::RemoveWalls() {
    // Each wall's reference is dropped once the wall is disabled, so a later rebuild does not work
    // on the same wall again.
    if (SceneObject* wall = invisibleWall.Get()) {
        Pinhole::DisableBlocking(wall);
        invisibleWall = nullptr;
    }
    if (PinholeRoadRepeat* partner = pair.Get()) {
        if (SceneObject* wall = partner->invisibleWall.Get()) {
            Pinhole::DisableBlocking(wall);
            partner->invisibleWall = nullptr;
        }
    }
}

// With destroyAfterConnect this ends the whole pair: both icons are switched on at once, without a
// fade, and both pinholes are destroyed. The flag is read from the pinhole the call is made on,
// not from its partner.
void PinholeRoadRepeat::DestroyLine() {
    if (LineRenderer* line = lr.Get()) Destroy(&line->object());
    if (PinholeWithUI* ui = GetComponent<PinholeWithUI>()) ui->DestroyGlowingThread();
    if (!destroyAfterConnect) return;
    PinholeRoadRepeat* partner = pair.Get();
    if (partner) {
        if (SceneObject* icon = partner->playerIcon.Get()) icon->SetActive(true);
    }
    if (SceneObject* icon = playerIcon.Get()) icon->SetActive(true);
    Destroy(&object());
    if (partner) Destroy(&partner->object());
}

// ---- one-shot mode ------------------------------------------------------------------------------------

void PinholeRoadRepeat::OneShotToggle() {
    const bool was = isConnected;
    isConnected = !isConnected;
    if (was) {
        BothGroupLights(false);
        HideGuideLine();
    } else {
        BothGroupLights(true);
        ShowGuideLine();
    }
}

// canClick goes off first so that no further click toggles a finished pinhole. HandleClick has
// already shown the thread, which is not touched here.
void PinholeRoadRepeat::OneShotFinalize() {
    canClick = false;
    BothGroupLights(false);
    if (PinholeRoadRepeat* partner = pair.Get()) partner->DestroyLine();
    if (PinholeWithUI* ui = GetComponent<PinholeWithUI>()) ui->DestroyGlowingThread();
    RemoveWalls();
    if (destroyAfterConnect) DestroyLine();
}

// ---- cuts and resets ----------------------------------------------------------------------------------

void PinholeRoadRepeat::ResetAfterCut() {
    // Puts both pinholes back to unpicked and clickable. The thread field still refers to the cut
    // thread; the next build destroys it before making a new one.
    PinholeRoadRepeat* partner = pair.Get();
    isConnected = false;
    canClick = true;
    if (partner) {
        partner->isConnected = false;
        partner->canClick = true;
    }
    HideGuideLine();
    if (partner) partner->HideGuideLine();
    BothGroupLights(false);
    if (PinholeRoadRepeat* owner = s_ActiveOwner.Get(); owner && (owner == this || owner == partner))
        s_ActiveOwner = nullptr;
    if (IsAlive(s_ActiveThread.Get())) s_ActiveThread = nullptr;
    // Raised on every reset, also when no thread was current, so a listener can hear it with
    // nothing to clear.
    OnThreadCleared.Raise();
}

// Anything but the current thread is ignored, so a second report of the same cut does nothing: the
// first reset has already dropped s_ActiveThread.
void PinholeRoadRepeat::NotifyThreadCut(SceneObject* maybeThread) {
    if (!IsAlive(maybeThread) || maybeThread != s_ActiveThread.Get()) return;
    PinholeRoadRepeat* owner = nullptr;
    if (auto* sentinel = maybeThread->GetComponent<PinholeThreadSentinel>()) {
        // The sentinel knows which pinhole built the thread; the shared owner stands in when the
        // thread has no sentinel.
        owner = sentinel->Owner();
    } else {
        owner = s_ActiveOwner.Get();
    }
    if (owner) owner->ResetAfterCut();
}

// Reaches beyond this pair: the current thread goes whoever owns it, and this pair's own thread as
// well. The pinholes of another pair are not changed here; the sentinel on their thread frees
// their clicks.
void PinholeRoadRepeat::ClearGlobalRoute() {
    if (SceneObject* active = s_ActiveThread.Get(); IsAlive(active)) {
        Destroy(active);
        s_ActiveThread = nullptr;
        OnThreadCleared.Raise();
    }
    if (SceneObject* t = thread.Get()) Destroy(t);
    PinholeRoadRepeat* partner = pair.Get();
    HideGuideLine();
    if (partner) partner->HideGuideLine();
    isConnected = false;
    canClick = true;
    if (partner) {
        partner->isConnected = false;
        partner->canClick = true;
    }
    BothGroupLights(false);
    if (PinholeRoadRepeat* armed = s_Armed.Get(); armed && (armed == this || armed == partner)) s_Armed = nullptr;
}

// ---- the sentinel -------------------------------------------------------------------------------------

void PinholeThreadSentinel::OnDisable() { Report(); }
void PinholeThreadSentinel::OnDestroy() { Report(); }

// Disabling counts as a cut just as destruction does. Whichever call comes first does the work,
// and _notified turns the other away.
void PinholeThreadSentinel::Report() {
    if (_notified) return;
    _notified = true;
    PinholeRoadRepeat* owner = _owner.Get();
    // A pinhole that is itself going (its scene unloading) has nothing to reset.
    if (!owner || owner->object().destroyPending()) return;
    // Clicks are freed for the pair even when its thread is no longer the current one. The full
    // reset follows only while it still is, so a replaced thread that goes late does not clear the
    // state of the new one.
    owner->canClick = true;
    if (PinholeRoadRepeat* partner = owner->pair.Get()) partner->canClick = true;
    if (PinholeRoadRepeat::s_ActiveThread.Get() == &object()) owner->ResetAfterCut();
}

}  // namespace game
