/*
 * Starts a scripted tutorial once a UI gate and a scene gate have both been hit, in either order
 * and on the same or different button releases. Hits set two flags, TryStart checks them, and
 * CoRun then plays the stages one after another while the player's movement and jump can be
 * locked. OnCreate has to come first, since it records the scales and alphas that CoRun restores
 * and hides the groups it later shows. `_killed` is the shared stop signal: disabling the
 * component raises it, and stages and tweens test it before going on.
 */
#include "game/story/PinholeThreadOrchestratorV3.h"

#include <algorithm>
#include <cmath>

#include "game/cursor/Mouse2.h"
#include "game/player/PlayerController.h"
#include "game/story/PinholeInlineSequence.h"
#include "game/threads/ThreadGate.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/core/Tween.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/Physics.h"
#include "host/physics/Physics2D.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiSystem.h"

HOST_DEFINE_RECORD(game::TutorialScale, "TutorialScale") {
    HOST_FIELD(r, target);
    HOST_FIELD(r, scale);
}

HOST_DEFINE_RECORD(game::TutorialAlpha, "TutorialAlpha") {
    HOST_FIELD(r, object);
    HOST_FIELD(r, alpha);
}

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PinholeThreadOrchestratorV3, 0) {
    using C = PinholeThreadOrchestratorV3;
    HOST_FIELD(t, pinholeSeqs);
    HOST_FIELD(t, threadEnabled);
    HOST_FIELD(t, requireThreadState);
    HOST_FIELD(t, expectedUIGate);
    HOST_FIELD(t, expectedSceneGate);
    HOST_FIELD(t, sceneGateLayerName);
    HOST_FIELD(t, sceneToFadeAndDestroy);
    HOST_FIELD(t, destroySceneObjects);
    HOST_FIELD(t, skipDestroyIfHasPlayerController);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, sceneFadeOutSeconds);
    HOST_FIELD(t, uiToFadeIn_A);
    HOST_FIELD(t, uiAFadeInSeconds);
    HOST_FIELD(t, uiToMove);
    HOST_FIELD(t, uiMoveTargetAnchoredPos);
    HOST_FIELD(t, overrideMoveStart);
    HOST_FIELD(t, uiMoveStartAnchoredPos);
    HOST_FIELD(t, uiMoveDuration);
    HOST_FIELD(t, uiToFadeAndDestroy_B);
    HOST_FIELD(t, uiBFadeOutSeconds);
    HOST_FIELD(t, uiToFadeIn_C);
    HOST_FIELD(t, uiCFadeInSeconds);
    HOST_FIELD(t, colorProperty);
    HOST_FIELD(t, fadeInToOriginalAlpha);
    HOST_FIELD(t, setPlayerToNormalAtEnd);
    HOST_FIELD(t, playerRef);
    HOST_FIELD(t, setCursorToRegularOnStart);
    HOST_FIELD(t, mouseMgr);
    HOST_FIELD(t, lockMoveAndJumpDuringRun);
    HOST_FIELD(t, textFadeInSeconds);
    HOST_FIELD(t, textHoldSeconds);
    HOST_FIELD(t, textFadeOutSeconds);
    HOST_FIELD(t, nextObjectAfterC);
    HOST_FIELD(t, nextObjectFadeInSeconds);
    HOST_FIELD(t, showAtEnd);
    HOST_FIELD(t, _didLockPlayer);
    HOST_FIELD(t, started);
    HOST_FIELD(t, uiClicked);
    HOST_FIELD(t, sceneClicked);
    HOST_FIELD(t, _sceneMask);
    HOST_FIELD(t, _origScale);
    HOST_FIELD(t, _uiAOrigAlpha);
    HOST_FIELD(t, _uiCOrigAlpha);
    HOST_FIELD(t, _killed);
    t.Operation("GateUIHit", &C::GateUIHit);
    t.Operation("GateSceneHit", &C::GateSceneHit);
    t.Operation("TryStart", &C::TryStart);
    t.Operation("TrySetCursorRegular", &C::TrySetCursorRegular);
    t.Operation("LockPlayerControls", &C::LockPlayerControls);
}

namespace {
// Length of the 3D gate ray in world units; a gate beyond it is not hit by that ray.
constexpr float kSceneRayLength = 1000.0f;
}  // namespace

fade::FadeStyle PinholeThreadOrchestratorV3::Style() const {
    fade::FadeStyle s;
    s.unscaledTime = true;
    s.easing = fade::Easing::SmoothStep;
    s.shortestFade = fade::kShortestFade;
    // The condition holds a Ref instead of `this`, so a tween that outlives the component finds
    // the Ref empty and stops. The const_cast is there because this method is const and the Ref
    // takes a non-const pointer.
    s.stopWhen = [self = Ref<PinholeThreadOrchestratorV3>(const_cast<PinholeThreadOrchestratorV3*>(this))] {
        return !self || self->_killed;
    };
    return s;
}

// ---- lifecycle ------------------------------------------------------------------------------------

void PinholeThreadOrchestratorV3::OnCreate() {
    // 1. The layer the scene-gate ray casts are limited to; an unknown name keeps every layer.
    if (!sceneGateLayerName.empty()) {
        const int layer = Layers::FromName(sceneGateLayerName);
        // The mask is kept as an int and cast back to unsigned in TryHitSceneGate. There -1
        // becomes a value with all 32 bits set, which is how an unknown name keeps every layer.
        _sceneMask = layer >= 0 ? static_cast<int>(LayerMask::Of(layer).bits) : -1;
    }
    // 2. The pulse items' scales, to be written back when the tutorial starts.
    _origScale.clear();
    for (const Ref<PinholeInlineSequence>& ref : pinholeSeqs) {
        PinholeInlineSequence* seq = ref.Get();
        if (!seq) continue;
        for (const PulseItem& item : seq->pulsingItems) {
            Transform* target = item.target.Get();
            if (!target) continue;
            // A target listed in several items or sequences is recorded once, and the first scale
            // read is the one that stays.
            const bool known = std::any_of(_origScale.begin(), _origScale.end(),
                                           [target](const auto& e) { return e.target.Get() == target; });
            if (!known) _origScale.push_back({target, target->localScale()});
        }
    }
    // 3. Groups A and C are hidden until the tutorial plays.
    for (const Ref<SceneObject>& obj : uiToFadeIn_A) PrepUiForFadeIn(obj.Get(), _uiAOrigAlpha);
    for (const Ref<SceneObject>& obj : uiToFadeIn_C) PrepUiForFadeIn(obj.Get(), _uiCOrigAlpha);
}

void PinholeThreadOrchestratorV3::PrepUiForFadeIn(SceneObject* obj, AlphaMap& map) const {
    if (!obj) return;
    CanvasGroup* group = obj->GetComponent<CanvasGroup>();
    if (!group) group = obj->AddComponent<CanvasGroup>();
    // Read before the group is zeroed below. This is the value FadeCanvasListToTarget can later
    // fade back to, so swapping the order would lose it.
    const float alpha = Clamp01(group->alpha);
    auto known = std::find_if(map.begin(), map.end(), [obj](const auto& e) { return e.object.Get() == obj; });
    if (known != map.end()) {
        known->alpha = alpha;
    } else {
        map.push_back({obj, alpha});
    }
    if (obj->activeSelf()) obj->SetActive(false);
    // Zeroed as well as deactivated, so the object stays invisible and takes no input if something
    // else activates it before its fade.
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksPointer = false;
}

void PinholeThreadOrchestratorV3::OnEnable() {
    // Enabling resets the run completely: both gates have to be hit again, and a tutorial that
    // already played can play once more. The scales and alphas recorded in OnCreate are kept.
    _killed = false;
    started = false;
    uiClicked = false;
    sceneClicked = false;
}

void PinholeThreadOrchestratorV3::OnDisable() {
    // Raised before the routines are stopped, so a tween still being stepped sees it through
    // Style().stopWhen. The lock is released here because a run cut short never reaches the unlock
    // at the end of CoRun.
    _killed = true;
    StopAllRoutines();
    if (_didLockPlayer) LockPlayerControls(false);
}

// A component that was disabled first comes through OnDisable twice. The unlock is not sent again,
// because releasing the lock clears `_didLockPlayer`.
void PinholeThreadOrchestratorV3::OnDestroy() { OnDisable(); }

// ---- clicks on the gates ----------------------------------------------------------------------------

PlayerController* PinholeThreadOrchestratorV3::FindPlayer() const {
    // The assigned player wins; otherwise the scene is searched on each call and the result is not
    // stored. Callers have to handle null.
    if (PlayerController* p = playerRef.Get()) return p;
    return host::FindFirst<PlayerController>();
}

void PinholeThreadOrchestratorV3::OnFrame() {
    if (!threadEnabled || started || !Input::Get().GetButtonUp(0)) return;
    // 1. Releases outside the thread state are ignored entirely.
    if (requireThreadState) {
        PlayerController* player = FindPlayer();
        // Without a player the state cannot be confirmed, so the release is ignored as well.
        if (!player || player->GetPlayerState() != PlayerState::Thread) return;
    }
    // 2-3. Both gates are tested on every release; hits are remembered across releases.
    const bool ui = TryHitUIGate();
    const bool scene = TryHitSceneGate();
    // Flags are raised here and not lowered by a miss. A release on the UI gate, one on nothing
    // and a third on the scene gate start the tutorial at the third.
    if (ui) uiClicked = true;
    if (scene) sceneClicked = true;
    // 4.
    TryStart();
}

bool PinholeThreadOrchestratorV3::GateMatch(const ThreadGate* got, const ThreadGate* expected) {
    // Without an expected gate, any gate is accepted; IsGate has already checked that there is one
    // and that its type fits.
    return !expected || got == expected;
}

namespace {
// The nearest gate on the object or an ancestor, when it is of the type and passes the match.
bool IsGate(SceneObject* obj, ThreadGateType type, const ThreadGate* expected) {
    // The nearest gate decides alone. If it has the other type, a fitting gate further up the
    // hierarchy is not looked for.
    ThreadGate* gate = obj ? obj->GetComponentInParent<ThreadGate>(true) : nullptr;
    return gate && gate->type == type && PinholeThreadOrchestratorV3::GateMatch(gate, expected);
}
}  // namespace

bool PinholeThreadOrchestratorV3::TryHitUIGate() const {
    EventSystem* events = EventSystem::current();
    if (!events) return false;
    static std::vector<UiRaycastHit> hits;  // reused: no allocation per click once grown
    // The static list still holds the hits of the previous call, which must not count for this
    // one.
    hits.clear();
    events->RaycastAll(Input::Get().pointerPosition(), hits);
    // The whole list is searched, not just its first entry, so a graphic lying over the gate does
    // not hide it.
    for (const UiRaycastHit& hit : hits)
        if (IsGate(hit.object, ThreadGateType::UIGate, expectedUIGate.Get())) return true;
    return false;
}

bool PinholeThreadOrchestratorV3::TryHitSceneGate() const {
    Camera* cam = Camera::Main();
    if (!cam) return false;
    const Vector2 pointer = Input::Get().pointerPosition();
    const LayerMask mask(static_cast<uint32_t>(_sceneMask));
    // 1. The 3D ray through the pointer, trigger volumes included.
    const Ray ray = cam->ScreenPointToRay(pointer);
    // The ray reports a single hit. If that collider does not belong to a fitting gate, the 2D
    // test below still gets its chance.
    RaycastHit hit;
    if (Physics::Raycast(ray.origin, ray.direction, hit, kSceneRayLength, mask, QueryTriggers::Collide) &&
        hit.collider && IsGate(&hit.collider->object(), ThreadGateType::SceneGate, expectedSceneGate.Get()))
        return true;
    // 2. A 2D point query at the world point under the pointer on the plane z = 0.
    const Vector3 world = cam->ScreenToWorldPoint({pointer.x, pointer.y, std::fabs(cam->transform().position().z)});
    // With zero direction and zero length the cast tests just that point. The depth used above is
    // the camera's distance from z = 0: a camera at z = -10 that looks along the z axis gets depth
    // 10, which lands on the plane.
    const RaycastHit2D hit2 = Physics2D::Raycast({world.x, world.y}, Vector2{0.0f, 0.0f}, 0.0f, mask);
    return hit2 && IsGate(&hit2.collider->object(), ThreadGateType::SceneGate, expectedSceneGate.Get());
}

void PinholeThreadOrchestratorV3::GateUIHit() {
    // A hit reported this way skips the button and player-state tests of OnFrame. It is remembered
    // even while threadEnabled is off, and TryStart then holds the start back.
    uiClicked = true;
    TryStart();
}

void PinholeThreadOrchestratorV3::GateSceneHit() {
    // The counterpart for the scene gate; whichever of the two hits comes second starts the run.
    sceneClicked = true;
    TryStart();
}

void PinholeThreadOrchestratorV3::TryStart() {
    if (started || !threadEnabled) return;
    if (!uiClicked || !sceneClicked) return;
    // Raised before the routines start, so further hits cannot start a second run. It stays up
    // after the tutorial ends and is lowered by the next OnEnable.
    started = true;
    if (setCursorToRegularOnStart) StartRoutine(SwapCursorToRegular_EOF());
    LockPlayerControls(true);
    StartRoutine(CoRun());
}

void PinholeThreadOrchestratorV3::TrySetCursorRegular() { StartRoutine(SwapCursorToRegular_EOF()); }

void PinholeThreadOrchestratorV3::LockPlayerControls(bool on) {
    // With the option off nothing is sent and `_didLockPlayer` stays untouched, so OnDisable has
    // no lock to release.
    if (!lockMoveAndJumpDuringRun) return;
    PlayerController* player = FindPlayer();
    if (!player) return;
    // By name, without requiring a receiver: whatever stands for the player on that object
    // takes the messages.
    player->object().SendMessage("LockMovement", on);
    player->object().SendMessage("LockJump", on);
    // Set only after the messages went out, so it tells whether there is a lock to undo; without a
    // player the method returns earlier and the flag keeps its value.
    _didLockPlayer = on;
}

Routine PinholeThreadOrchestratorV3::SwapCursorToRegular_EOF() {
    co_await EndOfFrame();
    Mouse2* mgr = mouseMgr.Get();
    // Tried in order: the assigned manager, Mouse2::I(), then a scene search that includes
    // inactive objects. The first one found is used, and with none the cursor stays as it is.
    if (!mgr) mgr = Mouse2::I();
    if (!mgr) mgr = host::FindFirst<Mouse2>(true);
    if (!mgr) co_return;
    // The search can return an inactive manager, so its object is switched on before the cursor is
    // set.
    if (!mgr->object().activeSelf()) mgr->object().SetActive(true);
    mgr->SetRegularCursor();
    Log::Info("[PinholeThreadOrchestratorV3] 已切换为普通鼠标 mouse00");
}

bool PinholeThreadOrchestratorV3::HasPlayer(SceneObject* obj) const {
    if (!obj) return false;
    // An empty playerTag turns the tag test off. The tag is compared on the object itself, while
    // the component search below also covers its children.
    if (!playerTag.empty() && obj->tag() == playerTag) return true;
    return obj->GetComponentInChildren<PlayerController>(true) != nullptr;
}

bool PinholeThreadOrchestratorV3::TrySetMaterialTransparent(Material* m) { return fade::TrySetTransparent(m, true); }

// ---- the tutorial -----------------------------------------------------------------------------------

Routine PinholeThreadOrchestratorV3::CoRun() {
    // 1. The inline sequences stop pulsing; their items get their recorded scale back once.
    for (const Ref<PinholeInlineSequence>& ref : pinholeSeqs) {
        PinholeInlineSequence* seq = ref.Get();
        if (!seq) continue;
        // Zero speed freezes the phase of the pulse; it does not end that routine.
        seq->pulseSpeed = 0.0f;
        for (const PulseItem& item : seq->pulsingItems) {
            Transform* target = item.target.Get();
            if (!target) continue;
            // Looked up by target. An item whose target was not in the list at OnCreate has no
            // record and keeps its present scale.
            auto known = std::find_if(_origScale.begin(), _origScale.end(),
                                      [target](const auto& e) { return e.target.Get() == target; });
            if (known != _origScale.end()) target->SetLocalScale(known->scale);
        }
    }

    // 2. Scene props out and group A in, side by side, joined by their flags.
    {
        // The flags live on the heap because the callbacks hold them independently of this block.
        // Empty lists cannot hang the join: their fades return at once, and Wrap then sets the
        // flag.
        auto doneScene = std::make_shared<bool>(false);
        auto doneUIA = std::make_shared<bool>(false);
        StartRoutine(Wrap(FadeOutSceneListAndMaybeDestroy(sceneToFadeAndDestroy, sceneFadeOutSeconds),
                          [doneScene] { *doneScene = true; }));
        StartRoutine(Wrap(FadeCanvasListToTarget(uiToFadeIn_A, uiAFadeInSeconds, &_uiAOrigAlpha, 1.0f),
                          [doneUIA] { *doneUIA = true; }));
        while (!_killed && !(*doneScene && *doneUIA)) co_await NextFrame();
    }

    // 3. The slide.
    if (_killed) co_return;
    if (UiRect* rect = uiToMove.Get()) {
        // With the override the rect jumps to the given start on the first step; otherwise it
        // slides from where it stands.
        const Vector2 start = overrideMoveStart ? uiMoveStartAnchoredPos : rect->anchoredPosition;
        co_await MoveRect(uiToMove, start, uiMoveTargetAnchoredPos, uiMoveDuration);
    }

    // 4. Group B out (then destroyed) while group C comes in.
    if (_killed) co_return;
    const bool hasB = !uiToFadeAndDestroy_B.empty();
    std::vector<RoutineHandle> bFade, bDestroy;
    if (hasB) {
        // The last argument is false because the DestroyListAfter routine below does the removal.
        bFade.push_back(StartRoutine(FadeCanvasList(uiToFadeAndDestroy_B, false, uiBFadeOutSeconds, false)));
        // Runs on its own timer beside the fade. Should the timer finish first, the fade finds its
        // group gone and stops, since its write step then returns false.
        bDestroy.push_back(StartRoutine(DestroyListAfter(uiToFadeAndDestroy_B, uiBFadeOutSeconds)));
    }
    // Awaited directly while group B goes on in its own routines, so both groups change at the
    // same time.
    co_await FadeCanvasListToTarget(uiToFadeIn_C, uiCFadeInSeconds, &_uiCOrigAlpha, 1.0f);

    // 5. Group B's fade and removal are over before the texts start.
    if (_killed) co_return;
    // Group C can finish first: with 0.5 s for C and 2 s for B, the texts would otherwise start
    // 1.5 s too early.
    if (hasB) {
        co_await WaitForAll(std::move(bFade));
        co_await WaitForAll(std::move(bDestroy));
    }

    // 6. The texts of group C, shown at alpha 0.
    if (_killed) co_return;
    std::vector<Ref<UiText>> texts;
    for (const Ref<SceneObject>& obj : uiToFadeIn_C) {
        SceneObject* o = obj.Get();
        if (!o) continue;
        for (UiText* text : o->GetComponentsInChildren<UiText>(true)) {
            // Activates the text's own object, since the search also returns inactive ones. The
            // alpha is set to 0 right after, within the same step, so the text does not show
            // before its turn.
            text->object().SetActive(true);
            fade::SetTextAlpha(text, 0.0f);
            texts.emplace_back(text);
        }
    }
    Log::Info("[OrchestratorV3] Step5: found " + std::to_string(texts.size()) + " TXT texts under uiToFadeIn_C.");

    // 7. One after another, with no pause between.
    for (const Ref<UiText>& text : texts) {
        // Tested before each text, so a shutdown is noticed between two fades. Since the fades are
        // awaited one by one, three texts at 1 s each take about 3 s.
        if (_killed) co_return;
        co_await FadeTextToAlpha(text, 1.0f, textFadeInSeconds);
    }

    // 8. The texts stay (game time).
    if (_killed) co_return;
    // The fades around this run on unscaled time but the hold does not, so a time scale of 0 keeps
    // the texts on screen.
    co_await fade::Wait(textHoldSeconds, false);

    // 9. And go, in the same order.
    for (const Ref<UiText>& text : texts) {
        if (_killed) co_return;
        co_await FadeTextToAlpha(text, 0.0f, textFadeOutSeconds);
    }

    // 10. The last object.
    if (_killed) co_return;
    // With no object assigned EnsureCG returns null and the step is skipped. Otherwise the object
    // is activated at alpha 0 and fades to 1.
    if (CanvasGroup* group = EnsureCG(nextObjectAfterC.Get(), 0.0f, true))
        co_await FadeCanvasTo(group, nextObjectFadeInSeconds, 1.0f);

    // 11. Control goes back to the player.
    if (_killed) co_return;
    // Sent by name to the player's object, with the state passed as an int.
    if (setPlayerToNormalAtEnd) {
        if (PlayerController* player = FindPlayer())
            player->object().SendMessage("SetPlayerState", static_cast<int>(PlayerState::Normal));
    }
    if (setCursorToRegularOnStart) StartRoutine(SwapCursorToRegular_EOF());
    // The normal release of the lock taken in TryStart; OnDisable covers a run that does not get
    // this far.
    LockPlayerControls(false);

    // 12. What the tutorial was the way to.
    for (const Ref<SceneObject>& obj : showAtEnd)
        if (SceneObject* o = obj.Get(); o && !o->activeSelf()) o->SetActive(true);
}

Routine PinholeThreadOrchestratorV3::Wrap(Routine routine, std::function<void()> onDone) {
    // A shut-down owner skips the routine and reports it done at once.
    if (!_killed && routine.Valid()) co_await std::move(routine);
    // Reached when the routine has run to its end or was skipped. CoRun waits for this call, so a
    // skipped routine has to report as well.
    if (onDone) onDone();
}

// ---- canvas groups ----------------------------------------------------------------------------------

CanvasGroup* PinholeThreadOrchestratorV3::EnsureCG(SceneObject* obj, float alpha, bool active) const {
    if (!obj) return nullptr;
    CanvasGroup* group = obj->GetComponent<CanvasGroup>();
    if (!group) group = obj->AddComponent<CanvasGroup>();
    // A killed owner no longer switches objects on or off, though the group values below are still
    // written. Activation comes before the alpha, so code that runs on activation cannot leave a
    // different alpha behind.
    if (!_killed && obj->activeSelf() != active) obj->SetActive(active);
    group->alpha = alpha;
    group->interactable = active;
    group->blocksPointer = active;
    return group;
}

Routine PinholeThreadOrchestratorV3::FadeCanvasTo(Ref<CanvasGroup> group, float duration, float toAlpha) {
    CanvasGroup* g = group.Get();
    if (!g) co_return;
    // Fades from the present alpha, so the caller sets the start value first, as EnsureCG does
    // with 0.
    const float from = g->alpha;
    Tween tween = Style().TweenOf(duration);
    tween.write = [group, from, toAlpha](float k, bool atEnd) {
        CanvasGroup* g = group.Get();
        // Ends the tween early when the group has been destroyed, instead of running out the time
        // with nothing to write.
        if (!g) return false;
        if (atEnd) {
            fade::FinishGroup(g, toAlpha);
        } else {
            g->alpha = from + (toAlpha - from) * k;
        }
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine PinholeThreadOrchestratorV3::FadeCanvas(Ref<CanvasGroup> group, bool fadeIn, float duration) {
    CanvasGroup* g = group.Get();
    if (!g) co_return;
    const float from = g->alpha;
    const float to = fadeIn ? 1.0f : 0.0f;
    Tween tween = Style().TweenOf(duration);
    tween.write = [group, from, to, fadeIn](float k, bool atEnd) {
        CanvasGroup* g = group.Get();
        if (!g) return false;
        g->alpha = TweenValue(from, to, k, atEnd);
        // Input switches at the end, not at the start. A group that fades out, activated by
        // EnsureCG, therefore still takes clicks until its last step.
        if (atEnd) {
            g->interactable = fadeIn;
            g->blocksPointer = fadeIn;
        }
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine PinholeThreadOrchestratorV3::FadeCanvasListToTarget(std::vector<Ref<SceneObject>> list, float duration,
                                                            const AlphaMap* targetMap, float defaultTarget) {
    if (_killed || list.empty()) co_return;
    std::vector<RoutineHandle> fades;
    for (const Ref<SceneObject>& ref : list) {
        if (_killed) break;
        SceneObject* obj = ref.Get();
        if (!obj) continue;
        // Activated at alpha 0 before its fade starts, so objects prepared by PrepUiForFadeIn
        // become visible gradually.
        CanvasGroup* group = EnsureCG(obj, 0.0f, true);
        float target = defaultTarget;
        if (fadeInToOriginalAlpha && targetMap) {
            auto known = std::find_if(targetMap->begin(), targetMap->end(),
                                      [obj](const auto& e) { return e.object.Get() == obj; });
            // A group recorded at 0.8 fades to 0.8 when fadeInToOriginalAlpha is on. With the
            // option off, or without a record, it goes to defaultTarget, which is 1 in both calls
            // from CoRun.
            if (known != targetMap->end()) target = Clamp01(known->alpha);
        }
        fades.push_back(StartRoutine(FadeCanvasTo(group, duration, target)));
    }
    // The fades run together; the list ends when the last one has.
    if (!fades.empty() && !_killed) co_await WaitForAll(std::move(fades));
}

Routine PinholeThreadOrchestratorV3::FadeCanvasList(std::vector<Ref<SceneObject>> list, bool fadeIn, float duration,
                                                    bool destroyAfter) {
    if (_killed || list.empty()) co_return;
    std::vector<RoutineHandle> fades;
    for (const Ref<SceneObject>& ref : list) {
        if (_killed) break;
        SceneObject* obj = ref.Get();
        if (!obj) continue;
        // A fade-out first shows the object at full opacity.
        CanvasGroup* group = EnsureCG(obj, fadeIn ? 0.0f : 1.0f, true);
        fades.push_back(StartRoutine(FadeCanvas(group, fadeIn, duration)));
    }
    // Waits for the group as a whole, so the removal below cannot take an object whose fade is
    // still running.
    if (!fades.empty() && !_killed) co_await WaitForAll(std::move(fades));
    // Removal applies to fade-outs alone; with fadeIn set, destroyAfter has no effect.
    if (destroyAfter && !_killed && !fadeIn)
        for (const Ref<SceneObject>& ref : list)
            if (SceneObject* obj = ref.Get()) Destroy(obj);
}

Routine PinholeThreadOrchestratorV3::DestroyListAfter(std::vector<Ref<SceneObject>> list, float delay) {
    if (_killed || list.empty()) co_return;
    // A tween without a write step serves as a timer that can be stopped. It counts real time like
    // the fades, and a negative delay becomes 0.
    Tween wait;
    wait.duration = std::max(0.0f, delay);
    wait.timeBase = TimeBase::Real;
    wait.stopWhen = Style().stopWhen;
    co_await RunTween(std::move(wait));
    // The timer also ends early when the component is shut down; without this test the objects
    // would then be destroyed before their time.
    if (_killed) co_return;
    for (const Ref<SceneObject>& ref : list)
        if (SceneObject* obj = ref.Get()) Destroy(obj);
}

// ---- scene props ------------------------------------------------------------------------------------

Routine PinholeThreadOrchestratorV3::FadeOutSceneListAndMaybeDestroy(std::vector<Ref<SceneObject>> list,
                                                                     float duration) {
    if (_killed || list.empty()) co_return;
    // 1. What becomes of each prop, and the materials to fade (those with the colour property).
    struct Prop {
        Ref<SceneObject> obj;
        bool destroy;
    };
    struct MaterialEntry {
        std::shared_ptr<Material> material;
        Color color;
    };
    // Copied so that the same property is read and written throughout, even if the field changes
    // during the fade.
    const std::string prop = colorProperty;
    std::vector<Prop> props;
    std::vector<MaterialEntry> materials;
    for (const Ref<SceneObject>& ref : list) {
        if (_killed) break;
        SceneObject* obj = ref.Get();
        if (!obj) continue;
        // A prop that holds the player is spared destruction when skipDestroyIfHasPlayerController
        // is on, but it is still switched off at the end. With destroySceneObjects off, no prop is
        // destroyed.
        props.push_back({ref, destroySceneObjects && !(HasPlayer(obj) && skipDestroyIfHasPlayerController)});
        for (Renderer* r : obj->GetComponentsInChildren<Renderer>(true)) {
            for (const std::shared_ptr<Material>& m : r->materials()) {
                // A material without the property does not fade; its prop stays as it looks until
                // it is removed at the end.
                if (!m || !m->HasColor(prop)) continue;
                TrySetMaterialTransparent(m.get());
                materials.push_back({m, m->GetColor(prop)});
            }
        }
    }
    // 2. Linear from 1 down to 0 in real time, whatever the recorded alphas were.
    fade::FadeStyle style = Style();
    // Style() returns a fresh copy, so the change of easing stays within this fade.
    style.easing = fade::Easing::Linear;
    Tween tween = style.TweenOf(duration);
    tween.write = [materials = std::move(materials), prop](float k, bool atEnd) {
        // At k = 0.25 the alpha is 0.75, and the last step writes exactly 0. With no materials
        // recorded the tween still runs its time, so the props disappear no earlier.
        const float alpha = atEnd ? 0.0f : 1.0f - k;
        for (const MaterialEntry& e : materials) e.material->SetColor(prop, e.color.WithAlpha(alpha));
        return true;
    };
    co_await RunTween(std::move(tween));
    // 3. Removed or switched off; a killed run leaves them all where they are.
    if (_killed) co_return;
    for (const Prop& p : props) {
        // Looked up again, because a prop may have been destroyed elsewhere while the fade ran.
        SceneObject* obj = p.obj.Get();
        if (!obj) continue;
        if (p.destroy) {
            Destroy(obj);
        } else {
            obj->SetActive(false);
        }
    }
}

// ---- the slide and the texts ------------------------------------------------------------------------

Routine PinholeThreadOrchestratorV3::MoveRect(Ref<UiRect> rect, Vector2 from, Vector2 to, float duration) {
    if (_killed || !rect || duration <= 0.0f) {
        // Without a positive duration, or once killed, the rect is put on its goal at once, so it
        // is not left halfway.
        if (UiRect* r = rect.Get()) r->anchoredPosition = to;
        co_return;
    }
    Tween tween = Style().TweenOf(duration);
    tween.write = [rect, from, to](float k, bool atEnd) {
        UiRect* r = rect.Get();
        if (!r) return false;
        // From (0, 0) to (0, -200), k = 0.5 gives (0, -100). The last step writes `to` itself,
        // which keeps rounding errors out of the resting position.
        r->anchoredPosition = atEnd ? to : from + (to - from) * k;
        return true;
    };
    co_await RunTween(std::move(tween));
}

Routine PinholeThreadOrchestratorV3::FadeTextToAlpha(Ref<UiText> text, float targetAlpha, float seconds) {
    // The text's own red, green and blue at every step; no final write once killed or gone.
    fade::FadeStyle style = Style();
    style.liveColor = true;
    // The shared helper does the stepping; stopWhen travels inside the style, so a shutdown ends
    // this fade like the others.
    co_await fade::FadeTextToAlpha(text, targetAlpha, seconds, std::move(style));
}

}  // namespace game
