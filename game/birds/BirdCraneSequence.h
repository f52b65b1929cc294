// A crane that appears when the player (tag `playerTag`) enters this trigger volume: it fades in
// and then walks along with the player, mirroring each frame's horizontal movement of the player
// (and facing that way), until it is within `arriveDistance` of its target. It never moves on its
// own. A missing or inactive crane switches the component off (by default).
#pragma once

#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/core/Component.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"

namespace game {

class BirdCraneSequence : public host::Component {
    HOST_COMPONENT(BirdCraneSequence, host::Component)

    host::Ref<host::Transform> bird;
    host::Ref<host::Animator> birdAnimator;
    bool includeChildren = true;
    std::string playerTag = "Player";
    host::Ref<host::Transform> player;
    bool followPlayerMove = true;
    bool flipSpriteByX = true;
    bool targetIsLocal = true;
    host::Vector3 targetPosition{0.618f, 0.0f, 0.0f};
    float arriveDistance = 0.1f;
    float targetAlpha = 1.0f;
    float fadeDuration = 2.0f;
    bool autoDisableWhenTargetGone = true;
    bool stopWhenTargetInactive = true;

    // The crane exists and, with stopWhenTargetInactive, is active in the hierarchy.
    bool IsTargetValid() const;

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    void Collect();
    void SetAlpha(float a);
    void StopForMissingBird();
    host::Routine FadeInRoutine();

    bool started = false;
    bool moving = false;
    host::Vector3 worldTarget{};
    host::Vector3 originalScale{1.0f, 1.0f, 1.0f};
    host::Vector3 lastPlayerPosition{};
    std::vector<host::Ref<host::SpriteRenderer>> srs;
    std::vector<host::Ref<host::UiImage>> imgs;
    std::vector<host::Ref<host::CanvasGroup>> cgs;
};

}  // namespace game
