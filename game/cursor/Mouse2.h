// The game's own pointer: a UI image that follows the pointer while the system cursor stays
// hidden. Its look (regular, scissor, thread) follows the player's state; over registered
// disable zones and while the game is paused it shows the regular look.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/render/Camera.h"
#include "host/render/Sprite.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"

namespace game {

class PlayerController;
enum class PlayerState : int32_t;

class Mouse2 : public host::Component {
    HOST_COMPONENT(Mouse2, host::Component)

    enum class Mode : int32_t { Regular = 0, Scissor = 1, Thread = 2 };

    // The registered instance; when none is registered, the first Mouse2 in the scene (active or
    // not) is registered and returned; nullptr when there is none.
    static Mouse2* I();
    static Mode s_LastMode;

    // ---- settings ----
    std::vector<host::Ref<host::UiRect>> disableZones;
    host::Ref<host::Camera> uiCamera;
    host::Ref<host::UiRect> uiCursorRT;
    host::Ref<host::UiImage> uiCursorImage;
    std::shared_ptr<host::Sprite> uiRegularSprite;
    std::shared_ptr<host::Sprite> uiScissorSprite;
    std::shared_ptr<host::Sprite> uiThreadSprite;
    float regularMinSize = 48.0f;
    float scissorMinSize = 64.0f;
    float threadMinSize = 64.0f;
    host::Vector2 regularHotspotPx{6.0f, 6.0f};
    host::Vector2 scissorHotspotPx{24.0f, 24.0f};
    host::Vector2 threadHotspotPx{24.0f, 24.0f};
    bool syncWithPlayerState = false;
    host::Ref<PlayerController> playerRef;
    std::string playerTag = "Player";
    float rescanSeconds = 1.0f;
    host::Ref<host::SceneObject> pauseMenuRoot;
    bool useTimeScaleFallback = true;
    bool showSystemCursorWhenDisabled = false;

    // ---- run-time state ----
    // ---- operations ----
    void SetRegularCursor() { SetMode(Mode::Regular); }
    void SetScissorCursor() { SetMode(Mode::Scissor); }
    void SetThreadCursor() { SetMode(Mode::Thread); }
    bool IsScissorActive() const;
    // Hides the pointer image (or shows it again) while something else draws the pointer's
    // place: the scissor blade under a finger that cuts (`BladeCursorFollow`). Takes effect at
    // once and holds until changed.
    void SetPointerHidden(bool hidden);
    bool pointerHidden() const { return pointerHidden_; }
    std::string GetCursorModeString() const;
    void HideSystemCursor();
    void ShowSystemCursor();
    void ApplyModeFromPlayer(bool force);
    void ApplyModeVisual(Mode m, bool force);
    bool IsPaused() const;
    bool IsInsideAny(const std::vector<host::Ref<host::UiRect>>& zones) const;
    static Mode ModeForState(PlayerState s);
    // The look for a player's new state, on the cursor in charge (I()); every state change of a
    // player comes here in the call that makes it (PlayerController::StateChanged).
    static void FollowPlayerState(PlayerState s);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    void SetMode(Mode m);
    void TryBindPlayer();
    void FollowMouseUI();
    void SetPivotByHotspot(host::Vector2 hotspotPx, const host::Sprite& sprite);
    const std::shared_ptr<host::Sprite>& GetSpriteFor(Mode m) const;
    float GetMinSizeFor(Mode m) const;
    host::Vector2 GetHotspotPxFor(Mode m) const;
    host::Routine CoEnforceHide();
    host::Routine CoInitVisualAtEndOfFrame();
    host::Routine CoRefreshAfterScene();

    bool subscribed_ = false;
    bool pointerHidden_ = false;
    Mode mode = Mode::Regular;
    host::Ref<host::Canvas> _canvas;
    host::RoutineHandle _enforceLoop;
    host::Ref<PlayerController> _player;
    int _lastPlayerState = 0;
    float _rescanTimer = 0.0f;
};

}  // namespace game

HOST_ENUM(game::Mouse2::Mode, "Mode", {"Regular", 0}, {"Scissor", 1}, {"Thread", 2})
