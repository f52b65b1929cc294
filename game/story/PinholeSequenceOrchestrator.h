// Waits until the player has threaded a pinhole in the scene and one on the UI, then clears the
// stage: the pulsing hint stops and disappears, the scene objects and then the UI objects fade
// out and are switched off, a UI panel fades in while it slides by a fixed offset, a last set of
// UI objects fades out, and `onSequenceCompleted` fires once.
//
// It starts on creation (autoStartOnAwake), when `onPrevSequenceDone` is raised or
// OnPrevSequenceDone is called (each once), or by StartSequence. Its fades run on game time
// with linear progress and no shortest fade; parallel fades are joined by a pending counter.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/core/Math.h"
#include "host/core/SceneEvent.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiRect.h"

namespace game {

class Pinhole;
class FadeIn;

class PinholeSequenceOrchestrator : public host::Component {
    HOST_COMPONENT(PinholeSequenceOrchestrator, host::Component)

    bool autoStartOnAwake = false;
    host::SceneEvent onPrevSequenceDone;
    host::Ref<host::Transform> pulsingTarget;
    float pulseScaleMin = 0.95f;
    float pulseScaleMax = 1.08f;
    float pulseSpeed = 2.0f;
    host::Ref<Pinhole> scenePinhole;
    host::Ref<Pinhole> uiPinhole;
    std::vector<host::Ref<host::SceneObject>> fadeOutSceneObjects;
    std::vector<host::Ref<host::SceneObject>> fadeOutUIObjects;
    float fadeOutDuration = 0.6f;
    host::Ref<host::UiRect> uiToFadeInAndMove;
    float fadeInDuration = 0.4f;
    host::Vector2 moveBy{0.0f, -120.0f};
    float moveDuration = 0.5f;
    host::Curve moveEase = host::Curve::EaseInOut();
    std::vector<host::Ref<host::SceneObject>> fadeOutUIAfterMove;
    float finalFadeOutDuration = 0.4f;
    host::SceneEvent onSequenceCompleted;

    // Starts the hint's pulse and the wait for both pinholes. Not guarded: a second call runs
    // a second pulse and a second wait.
    void StartSequence();
    // StartSequence unless the sequence has started.
    void OnPrevSequenceDone();

    // The what-to-fade of one target: its canvas group (added when it lies under a canvas), and
    // every sprite renderer and UI graphic under it, inactive ones included.
    struct FadeChannel {
        host::Ref<host::CanvasGroup> group;
        std::vector<host::Ref<host::SpriteRenderer>> sprites;
        std::vector<host::Ref<host::UiGraphic>> graphics;
    };
    static FadeChannel EnsureBestFadeChannel(host::SceneObject* target);
    static host::CanvasGroup* EnsureCanvasGroup(host::SceneObject* obj);

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    host::Routine WaitForThreadConnectThenRun();
    host::Routine PulseScale(host::Ref<host::Transform> target, float sMin, float sMax, float speed);
    host::Routine BatchFadeOut(std::vector<host::Ref<host::SceneObject>> targets, float duration);
    host::Routine CoFadeOutWithFadeIn(host::Ref<host::SceneObject> target, host::Ref<FadeIn> fader,
                                      std::shared_ptr<int> pending);
    static host::Routine CoGenericFadeOut(FadeChannel channel, float duration);
    static host::Routine CoFadeCanvasGroup(host::Ref<host::CanvasGroup> group, float from, float to, float duration);
    static host::Routine CoMoveRect(host::Ref<host::UiRect> rect, host::Vector2 from, host::Vector2 to, float duration,
                                    host::Curve ease);

    bool started = false;
    host::RoutineHandle pulseCo;
    // Creation asked for a start; routines can start once the component is enabled.
    bool startWhenEnabled_ = false;
};

}  // namespace game
