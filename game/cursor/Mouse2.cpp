/*
 * Keeps a UI image under the pointer and picks its sprite, size and hotspot from the current mode.
 * The mode changes through the player's state event, through optional polling in OnFrame, or
 * through the Set operations, and s_LastMode is kept in step with it. OnLateFrame then decides
 * what is shown: the regular look while paused or over a disable zone, otherwise the look of the
 * mode, which itself stays unchanged. The look is applied before the position, because a new pivot
 * shifts the image. I() hands other components the registered instance, a role that an instance
 * takes over when it is created or enabled.
 */
#include "game/cursor/Mouse2.h"

#include <algorithm>

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/input/Input.h"

namespace game {

using namespace host;

// Static, so the mode outlives a single instance: OnCreate starts from it, and a scene load sets
// it back to Regular.
Mouse2::Mode Mouse2::s_LastMode = Mouse2::Mode::Regular;

namespace {
Ref<Mouse2> g_instance;  // the registered instance

// Only the initializer's side effect matters: it subscribes once, at static initialization, before
// any cursor need exist. The listener looks the cursor up on each event, so it holds no pointer to
// an instance.
[[maybe_unused]] const bool g_followsPlayers = [] {
    PlayerController::StateChanged().Add(
        [](PlayerController&, PlayerState s) { Mouse2::FollowPlayerState(s); });
    return true;
}();
}  // namespace

HOST_REGISTER_COMPONENT(Mouse2, 0) {
    HOST_FIELD(t, disableZones);
    HOST_FIELD(t, uiCamera);
    HOST_FIELD(t, uiCursorRT);
    HOST_FIELD(t, uiCursorImage);
    HOST_FIELD(t, uiRegularSprite);
    HOST_FIELD(t, uiScissorSprite);
    HOST_FIELD(t, uiThreadSprite);
    HOST_FIELD(t, regularMinSize);
    HOST_FIELD(t, scissorMinSize);
    HOST_FIELD(t, threadMinSize);
    HOST_FIELD(t, regularHotspotPx);
    HOST_FIELD(t, scissorHotspotPx);
    HOST_FIELD(t, threadHotspotPx);
    HOST_FIELD(t, syncWithPlayerState);
    HOST_FIELD(t, playerRef);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, rescanSeconds);
    HOST_FIELD(t, pauseMenuRoot);
    HOST_FIELD(t, useTimeScaleFallback);
    HOST_FIELD(t, showSystemCursorWhenDisabled);
    HOST_FIELD(t, mode);
    HOST_FIELD(t, _canvas);
    HOST_FIELD(t, _player);
    HOST_FIELD(t, _lastPlayerState);
    HOST_FIELD(t, _rescanTimer);
    t.Operation("SetRegularCursor", &Mouse2::SetRegularCursor);
    t.Operation("SetScissorCursor", &Mouse2::SetScissorCursor);
    t.Operation("SetThreadCursor", &Mouse2::SetThreadCursor);
    t.Operation("HideSystemCursor", &Mouse2::HideSystemCursor);
    t.Operation("ShowSystemCursor", &Mouse2::ShowSystemCursor);
}

Mouse2* Mouse2::I() {
    if (Mouse2* m = g_instance.Get()) return m;
    if (!Engine::Exists()) return nullptr;
    Mouse2* found = Engine::Current().FindFirst<Mouse2>(true);
    g_instance = found;
    return found;
}

Mouse2::Mode Mouse2::ModeForState(PlayerState s) {
    switch (s) {
        case PlayerState::Scissor: return Mode::Scissor;
        case PlayerState::Thread: return Mode::Thread;
        default: return Mode::Regular;
    }
}

// Does not consult syncWithPlayerState; that setting gates only the polling in OnFrame.
void Mouse2::FollowPlayerState(PlayerState s) {
    if (Mouse2* cursor = I()) cursor->SetMode(ModeForState(s));
}

// ---- lifecycle ---------------------------------------------------------------------------------

void Mouse2::OnCreate() {
    g_instance = this;
    if (!uiCursorRT) {
        Log::Error("[Mouse2] 请绑定 UICursor UiRect");
        SetEnabled(false);
        return;
    }
    if (!uiCursorImage) uiCursorImage = uiCursorRT->GetComponent<UiImage>();
    if (!uiCursorImage) {
        Log::Error("[Mouse2] 请绑定 UICursor Image");
        SetEnabled(false);
        return;
    }
    _canvas = uiCursorRT->object().GetComponentInParent<Canvas>(true);
    HideSystemCursor();
    TryBindPlayer();
    // Set after the binding, so a new cursor starts with the last mode whether or not a player was
    // found.
    mode = s_LastMode;
    // The image lies right under the pointer and would otherwise catch the UI raycasts meant for
    // the controls below it.
    uiCursorImage->raycastTarget = false;
    // Registered with `this` as owner, since the lambda captures it; RemoveOwner must run before
    // the instance goes away.
    Engine::Current().sceneLoaded.Add(
        [this](Scene&, LoadMode) {
            mode = Mode::Regular;
            s_LastMode = Mode::Regular;
            TryBindPlayer();
            if (isActiveAndEnabled()) StartRoutine(CoRefreshAfterScene());
        },
        this);
    subscribed_ = true;
}

void Mouse2::OnEnable() {
    g_instance = this;
    if (UiRect* rt = uiCursorRT.Get()) rt->object().SetActive(true);
    HideSystemCursor();
    _enforceLoop = StartRoutine(CoEnforceHide());
}

void Mouse2::OnDisable() {
    // Clears the registration only if it is still this one's, so an instance that took over in the
    // meantime stays registered.
    if (g_instance.Get() == this) g_instance = nullptr;
    StopRoutine(_enforceLoop);
    Input& in = Input::Get();
    in.SetCursorVisible(showSystemCursorWhenDisabled);
    in.SetCursorLock(CursorLock::None);
    if (subscribed_) {
        Engine::Current().sceneLoaded.RemoveOwner(this);
        subscribed_ = false;
    }
}

void Mouse2::OnDestroy() {
    if (subscribed_) {
        Engine::Current().sceneLoaded.RemoveOwner(this);
        subscribed_ = false;
    }
    if (g_instance.Get() == this) g_instance = nullptr;
}

void Mouse2::OnBeforeFirstFrame() { StartRoutine(CoInitVisualAtEndOfFrame()); }

// Runs until OnDisable stops it and checks once per frame, so a cursor shown or locked by other
// code is put back by the end of that frame. The setters are called only on a difference.
Routine Mouse2::CoEnforceHide() {
    for (;;) {
        if (!showSystemCursorWhenDisabled) {
            Input& in = Input::Get();
            if (in.cursorVisible()) in.SetCursorVisible(false);
            if (in.cursorLock() != CursorLock::None) in.SetCursorLock(CursorLock::None);
        }
        co_await EndOfFrame();
    }
}

// The mode is read after the wait, so a change made during the first frame is already included.
Routine Mouse2::CoInitVisualAtEndOfFrame() {
    co_await EndOfFrame();
    ApplyModeVisual(mode, true);
}

Routine Mouse2::CoRefreshAfterScene() {
    co_await EndOfFrame();
    ApplyModeVisual(mode, true);
}

// ---- player ------------------------------------------------------------------------------------

void Mouse2::TryBindPlayer() {
    PlayerController* p = playerRef.Get();
    if (!p && !playerTag.empty()) {
        if (SceneObject* tagged = Engine::Current().FindWithTag(playerTag)) p = tagged->GetComponent<PlayerController>();
    }
    if (!p) p = Engine::Current().FindFirst<PlayerController>(true);
    _player = p;
    if (p) {
        _lastPlayerState = static_cast<int>(p->GetPlayerState());
    } else {
        mode = s_LastMode;
    }
}

void Mouse2::ApplyModeFromPlayer(bool force) {
    PlayerController* p = _player.Get();
    if (!p) return;
    mode = ModeForState(p->GetPlayerState());
    s_LastMode = mode;
    ApplyModeVisual(mode, force);
}

// Applies the look at once; over a disable zone or while paused, the next OnLateFrame shows the
// regular look again but keeps the mode.
void Mouse2::SetMode(Mode m) {
    mode = m;
    s_LastMode = m;
    ApplyModeVisual(m, true);
}

void Mouse2::OnFrame() {
    if (!syncWithPlayerState) return;
    if (!_player) {
        // Unscaled time keeps the search going at time scale 0. The timer starts at 0, so the
        // first search comes at once; later ones are at least 0.1 seconds apart, even with
        // rescanSeconds at 0.
        _rescanTimer -= Time::UnscaledFrameTime();
        if (_rescanTimer <= 0.0f) {
            _rescanTimer = std::max(0.1f, rescanSeconds);
            TryBindPlayer();
        }
    }
    PlayerController* p = _player.Get();
    if (!p) return;
    int state = static_cast<int>(p->GetPlayerState());
    if (state != _lastPlayerState) {
        _lastPlayerState = state;
        ApplyModeFromPlayer(false);
    }
}

void Mouse2::SetPointerHidden(bool hidden) {
    pointerHidden_ = hidden;
    // An enabled state equal to `hidden` is the wrong one, so the image is touched only when it
    // must change.
    if (UiImage* image = uiCursorImage.Get())
        if (image->enabled() == hidden) image->SetEnabled(!hidden);
}

void Mouse2::OnLateFrame() {
    // Reasserts the stored flag each frame, in case other code switched the image on or off.
    SetPointerHidden(pointerHidden_);
    if (IsPaused() || IsInsideAny(disableZones)) {
        ApplyModeVisual(Mode::Regular, false);
    } else {
        ApplyModeVisual(mode, false);
    }
    FollowMouseUI();
}

// ---- queries -----------------------------------------------------------------------------------

bool Mouse2::IsScissorActive() const {
    if (IsPaused() || IsInsideAny(disableZones)) return false;
    return mode == Mode::Scissor;
}

std::string Mouse2::GetCursorModeString() const {
    switch (mode) {
        case Mode::Scissor: return "Scissor";
        case Mode::Thread: return "Thread";
        default: return "Regular";
    }
}

// A set pauseMenuRoot replaces the search for a menu. Without one, the menu is reached by type and
// field name through reflection, so renaming either ends this detection without a compile error.
// An inactive menu still leaves the time scale test to decide.
bool Mouse2::IsPaused() const {
    if (SceneObject* root = pauseMenuRoot.Get()) {
        if (root->activeInHierarchy()) return true;
    } else if (const TypeInfo* pauseType = TypeRegistry::Find("PauseMenu")) {
        if (Component* menu = Engine::Current().FindFirst(*pauseType, true)) {
            if (SceneObject* menuRoot = menu->ReadField<SceneObject*>("menuRoot")) {
                if (menuRoot->activeInHierarchy()) return true;
            }
        }
    }
    return useTimeScaleFallback && Time::Scale() == 0.0f;
}

bool Mouse2::IsInsideAny(const std::vector<Ref<UiRect>>& zones) const {
    if (zones.empty()) return false;
    const Vector2 pointer = Input::Get().pointerPosition();
    for (const Ref<UiRect>& ref : zones) {
        UiRect* zone = ref.Get();
        if (!zone) continue;
        // An overlay canvas is tested without a camera, any other with its own camera, and
        // uiCamera serves where the canvas or its camera is missing.
        const Camera* cam = nullptr;
        Canvas* canvas = zone->object().GetComponentInParent<Canvas>(true);
        if (canvas && canvas->effectiveMode() == CanvasRenderMode::ScreenOverlay) {
            cam = nullptr;
        } else if (canvas && canvas->camera) {
            cam = canvas->camera.Get();
        } else {
            cam = uiCamera.Get();
        }
        if (zone->Contains(pointer, cam)) return true;
    }
    return false;
}

void Mouse2::HideSystemCursor() {
    Input& in = Input::Get();
    in.SetCursorVisible(false);
    in.SetCursorLock(CursorLock::None);
}

void Mouse2::ShowSystemCursor() {
    Input& in = Input::Get();
    in.SetCursorVisible(true);
    in.SetCursorLock(CursorLock::None);
}

// ---- looks -------------------------------------------------------------------------------------

const std::shared_ptr<Sprite>& Mouse2::GetSpriteFor(Mode m) const {
    // A missing scissor or thread sprite falls back to the regular one, which may itself be empty.
    switch (m) {
        case Mode::Thread: return uiThreadSprite ? uiThreadSprite : uiRegularSprite;
        case Mode::Scissor: return uiScissorSprite ? uiScissorSprite : uiRegularSprite;
        default: return uiRegularSprite;
    }
}

float Mouse2::GetMinSizeFor(Mode m) const {
    float v = m == Mode::Thread ? threadMinSize : m == Mode::Scissor ? scissorMinSize : regularMinSize;
    return std::max(8.0f, v);
}

Vector2 Mouse2::GetHotspotPxFor(Mode m) const {
    return m == Mode::Thread ? threadHotspotPx : m == Mode::Scissor ? scissorHotspotPx : regularHotspotPx;
}

void Mouse2::ApplyModeVisual(Mode m, bool) {
    UiRect* rt = uiCursorRT.Get();
    UiImage* image = uiCursorImage.Get();
    if (!rt || !image) return;
    const std::shared_ptr<Sprite>& sprite = GetSpriteFor(m);
    image->sprite = sprite;
    if (!sprite) return;
    const float w = sprite->rectWidth, h = sprite->rectHeight;
    // Scales the shorter side to the minimum size and keeps the proportions: a 32 x 64 sprite with
    // minimum 48 gets 48 / 32 = 1.5 and becomes 48 x 96. Larger sprites shrink the same way. The
    // inner bound avoids division by zero.
    const float scale = GetMinSizeFor(m) / std::max(1.0f, std::min(w, h));
    rt->sizeDelta = {w * scale, h * scale};
    SetPivotByHotspot(GetHotspotPxFor(m), *sprite);
}

void Mouse2::SetPivotByHotspot(Vector2 hotspotPx, const Sprite& sprite) {
    UiRect* rt = uiCursorRT.Get();
    if (!rt) return;
    const float w = sprite.rectWidth, h = sprite.rectHeight;
    // The hotspot counts from the top-left corner downwards, the pivot from the bottom-left
    // upwards, hence the flipped y. Hotspot (6, 6) on a 48 x 48 sprite gives pivot (0.125, 0.875).
    Vector2 pivot{Clamp(hotspotPx.x / std::max(1.0f, w), 0.0f, 1.0f),
                  Clamp(1.0f - hotspotPx.y / std::max(1.0f, h), 0.0f, 1.0f)};
    Vector2 size = rt->size();
    Vector2 old = rt->pivot;
    // Offsets the pivot change so the picture stays in place: at width 48, going from 0.5 to 0.125
    // moves the anchor by -18. It needs the old pivot, so it comes before the assignment.
    rt->anchoredPosition += Vector2{size.x * (pivot.x - old.x), size.y * (pivot.y - old.y)};
    rt->pivot = pivot;
}

void Mouse2::FollowMouseUI() {
    Canvas* canvas = _canvas.Get();
    UiRect* rt = uiCursorRT.Get();
    if (!canvas || !rt) return;
    UiRect* canvasRect = canvas->rectangle();
    if (!canvasRect) return;
    Vector2 local;
    // Puts the pivot, and with it the hotspot, on the pointer. If the conversion fails, the image
    // keeps its last position.
    if (canvasRect->ScreenPointToLocalPoint(Input::Get().pointerPosition(), canvas->eventCamera(), local))
        rt->anchoredPosition = local;
}

}  // namespace game
