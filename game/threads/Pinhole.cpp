/*
 * Turns clicks on a pair of pinholes into a toggle, and completes the pair when both are picked.
 * The click routes end in HandleClick, which lets one click per frame through to Click; that
 * checks the player's state, flips isConnected, and switches the group lights and guide line. The
 * second pick of a pair shows the thread, removes the walls and, with destroyAfterConnect, starts
 * ShowPlayerIcon, which fades both pinholes out, brings the icons in and destroys what is left. A
 * pinhole with a _repeat component ignores clicks and does no frame work.
 */
#include "game/threads/Pinhole.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/fade/FadeIn.h"
#include "game/player/PlayerController.h"
#include "game/threads/PinholeWithUI.h"
#include "game/threads/PointerPick.h"
#include "game/threads/PulseLight.h"
#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Tween.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/RigidBody.h"
#include "host/physics/RigidBody2D.h"
#include "host/render/Camera.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Renderer.h"
#include "host/ui/Canvas.h"

namespace game {

using namespace host;

namespace {
Ref<Pinhole> g_routerHost;

constexpr float kLineFadeSeconds = 0.6f;
constexpr int kLineSortingOrder = 6;

PlayerController* FindPlayer() {
    if (PlayerController* p = FindFirst<PlayerController>()) return p;
    if (SceneObject* tagged = FindWithTag("Player")) return tagged->GetComponent<PlayerController>();
    return nullptr;
}
}  // namespace

// The registered names are also what PinholeRoadRepeat reads this component's settings by, so a
// name changed here makes that read come back empty, and the setting is then not inherited.
HOST_REGISTER_COMPONENT(Pinhole, 0) {
    HOST_FIELD(t, pair);
    HOST_FIELD(t, thread);
    HOST_FIELD(t, lightObject);
    HOST_FIELD(t, shouldDrawLine);
    HOST_FIELD(t, lineMaterial);
    HOST_FIELD(t, threadWidth);
    t.Field("pinholdeCenter", &Pinhole::pinholeCenter);  // spelt as the scenes have it
    HOST_FIELD(t, playerIcon);
    HOST_FIELD(t, invisibleWall);
    HOST_FIELD(t, destroyAfterConnect);
    HOST_FIELD(t, lightGroup);
    HOST_FIELD(t, pinholeLayerName);
    HOST_FIELD(t, _pinholeMask);
    HOST_FIELD(t, clickClip);
    HOST_FIELD(t, clickVolume);
    HOST_FIELD(t, clickDelay);
    HOST_FIELD(t, audioSource);
    HOST_FIELD(t, isConnected);
    HOST_FIELD(t, canClick);
    HOST_FIELD(t, lr);
    HOST_FIELD(t, _repeat);
    t.Operation("HandleClick", &Pinhole::HandleClick);
    t.Operation("ClickUIObject", &Pinhole::ClickUIObject);
    t.Operation("DestoryLine", &Pinhole::DestroyLine);  // spelt as the scenes have it
    t.Operation("SetGroupLight", &Pinhole::SetGroupLight);
    t.Operation("SafeRemoveWalls", &Pinhole::SafeRemoveWalls);
}

Pinhole* Pinhole::s_RouterHost() { return g_routerHost.Get(); }
void Pinhole::SetRouterHost(Pinhole* p) { g_routerHost = p; }

// An object queued for destruction can still be reached through its pointer, so a null test alone
// would let the fades and the wall removal work on it.
bool Pinhole::IsAlive(const SceneObject* obj) { return obj != nullptr && !obj->destroyPending(); }

// ---- lifecycle -------------------------------------------------------------------------------------

void Pinhole::OnCreate() {
    // Found by its registered name, so this code needs no knowledge of the type. The rest of the
    // class only asks whether the reference is set.
    if (const TypeInfo* road = TypeRegistry::Find("PinholeRoadRepeat")) _repeat = object().GetComponent(*road);
    const int layer = Layers::FromName(pinholeLayerName);
    if (layer >= 0 && layer != object().layer()) object().SetLayer(layer);
    if (!audioSource) {
        AudioSource* src = GetComponent<AudioSource>();
        if (!src) {
            src = object().AddComponent<AudioSource>();
            src->SetPlayOnCreation(false);
        }
        audioSource = src;
    }
}

void Pinhole::OnBeforeFirstFrame() {
    const int layer = Layers::FromName(pinholeLayerName);
    // Layer 8, for example, gives 1 << 8 = 256. An unknown layer name gives -1, all bits set, so
    // that picking considers every layer instead of none.
    _pinholeMask = layer >= 0 ? static_cast<int>(1u << layer) : -1;
    if (!g_routerHost) g_routerHost = this;
}

void Pinhole::OnFrame() {
    if (_repeat) return;
    // The guide line's far end follows the pointer at the pinhole's depth (also while hidden).
    if (LineRenderer* line = lr.Get(); line && line->positionCount() >= 2) {
        if (Camera* cam = Camera::Main()) line->SetPosition(1, PointerAtDepth(*cam, transform().position().z));
    }
    if (g_routerHost.Get() == this && Input::Get().GetButtonUp(0)) RouteRelease();
}

void Pinhole::RouteRelease() {
    // The camera's ray through the pointer (solid colliders only), then the 2D query, then the UI.
    const PickRule rule{PickOrder::SceneFirst, LayerMask(static_cast<uint32_t>(_pinholeMask)), QueryTriggers::Ignore};
    if (Pinhole* p = PickUnderPointer<Pinhole>(Input::Get().pointerPosition(), rule)) p->HandleClick();
}

void Pinhole::OnColliderPointerUp() {
    if (!_repeat) HandleClick();
}

void Pinhole::ClickUIObject() { HandleClick(); }

// ---- the click --------------------------------------------------------------------------------------

void Pinhole::HandleClick() {
    // The frame is recorded before Click decides, so a refused click uses up the frame too.
    // Without this guard two routes carrying one release would toggle twice, and the pinhole would
    // be picked and dropped at once.
    const uint64_t frame = Time::FrameCount();
    if (lastClickFrame_ == frame) return;
    lastClickFrame_ = frame;
    Click();
}

void Pinhole::Click() {
    if (_repeat || !canClick) return;
    PlayerController* player = FindPlayer();
    if (!player || player->GetPlayerState() != PlayerState::Thread) return;
    if (clickClip) StartRoutine(PlayClickSfx());

    isConnected = !isConnected;
    Pinhole* partner = pair.Get();
    if (!isConnected) {
        SetGroupLight(false);
        if (LineRenderer* line = lr.Get()) line->SetEnabled(false);
    } else {
        SetGroupLight(true);
        // A picked partner means this click completes the pair, so no new guide line is needed.
        // Only the near end is set here; OnFrame moves the far end to the pointer.
        if ((!partner || !partner->isConnected) && shouldDrawLine) {
            EnsureLine();
            if (LineRenderer* line = lr.Get()) {
                line->SetEnabled(true);
                Transform* center = pinholeCenter.Get();
                line->SetPosition(0, center ? center->position() : transform().position());
            }
        }
    }

    // Reached on the pinhole clicked second: click A, then B, and this runs on B with A as
    // partner. canClick goes off so that a further click cannot toggle B back while the pair is
    // being finished.
    if (isConnected && partner && partner->isConnected) {
        if (SceneObject* t = thread.Get()) t->SetActive(true);
        canClick = false;
        SetGroupLight(false);
        partner->DestroyLine();
        if (PinholeWithUI* ui = GetComponent<PinholeWithUI>()) ui->DestroyGlowingThread();
        SafeRemoveWalls();
        if (destroyAfterConnect) {
            DestroyLine();
        } else if (LineRenderer* line = lr.Get()) {
            line->SetEnabled(true);
        }
    }
}

void Pinhole::EnsureLine() {
    if (LineRenderer* line = lr.Get()) {
        // A guide line from the scene needs both of its ends: the pinhole's and the pointer's.
        if (line->positionCount() < 2) line->SetPositionCount(2);
        return;
    }
    // The line is made as an object of its own in the pinhole's scene, not as a child, which is
    // why DestroyLine and ShowPlayerIcon destroy it explicitly.
    SceneObject* obj = Engine::Current().CreateObject("DirectionLine", object().scene());
    LineRenderer* line = obj->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetWidth(threadWidth, threadWidth);
    if (lineMaterial) line->SetSharedMaterial(lineMaterial);
    line->sortingLayer = "Default";
    line->sortingOrder = kLineSortingOrder;
    line->SetColors(Color::White(), Color::White());
    lr = line;
}

Routine Pinhole::PlayClickSfx() {
    if (clickDelay > 0.0f) co_await WaitSeconds(clickDelay);
    AudioSource* src = audioSource.Get();
    if (src && clickClip) src->PlayOneShot(clickClip, clickVolume);
}

void Pinhole::SetGroupLight(bool on) {
    // An empty group name means this pinhole's own light alone, not a group of all the unnamed
    // ones.
    if (lightGroup.empty()) {
        if (SceneObject* light = lightObject.Get()) light->SetActive(on);
        return;
    }
    // Collected first: activating a light may create components, which the type index must not
    // see while it is being walked.
    std::vector<Ref<SceneObject>> lights;
    Engine::Current().ForEachOfType(Pinhole::StaticType(), true, [&](Component* c) {
        auto* p = static_cast<Pinhole*>(c);
        if (p->lightGroup == lightGroup && p->lightObject) lights.push_back(p->lightObject);
    });
    for (const Ref<SceneObject>& light : lights)
        if (SceneObject* l = light.Get()) l->SetActive(on);
}

// Besides the line, this drops the glowing thread and, with destroyAfterConnect, starts the
// routine that ends in the destruction of the whole pair.
void Pinhole::DestroyLine() {
    if (LineRenderer* line = lr.Get()) Destroy(&line->object());
    if (PinholeWithUI* ui = GetComponent<PinholeWithUI>()) ui->DestroyGlowingThread();
    if (destroyAfterConnect) StartRoutine(ShowPlayerIcon());
}

// ---- walls ------------------------------------------------------------------------------------------

void Pinhole::SafeRemoveWalls() {
    if (SceneObject* wall = invisibleWall.Get()) {
        DisableBlocking(wall);
        // Clearing the reference makes a second call skip this wall.
        invisibleWall = nullptr;
    }
    if (Pinhole* partner = pair.Get()) {
        if (SceneObject* wall = partner->invisibleWall.Get()) {
            DisableBlocking(wall);
            partner->invisibleWall = nullptr;
        }
    }
}

// The wall object is kept, not destroyed. Its parts are switched off one by one as well as the
// object itself, so activating the object again would not by itself bring back its blocking or its
// look.
void Pinhole::DisableBlocking(SceneObject* target) {
    if (!IsAlive(target)) return;
    for (Collider* c : target->GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    for (Collider2D* c : target->GetComponentsInChildren<Collider2D>(true)) c->SetEnabled(false);
    for (RigidBody* b : target->GetComponentsInChildren<RigidBody>(true)) Destroy(b);
    for (RigidBody2D* b : target->GetComponentsInChildren<RigidBody2D>(true)) Destroy(b);
    for (Renderer* r : target->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(false);
    for (Canvas* c : target->GetComponentsInChildren<Canvas>(true)) c->SetEnabled(false);
    for (Animator* a : target->GetComponentsInChildren<Animator>(true)) a->SetEnabled(false);
    for (ParticleSystem* ps : target->GetComponentsInChildren<ParticleSystem>(true)) ps->Stop(true, true);
    target->SetActive(false);
}

// ---- the fade of a destroy-after-connect pair --------------------------------------------------------

void Pinhole::StopGlowsAndAnim(SceneObject* root) {
    // Pulsing and animation are halted before the fades start, so that neither keeps driving the
    // objects while they fade out.
    if (!IsAlive(root)) return;
    for (PulseLight* p : root->GetComponentsInChildren<PulseLight>(true)) {
        p->StopPulsing();
        p->SetEnabled(false);
    }
    for (Animator* a : root->GetComponentsInChildren<Animator>(true)) a->SetEnabled(false);
}

Routine Pinhole::ShowPlayerIcon() {
    Pinhole* partner = pair.Get();
    // A missing partner or light leaves an empty entry, which StopGlowsAndAnim and the fade loop
    // both skip.
    const Ref<SceneObject> fadeObjects[] = {
        &object(),
        partner ? &partner->object() : nullptr,
        lightObject,
        partner ? partner->lightObject : Ref<SceneObject>(),
        thread,
    };
    for (const Ref<SceneObject>& o : fadeObjects) StopGlowsAndAnim(o.Get());

    std::vector<RoutineHandle> fades;
    for (const Ref<SceneObject>& o : fadeObjects) {
        SceneObject* obj = o.Get();
        if (!IsAlive(obj)) continue;
        FadeIn* f = obj->GetComponent<FadeIn>();
        if (!f) f = obj->AddComponent<FadeIn>();
        fades.push_back(StartRoutine(FadeOutOne(f, obj)));
    }
    if (lr) fades.push_back(StartRoutine(FadeOutLine(lr, kLineFadeSeconds)));
    // The fades run side by side and this waits for the slowest, so no icon appears while a
    // pinhole is still fading.
    co_await WaitForAll(std::move(fades));

    // The icons fade in one after the other: the pair's first, then this pinhole's.
    partner = pair.Get();
    const Ref<SceneObject> icons[] = {partner ? partner->playerIcon : Ref<SceneObject>(), playerIcon};
    for (const Ref<SceneObject>& ref : icons) {
        SceneObject* icon = ref.Get();
        if (!IsAlive(icon)) continue;
        icon->SetActive(true);
        FadeIn* f = icon->GetComponent<FadeIn>();
        if (!f) f = icon->AddComponent<FadeIn>();
        co_await f->FadeInCoroutine();
    }

    if (LineRenderer* line = lr.Get()) Destroy(&line->object());
    Destroy(thread.Get());
    // Read again, as the waits above give the partner time to be destroyed. This pinhole, on which
    // the routine runs, goes last.
    partner = pair.Get();
    if (partner) Destroy(&partner->object());
    Destroy(&object());
}

Routine Pinhole::FadeOutOne(Ref<FadeIn> f, Ref<SceneObject> target) {
    if (FadeIn* fader = f.Get(); fader && target) co_await fader->FadeOutCoroutine(target.Get());
}

Routine Pinhole::FadeOutLine(Ref<LineRenderer> line, float duration) {
    // Tested once before the line is read and then handed to the tween as its stop condition,
    // since the write step uses the line without a test of its own.
    auto gone = [line] {
        LineRenderer* l = line.Get();
        return !l || !IsAlive(&l->object());
    };
    if (gone()) co_return;
    const LineRenderer& l = *line.Get();
    Tween fade;
    fade.duration = duration;
    fade.ease = SmoothStep01;
    fade.stopWhen = gone;
    // Both alphas are scaled from their starting values: 0.8 at k = 0.25 becomes 0.8 * 0.75 = 0.6.
    // The last step writes 0 outright, so rounding leaves no trace of the line.
    fade.write = [line, startA = l.startColor.a, endA = l.endColor.a](float k, bool atEnd) {
        LineRenderer* l = line.Get();
        l->startColor.a = atEnd ? 0.0f : startA * (1.0f - k);
        l->endColor.a = atEnd ? 0.0f : endA * (1.0f - k);
        return true;
    };
    co_await RunTween(std::move(fade));
}

}  // namespace game
