// The thread tutorial. Two gates are shown to the player, one on the UI and one in the scene,
// each marked by a ThreadGate. While the player is in the thread state, every release of the
// primary pointer button is tested against both; once both have been hit (in one release or in
// several) the tutorial plays once:
//   - the player's movement and jump are locked (messages "LockMovement" and "LockJump" sent to
//     the player's object by name) and the cursor returns to its regular look;
//   - the inline sequences stop pulsing; the scene props fade out and are removed while UI
//     group A fades in;
//   - a UI element slides to its place;
//   - UI group B fades out and is destroyed while group C fades in;
//   - the texts of C appear one by one, stay, and disappear one by one;
//   - a last object fades in;
//   - the player is set back to Normal ("SetPlayerState"), the cursor to regular, and unlocked;
//   - the objects of `showAtEnd` are set active: what the tutorial prepares the player for (a
//     level's first real pinhole pair) is only there once it has been taught.
//
// Every fade runs on real time (smoothstep for canvas groups, texts and the slide; linear for
// the props' materials; shortest fade 0.0001 s). Disabling or destroying the component kills
// the run: every routine stops where it is, nothing pending is destroyed, and the player is
// unlocked if this component locked it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/fade/FadeToolkit.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/render/Shader.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"

namespace game {

class PinholeInlineSequence;
class PlayerController;
class ThreadGate;
class Mouse2;

// One entry of the tutorial's look-up tables, kept as lists of records so that the registry and
// the state dump show them.
struct TutorialScale {
    host::Ref<host::Transform> target;
    host::Vector3 scale{1.0f, 1.0f, 1.0f};
};
struct TutorialAlpha {
    host::Ref<host::SceneObject> object;
    float alpha = 1.0f;
};

class PinholeThreadOrchestratorV3 : public host::Component {
    HOST_COMPONENT(PinholeThreadOrchestratorV3, host::Component)

    std::vector<host::Ref<PinholeInlineSequence>> pinholeSeqs;
    bool threadEnabled = false;
    bool requireThreadState = true;
    host::Ref<ThreadGate> expectedUIGate;
    host::Ref<ThreadGate> expectedSceneGate;
    std::string sceneGateLayerName;
    std::vector<host::Ref<host::SceneObject>> sceneToFadeAndDestroy;
    bool destroySceneObjects = true;
    bool skipDestroyIfHasPlayerController = true;
    std::string playerTag = "Player";
    float sceneFadeOutSeconds = 0.6f;
    std::vector<host::Ref<host::SceneObject>> uiToFadeIn_A;
    float uiAFadeInSeconds = 0.6f;
    host::Ref<host::UiRect> uiToMove;
    host::Vector2 uiMoveTargetAnchoredPos{0.0f, 0.0f};
    bool overrideMoveStart = false;
    host::Vector2 uiMoveStartAnchoredPos{0.0f, 0.0f};
    float uiMoveDuration = 0.6f;
    std::vector<host::Ref<host::SceneObject>> uiToFadeAndDestroy_B;
    float uiBFadeOutSeconds = 0.6f;
    std::vector<host::Ref<host::SceneObject>> uiToFadeIn_C;
    float uiCFadeInSeconds = 0.6f;
    std::string colorProperty = host::Shader::kMainColor;
    bool fadeInToOriginalAlpha = true;
    bool setPlayerToNormalAtEnd = true;
    host::Ref<PlayerController> playerRef;
    bool setCursorToRegularOnStart = true;
    host::Ref<Mouse2> mouseMgr;
    bool lockMoveAndJumpDuringRun = true;
    float textFadeInSeconds = 0.6f;
    float textHoldSeconds = 1.2f;
    float textFadeOutSeconds = 0.6f;
    host::Ref<host::SceneObject> nextObjectAfterC;
    float nextObjectFadeInSeconds = 0.8f;
    std::vector<host::Ref<host::SceneObject>> showAtEnd;

    // Marks a gate as hit (for scene bindings) and tries to start.
    void GateUIHit();
    void GateSceneHit();
    // Starts the tutorial when both gates have been hit.
    void TryStart();
    void TrySetCursorRegular();
    void LockPlayerControls(bool on);

    // A release over a gate of that type (and, when one is expected, over that very gate).
    bool TryHitUIGate() const;
    bool TryHitSceneGate() const;
    static bool GateMatch(const ThreadGate* got, const ThreadGate* expected);
    bool HasPlayer(host::SceneObject* obj) const;
    // The transparency switch, always applied.
    static bool TrySetMaterialTransparent(host::Material* m);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    using AlphaMap = std::vector<TutorialAlpha>;

    host::Routine CoRun();
    host::Routine Wrap(host::Routine routine, std::function<void()> onDone);
    host::Routine FadeCanvasListToTarget(std::vector<host::Ref<host::SceneObject>> list, float duration,
                                         const AlphaMap* targetMap, float defaultTarget);
    host::Routine FadeCanvasTo(host::Ref<host::CanvasGroup> group, float duration, float toAlpha);
    host::Routine FadeCanvasList(std::vector<host::Ref<host::SceneObject>> list, bool fadeIn, float duration,
                                 bool destroyAfter);
    host::Routine FadeCanvas(host::Ref<host::CanvasGroup> group, bool fadeIn, float duration);
    host::Routine DestroyListAfter(std::vector<host::Ref<host::SceneObject>> list, float delay);
    host::Routine FadeOutSceneListAndMaybeDestroy(std::vector<host::Ref<host::SceneObject>> list, float duration);
    host::Routine MoveRect(host::Ref<host::UiRect> rect, host::Vector2 from, host::Vector2 to, float duration);
    host::Routine SwapCursorToRegular_EOF();
    host::Routine FadeTextToAlpha(host::Ref<host::UiText> text, float targetAlpha, float seconds);

    host::CanvasGroup* EnsureCG(host::SceneObject* obj, float alpha, bool active) const;
    void PrepUiForFadeIn(host::SceneObject* obj, AlphaMap& map) const;
    PlayerController* FindPlayer() const;
    static bool IsDead(const host::Ref<host::SceneObject>& obj) { return !obj; }
    // Real time, smoothstep, the shortest fade; every step stops once the run is killed.
    fade::FadeStyle Style() const;

    bool _didLockPlayer = false;
    bool started = false;
    bool uiClicked = false;
    bool sceneClicked = false;
    int _sceneMask = -1;
    std::vector<TutorialScale> _origScale;
    AlphaMap _uiAOrigAlpha;
    AlphaMap _uiCOrigAlpha;
    bool _killed = false;
};

}  // namespace game

HOST_RECORD(game::TutorialScale)
HOST_RECORD(game::TutorialAlpha)
